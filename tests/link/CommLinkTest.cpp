// What only the serial link does: port checks on opening, trace lines,
// the frame message by baud rate, and port failures.

#include "tests/link/LinkHarness.h"

#include <gtest/gtest.h>

#include <termios.h>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

TEST(CommLink, OpenRefusesBadSettingsAndLeavesNothingOpen)
{
    auto sink = std::make_shared<DirectSink>();
    Pty pty;
    struct Bad {
        const char* path;
        int baud;
    };
    const Bad cases[] = {
        {pty.SlavePath().c_str(), 300},    // below 1200
        {pty.SlavePath().c_str(), 230400}, // above 128000
        {pty.SlavePath().c_str(), 128000}, // in range, but no such termios rate
        {"/nonexistent/tty", 115200},
    };
    for (const auto& c : cases) {
        tiro::link::LCommProc link(sink, 1);
        EXPECT_FALSE(link.Open(c.path, c.baud, 8, 0, 0)) << c.path << " " << c.baud;
        EXPECT_FALSE(link.Running());
    }
    // The port was left free: a good open still works.
    tiro::link::LCommProc link(sink, 1);
    EXPECT_TRUE(link.Open(pty.SlavePath(), 115200, 8, 0, 0));
}

TEST(CommLink, TraceLinesForWrittenAndReceivedFrames)
{
    LinkHarness<DirectSink> h(LinkKind::Comm, LinkTiming{});
    std::mutex lock;
    std::vector<std::string> lines;
    h.comm->SetTrace([&](const std::string& line) {
        std::lock_guard g(lock);
        lines.push_back(line);
    });
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(60000);
    h.Send(Request(1, 0x10), true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    h.Answer(Answer(1, 0x10));
    ASSERT_TRUE(WaitUntil([&] { return h.sink->FrameCount() == 1; }));
    EXPECT_EQ(h.sink->FrameMessages()[0], tiro::link::WM_LINK_FRAME);
    std::lock_guard g(lock);
    EXPECT_EQ(lines, (std::vector<std::string>{"COM W 10 02 00 01 01 10 10 03 11 ",
                                               "COM R 10 02 01 00 01 10 10 03 11 "}));
}

TEST(CommLink, FrameAtAnotherBaudRateIsTheOtherMessage)
{
    LinkHarness<DirectSink> h(LinkKind::Comm, LinkTiming{});
    ASSERT_TRUE(h.Open());
    // Another program (or a unit set up by hand) changed the line's rate.
    termios tio{};
    ASSERT_EQ(::tcgetattr(h.pty.Master(), &tio), 0);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ASSERT_EQ(::tcsetattr(h.pty.Master(), TCSANOW, &tio), 0);
    h.Answer(Answer(1, 0x01));
    ASSERT_TRUE(WaitUntil([&] { return h.sink->FrameCount() == 1; }));
    EXPECT_EQ(h.sink->FrameMessages()[0], tiro::link::WM_LINK_FRAME_ALT);
}

TEST(CommLink, PortHangUpReportsCauseOneAndEndsTheThread)
{
    LinkHarness<DirectSink> h(LinkKind::Comm, LinkTiming{});
    ASSERT_TRUE(h.Open());
    h.StopReader();
    h.pty.CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return !h.sink->PostedMessages().empty(); }));
    const auto posted = h.sink->PostedMessages();
    EXPECT_EQ(posted[0].msg, tiro::link::WM_LINK_EVENT);
    EXPECT_EQ(posted[0].wParam, uintptr_t(tiro::link::kCausePortError));
    EXPECT_TRUE(WaitUntil([&] { return !h.Base().Running(); }));
    // Frames handed over afterwards are dropped.
    h.Send(Request(1, 0x12), false);
    EXPECT_FALSE(h.IsBusy());
}

} // namespace

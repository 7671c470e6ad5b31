#include "platform/io/SerialPort.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace tiro::io;

namespace {

struct Pty {
    int master = -1;
    std::string slave;
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = ::ptsname(master);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
};

std::vector<uint8_t> ReadExactly(int fd, size_t n)
{
    std::vector<uint8_t> out;
    while (out.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            break;
        uint8_t buf[256];
        const ssize_t got = ::read(fd, buf, std::min(sizeof buf, n - out.size()));
        if (got <= 0)
            break;
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

// A port whose output queue answers as scripted (the last answer repeats),
// each look at it taking `lookTime`: a line that holds back what was written,
// or a loaded machine that is slow to ask.
class ScriptedQueuePort : public SerialPort {
public:
    ScriptedQueuePort(std::vector<int> answers, std::chrono::milliseconds lookTime)
        : FAnswers(std::move(answers)), FLookTime(lookTime)
    {
    }
    // The base destructor's Close() would ask the real queue instead.
    ~ScriptedQueuePort() override { Close(); }

    int Looks() const { return FLooks; }

protected:
    int PendingOutput() const override
    {
        std::this_thread::sleep_for(FLookTime);
        const size_t at = std::min(size_t(FLooks), FAnswers.size() - 1);
        ++FLooks;
        return FAnswers[at];
    }

private:
    std::vector<int> FAnswers;
    std::chrono::milliseconds FLookTime;
    mutable int FLooks = 0;
};

// Bytes a cooked terminal would translate, swallow or act on.
const std::vector<uint8_t> kAwkward{0x10, 0x02, 0x0A, 0x0D, 0x11, 0x13, 0x03, 0x04, 0x7F, 0x00, 0xFF, 0x1A, 0x1C};

} // namespace

TEST(SerialPort, CarriesEveryByteValueUnchangedBothWays)
{
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.slave, SerialSettings{}));
    EXPECT_EQ(port.BaudRate(), 115200);

    ASSERT_TRUE(port.Write(kAwkward));
    EXPECT_EQ(ReadExactly(pty.master, kAwkward.size()), kAwkward);

    ASSERT_EQ(::write(pty.master, kAwkward.data(), kAwkward.size()), ssize_t(kAwkward.size()));
    std::vector<uint8_t> got;
    for (int i = 0; i < 200 && got.size() < kAwkward.size(); ++i) {
        pollfd p{port.Fd(), POLLIN, 0};
        ::poll(&p, 1, 10);
        uint8_t buf[64];
        const ssize_t n = port.Read(buf, sizeof buf);
        ASSERT_GE(n, 0);
        got.insert(got.end(), buf, buf + n);
    }
    EXPECT_EQ(got, kAwkward);
}

TEST(SerialPort, ReadWithNothingQueuedReturnsAtOnce)
{
    Pty pty;
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.slave, SerialSettings{}));
    uint8_t buf[8];
    EXPECT_EQ(port.Read(buf, sizeof buf), 0);
}

TEST(SerialPort, RefusesWhatItCannotDo)
{
    Pty pty;
    SerialPort port;
    EXPECT_FALSE(port.Open("/nonexistent/tty", SerialSettings{}));
    EXPECT_FALSE(port.Open(pty.slave, SerialSettings{128000, 8, 0, 0})); // no termios rate
    EXPECT_FALSE(port.Open(pty.slave, SerialSettings{115200, 9, 0, 0}));
    EXPECT_FALSE(port.Open(pty.slave, SerialSettings{115200, 8, 3, 0}));
    EXPECT_FALSE(port.Open(pty.slave, SerialSettings{115200, 8, 0, 1}));
    EXPECT_FALSE(port.IsOpen());
    ASSERT_TRUE(port.Open(pty.slave, SerialSettings{9600, 7, 2, 2}));
    EXPECT_EQ(port.BaudRate(), 9600);
    EXPECT_FALSE(port.Open(pty.slave, SerialSettings{})) << "already open";
}

// What is written right before the port closes still reaches the other end:
// the disconnect the editor writes last as it quits. Closing drops what
// waits to be read, not what was written. The other end is held open, as a
// unit's is, and the close follows the write at once, round after round.
TEST(SerialPort, WhatIsWrittenRightBeforeCloseStillGoesOut)
{
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    const int held = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    for (uint8_t round = 0; round < 100; ++round) {
        SerialPort port;
        ASSERT_TRUE(port.Open(pty.slave, SerialSettings{}));
        const std::vector<uint8_t> frame{0x10, 0x02, 0x00, 0x01, 0x01, 0x11, 0x10, 0x03, round};
        ASSERT_TRUE(port.Write(frame));
        port.Close();
        ASSERT_EQ(ReadExactly(pty.master, frame.size()), frame) << "round " << int(round);
    }
    ::close(held);
}

// A line that never takes what was written holds the close for
// kCloseDrainMs by the clock, not for that many turns of waiting: when each
// look at the queue is slow, the close looks fewer times instead of taking
// longer. Each look takes at least `lookMs`, and no look starts after the
// bound has passed, so the count has a ceiling that no machine load raises.
TEST(SerialPort, CloseOfALineThatNeverDrainsKeepsToItsBoundWhenEachLookIsSlow)
{
    using namespace std::chrono;
    for (const int lookMs : {25, 40}) {
        SCOPED_TRACE(lookMs);
        Pty pty;
        ASSERT_FALSE(pty.slave.empty());
        ScriptedQueuePort port({64}, milliseconds(lookMs));
        ASSERT_TRUE(port.Open(pty.slave, SerialSettings{}));
        ASSERT_TRUE(port.Write(kAwkward));

        const auto start = steady_clock::now();
        port.Close();
        const auto took = steady_clock::now() - start;

        EXPECT_FALSE(port.IsOpen());
        EXPECT_GE(port.Looks(), 1);
        EXPECT_LE(port.Looks(), SerialPort::kCloseDrainMs / lookMs + 1);
        EXPECT_GE(took, milliseconds(SerialPort::kCloseDrainMs)) << "gave up before the bound";
        EXPECT_LT(took, seconds(2));

        // The exclusive mode went with it.
        SerialPort again;
        EXPECT_TRUE(again.Open(pty.slave, SerialSettings{}));
    }
}

// The close stops waiting as soon as nothing is left to go out, and does not
// wait on a queue it cannot read.
TEST(SerialPort, CloseStopsLookingOnceNothingIsLeftToGoOut)
{
    struct Case {
        const char* name;
        std::vector<int> answers;
        int looks;
    };
    const Case cases[] = {
        {"empty at once", {0}, 1},
        {"queue unreadable", {-1}, 1},
        {"empties after a while", {9, 9, 5, 0}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        ScriptedQueuePort port(c.answers, std::chrono::milliseconds(0));
        ASSERT_TRUE(port.Open(pty.slave, SerialSettings{}));
        port.Close();
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.Looks(), c.looks);
    }
}

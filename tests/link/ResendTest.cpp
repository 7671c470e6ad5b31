// Resend schedule and missing-answer report of each link kind, on a scaled
// clock: every case runs its answer time-out as 100 ms of real time, long
// enough that a loaded machine under a sanitizer keeps the schedule apart.

#include "tests/link/LinkHarness.h"

#include <gtest/gtest.h>

using namespace linktest;
using tiro::link::WM_LINK_EVENT;

namespace {

constexpr double kRealTimeoutMs = 100.0;

struct ResendCase {
    const char* name;
    LinkKind kind;
    int timeoutMs;
    int retries;
    int reportAfterTimeouts; // counted from the first write
};

class ResendSchedule : public ::testing::TestWithParam<ResendCase> {};

TEST_P(ResendSchedule, ResendsThenReportsOnceAndGoesQuiet)
{
    const auto& c = GetParam();
    const auto timing = LinkTiming::Scaled(kRealTimeoutMs / c.timeoutMs);
    const auto T = timing.Real(c.timeoutMs);
    LinkHarness<DirectSink> h(c.kind, timing);
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(c.timeoutMs);
    h.Base().SetRetries(c.retries);
    const Bytes frame = Request(7, 0x10);
    // The serial unit gets round to reading the link's writes only a
    // time-out after the link has reported, as a loaded machine may make it:
    // the schedule is the link's, not the reader's.
    if (c.kind == LinkKind::Comm)
        h.port->SetOnWrite([&h, T](const Bytes&) {
            WaitUntil([&] {
                const auto posted = h.sink->PostedMessages();
                return !posted.empty() && Clock::now() > posted.front().at + T;
            });
        });
    const auto sentAt = Clock::now();
    h.Send(frame, true);

    ASSERT_TRUE(WaitUntil([&] { return !h.sink->PostedMessages().empty(); },
                          std::chrono::milliseconds(int(kRealTimeoutMs * (c.reportAfterTimeouts + 4)) + 2000)));
    const auto report = h.sink->PostedMessages().front();
    // Serial writes are only seen when the fake unit gets round to reading
    // the pseudo-terminal, here after the report: what the link wrote before
    // it reported is counted once it has arrived. From then on the unit
    // reads at once, so a write too many still shows, here or in the quiet
    // time below.
    if (c.kind == LinkKind::Comm) {
        WaitUntil([&] { return h.port->Count() >= size_t(1 + c.retries); });
        h.port->SetOnWrite(nullptr);
    }
    auto writes = h.port->Writes();

    EXPECT_EQ(report.msg, WM_LINK_EVENT);
    EXPECT_EQ(report.wParam, 0u);
    EXPECT_EQ(report.lParam, 7);
    ASSERT_EQ(writes.size(), size_t(1 + c.retries)) << "written once, then resent retry-limit times";
    for (const auto& w : writes)
        EXPECT_EQ(w.bytes, frame);
    // The report is stamped by the link's own thread, so it is timed exactly
    // against the send.
    EXPECT_GE(report.at - sentAt, c.reportAfterTimeouts * T);
    // USB and network writes are stamped as the link writes them. Serial
    // writes are only seen when the fake unit gets round to reading the
    // pseudo-terminal, which on a loaded machine can be any time later; the
    // resend schedule is the same engine for every kind, so their spacing is
    // checked on the other two.
    if (c.kind != LinkKind::Comm) {
        for (size_t k = 0; k < writes.size(); ++k)
            EXPECT_GE(writes[k].at - writes[0].at, k * T) << "resend " << k << " came early";
        EXPECT_GE(report.at - writes.back().at, (c.reportAfterTimeouts - c.retries) * T);
    }
    // The time-outs after the last resend run one after the other, each a
    // little late on a loaded machine; a report that waited a second extra
    // time-out, or never stopped waiting, is caught.
    EXPECT_LT(report.at - writes.back().at, (c.reportAfterTimeouts - c.retries + 2) * T);

    // The report cleared the pending frame: later time-outs resend nothing.
    std::this_thread::sleep_for(4 * T);
    EXPECT_EQ(h.port->Count(), writes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Links, ResendSchedule,
    ::testing::Values(
        // USB and network count five further time-outs after the last resend.
        ResendCase{"usb_after_open", LinkKind::Usb, 100, 3, 8},
        ResendCase{"usb_after_identify", LinkKind::Usb, 5000, 2, 7},
        ResendCase{"net_after_open", LinkKind::Net, 4000, 0, 5},
        ResendCase{"net_after_identify", LinkKind::Net, 5000, 2, 7},
        // The serial link reports right after its last resend.
        ResendCase{"comm_after_open", LinkKind::Comm, 1000, 0, 1},
        ResendCase{"comm_after_identify", LinkKind::Comm, 5000, 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// With no resends the further time-outs run from the first write: those a
// request spent waiting for its answer are not carried over to the next, so
// each is reported five time-outs after its own write. After a report with
// nothing new written every time-out reports again.
struct FreshCountCase {
    const char* name;
    LinkKind kind;
    bool answersOnOwnerThread; // network: the answer read, and the next request written, on the owner's thread
};

class FurtherTimeOuts : public ::testing::TestWithParam<FreshCountCase> {};

TEST_P(FurtherTimeOuts, EveryNewRequestStartsAFreshCount)
{
    const auto& c = GetParam();
    constexpr auto T = std::chrono::milliseconds(200);
    LinkTiming timing;
    timing.keepAliveIntervalMs = 600000; // no keep-alive is written meanwhile
    LinkHarness<DirectSink> h(c.kind, timing);
    if (c.answersOnOwnerThread)
        h.net->HandOverOn(std::this_thread::get_id());
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(int(T.count()));
    h.Base().SetRetries(0);
    const Bytes a = Request(1, 0x20), b = Request(1, 0x21);
    h.Send(a, true);
    h.Send(b, true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    // The first request is answered late, after three of its time-outs.
    const auto firstWrite = h.port->Writes()[0].at;
    WaitUntil([&] { return Clock::now() > firstWrite + 3 * T + T / 2; });
    ASSERT_TRUE(h.sink->PostedMessages().empty()) << "the first request was reported before its answer came";
    h.Answer(Answer(1, 0x20));
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 2; }));
    const auto secondWrite = h.port->Writes()[1].at;

    ASSERT_TRUE(WaitUntil([&] { return h.sink->PostedMessages().size() >= 2; }));
    const auto posted = h.sink->PostedMessages();
    EXPECT_EQ(WrittenFrames(*h.port), (std::vector<Bytes>{a, b}));
    EXPECT_GE(posted[0].at - secondWrite, 5 * T) << "the next request inherited time-outs of the one before";
    EXPECT_LT(posted[1].at - posted[0].at, 2 * T) << "no report at the next time-out after the first";
    for (const auto& p : posted) {
        EXPECT_EQ(p.msg, WM_LINK_EVENT);
        EXPECT_EQ(p.wParam, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, FurtherTimeOuts,
                         ::testing::Values(FreshCountCase{"usb", LinkKind::Usb, false},
                                           FreshCountCase{"net", LinkKind::Net, false},
                                           FreshCountCase{"net_owner_thread", LinkKind::Net, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class EveryKind : public ::testing::TestWithParam<LinkKind> {};

TEST_P(EveryKind, WriteBeforeOpenDoesNothing)
{
    const auto timing = LinkTiming::Scaled(0.1);
    LinkHarness<DirectSink> h(GetParam(), timing);
    const Bytes frame = Request(1, 0x10);
    h.Base().Write(frame);
    h.Send(frame, true);
    EXPECT_FALSE(h.IsBusy());
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(100);
    h.Base().SetRetries(3);
    // Several time-outs pass: nothing was placed, so nothing is (re)sent.
    std::this_thread::sleep_for(timing.Real(100) * 6);
    EXPECT_EQ(h.port->Count(), 0u);
    EXPECT_EQ(h.QueuedCount(), 0u);
}

TEST_P(EveryKind, OpensOnceOnly)
{
    LinkHarness<DirectSink> h(GetParam(), LinkTiming{});
    ASSERT_TRUE(h.Open());
    if (h.comm)
        EXPECT_FALSE(h.comm->Open(h.pty.SlavePath(), 115200, 8, 0, 0));
    else
        EXPECT_FALSE(h.usb ? h.usb->Open() : h.net->Open());
    h.Base().Close();
    EXPECT_FALSE(h.Base().Running());
    // A closed link stays closed.
    if (!h.comm) {
        EXPECT_FALSE(h.usb ? h.usb->Open() : h.net->Open());
    }
}

// Once the link has reported a request that got no answer, the owner is
// about to close it: an answer that comes late is not handed over, so that
// it moves no chain on, and no frame is taken any more.
TEST_P(EveryKind, AfterAMissingAnswerIsReportedNothingMoves)
{
    const auto timing = LinkTiming::Scaled(0.1);
    LinkHarness<DirectSink> h(GetParam(), timing);
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(1000);
    h.Base().SetRetries(0);
    const Bytes block = Request(1, 0x27, {3});
    h.Send(block, true);
    ASSERT_TRUE(WaitUntil([&] { return !h.sink->PostedMessages().empty(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(h.usb ? h.usb->ReportedLost() : h.net ? h.net->ReportedLost() : h.comm->ReportedLost());
    // The request is still held: the unit may never have had it.
    EXPECT_TRUE(h.Holds({0x27}));
    EXPECT_TRUE(h.HoldsOtherThan({0x42, 0x43}));
    EXPECT_FALSE(h.Holds({0x42, 0x43}));
    const size_t written = h.port->Count();

    h.Answer(Answer(1, 0x24, Bytes(51, 3)));
    EXPECT_FALSE(h.Send(Request(1, 0x27, {4}), true)) << "a frame was taken after the report";
    // Time for a hand-over that should not come.
    std::this_thread::sleep_for(timing.Real(1000) * 2);
    EXPECT_EQ(h.sink->FrameCount(), 0u) << "the late answer was handed over";
    EXPECT_EQ(h.port->Count(), written);
}

TEST_P(EveryKind, IdleTimeOutResendsTheAnsweredRequest)
{
    // An answer does not clear the pending frame: a link left silent for
    // longer than its time-out resends its last request, never the answer.
    // The time-out is long enough that the answer goes in before it runs
    // out, even when a loaded machine sees the first write late.
    LinkHarness<DirectSink> h(GetParam(), LinkTiming{});
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(500);
    h.Base().SetRetries(1);
    const Bytes request = Request(1, 0x13);
    h.Send(request, true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() >= 1; }));
    h.Answer(Answer(1, 0x13, {'T', 'I', 'R', 'O'}));
    ASSERT_TRUE(WaitUntil([&] { return h.sink->FrameCount() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() >= 2; }));
    EXPECT_EQ(h.port->Writes().back().bytes, request);
}

INSTANTIATE_TEST_SUITE_P(Links, EveryKind, ::testing::Values(LinkKind::Usb, LinkKind::Net, LinkKind::Comm),
                         [](const auto& info) { return std::string(KindName(info.param)); });

TEST(Engine, NewTimeoutDoesNotShortenTheRunningWait)
{
    // A long wait changed to a very short one after it began: that wait runs
    // its whole length, the next takes the new value. The two are 200 times
    // apart, so the second is told from the first however late a loaded
    // machine wakes the link.
    constexpr auto kLong = std::chrono::milliseconds(2000);
    LinkHarness<DirectSink> h(LinkKind::Usb, LinkTiming{});
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(int(kLong.count()));
    h.Base().SetRetries(2);
    h.Send(Request(1, 0x10), true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    // The link reads the time-out as its wait begins, right after the
    // write; a tenth of the wait later it surely waits.
    const auto firstWrite = h.port->Writes()[0].at;
    WaitUntil([&] { return Clock::now() > firstWrite + kLong / 10; });
    h.Base().SetTimeout(10);
    const auto changedAt = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 3; }));
    const auto writes = h.port->Writes();
    ASSERT_LT(changedAt, writes[1].at) << "the change came after the wait it was meant to fall in";
    EXPECT_GE(writes[1].at - writes[0].at, kLong);
    EXPECT_LT(writes[2].at - writes[1].at, (writes[1].at - writes[0].at) / 2) << "the next wait kept the old value";
}

TEST(Engine, BareEnginePostsEachByte)
{
    auto sink = std::make_shared<DirectSink>();
    auto port = std::make_shared<FakePort>();
    tiro::link::LUsb usb(sink, PortFn(port));
    ASSERT_TRUE(usb.Open());
    const Bytes bytes{0x10, 0x02, 0xAA};
    usb.Received(bytes.data(), int(bytes.size()));
    ASSERT_TRUE(WaitUntil([&] { return sink->PostedMessages().size() == 3; }));
    const auto posted = sink->PostedMessages();
    for (size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(posted[i].msg, tiro::link::WM_LINK_BYTE);
        EXPECT_EQ(posted[i].wParam, bytes[i]);
    }
    EXPECT_EQ(sink->FrameCount(), 0u);
}

} // namespace

// Delivery of answers to the owner, the queue behind a request on the wire,
// the keep-alive and closing a link while it hands a frame over.

#include "link/LinkTrace.h"
#include "tests/link/LinkHarness.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

// Makes each write of the port hang, with `stuck` set, until `release`.
void HangWrites(FakePort& port, std::atomic<bool>& release, std::atomic<bool>& stuck)
{
    port.SetOnWrite([&release, &stuck](const Bytes&) {
        stuck = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
}

class Queued : public ::testing::TestWithParam<LinkKind> {};

TEST_P(Queued, EachAnswerIsHandedOverThenTheNextQueuedFrameGoesOut)
{
    LinkHarness<DirectSink> h(GetParam(), LinkTiming{});
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(60000);
    const Bytes a = Request(1, 0x10), b = Request(1, 0x34, {1, 0x18, 1}), c = Request(1, 0x3D, {2, 'N', 'A', 'M', 'E', ' ', ' ', ' ', ' '});
    h.Send(a, true);
    h.Send(b, false);
    h.Send(c, true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    EXPECT_EQ(h.QueuedCount(), 2u);

    // Both answers in one hand-over, the second split from a later one.
    const Bytes ansA = Answer(1, 0x10), ansB = Answer(1, 0x01), ansC = Answer(1, 0x01);
    h.Answer(Cat({ansA, ansB}));
    ASSERT_TRUE(WaitUntil([&] { return h.sink->FrameCount() == 2 && h.port->Count() == 3; }));
    EXPECT_EQ(WrittenFrames(*h.port), (std::vector<Bytes>{a, b, c}));
    EXPECT_TRUE(h.IsBusy());

    h.Answer(Bytes(ansC.begin(), ansC.begin() + 4));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(h.sink->FrameCount(), 2u);
    h.Answer(Bytes(ansC.begin() + 4, ansC.end()));
    ASSERT_TRUE(WaitUntil([&] { return h.sink->FrameCount() == 3; }));
    EXPECT_EQ(h.sink->Frames(), (std::vector<Bytes>{ansA, ansB, ansC}));
    ASSERT_TRUE(WaitUntil([&] { return !h.IsBusy(); }));
    EXPECT_EQ(h.sink->FrameMessages(), (std::vector<uint32_t>(3, tiro::link::WM_LINK_FRAME)));
}

// The unit acknowledges most requests alike: while an answer is handed
// over, the link names the request it answers, even with the next one
// already queued behind it.
TEST_P(Queued, AnAnswerHandedOverNamesTheRequestItAnswers)
{
    LinkHarness<DirectSink> h(GetParam(), LinkTiming{});
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(60000);
    std::vector<std::optional<uint8_t>> named;
    h.sink->SetOnFrame([&](const Bytes&) { named.push_back(h.WireRequestCode()); });
    h.Send(Request(1, 0x12), false);
    h.Send(Request(1, 0x26, {'K', 'i', 'c', 'k'}), true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    h.Answer(Answer(1, 0x00));
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 2; }));
    h.Answer(Answer(1, 0x00));
    ASSERT_TRUE(WaitUntil([&] { return h.sink->FrameCount() == 2; }));
    EXPECT_EQ(named, (std::vector<std::optional<uint8_t>>{0x12, 0x26}));
}

TEST_P(Queued, RequestFromInsideTheHandlerGoesOutAfterItReturns)
{
    LinkHarness<UiThreadSink> h(GetParam(), LinkTiming{});
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(60000);
    const Bytes next = Request(1, 0x13);
    std::atomic<bool> handlerReturned{false};
    std::atomic<int> nextWrittenWhileHandling{0};
    h.port->SetOnWrite([&](const Bytes& f) {
        if (f == next && !handlerReturned)
            ++nextWrittenWhileHandling;
    });
    h.sink->SetOnFrame([&](const Bytes&) {
        h.Send(next, true);
        // Leave the I/O thread every chance to write it too early.
        std::this_thread::sleep_for(30ms);
        handlerReturned = true;
    });
    h.Send(Request(1, 0x10), true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    h.Answer(Answer(1, 0x10));
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 2; }));
    EXPECT_EQ(h.port->Writes()[1].bytes, next);
    EXPECT_EQ(nextWrittenWhileHandling.load(), 0);
    h.port->SetOnWrite(nullptr);
    h.sink->SetOnFrame(nullptr);
}

// --- keep-alive (interval 2000 table ms = 200 ms real) ---

constexpr double kKeepAliveScale = 0.1;
// Writes are stamped when the fake unit sees them, after the send that
// restarted the keep-alive timer (serial: after reading the terminal); on a
// loaded two-core machine under a sanitizer that can take tens of
// milliseconds. A keep-alive at half its interval still fails the check.
constexpr auto kSeenLate = std::chrono::milliseconds(80);

TEST_P(Queued, KeepAliveSilentWhileSuspended)
{
    const auto timing = LinkTiming::Scaled(kKeepAliveScale);
    LinkHarness<DirectSink> h(GetParam(), timing);
    ASSERT_TRUE(h.Open()); // suspended from construction
    std::this_thread::sleep_for(timing.Real(2000) * 8);
    EXPECT_EQ(h.port->Count(), 0u);
}

TEST_P(Queued, KeepAliveSilentWhileBusyAndQueued)
{
    const auto timing = LinkTiming::Scaled(kKeepAliveScale);
    LinkHarness<DirectSink> h(GetParam(), timing);
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(1000000); // no resend while we watch
    h.SetPollSuspended(false);
    h.Send(Request(1, 0x27, {0}), true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    std::this_thread::sleep_for(timing.Real(2000) * 4);
    h.Send(Request(1, 0x27, {1}), true);
    std::this_thread::sleep_for(timing.Real(2000) * 4);
    EXPECT_EQ(h.port->Count(), 1u);
    EXPECT_EQ(h.QueuedCount(), 1u);
    EXPECT_EQ(h.Base().GetTimeout(), 1000000);
}

TEST_P(Queued, KeepAliveAfterTwoIdleSecondsWithCurrentUnitId)
{
    const auto timing = LinkTiming::Scaled(kKeepAliveScale);
    LinkHarness<DirectSink> h(GetParam(), timing);
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(3000); // longer than the keep-alive: no idle resend first
    h.SetPollSuspended(false);
    h.SetUnitId(7);
    // A request answered at once: the keep-alive counts its 2000 ms from it.
    h.port->SetOnWrite([&](const Bytes& f) {
        if (f[5] == 0x14)
            h.Answer(Answer(7, 0x14, {3}));
    });
    h.Send(Request(7, 0x14), true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 2; }));
    h.port->SetOnWrite(nullptr);
    const auto writes = h.port->Writes();
    EXPECT_EQ(writes[1].bytes, Request(7, 0x12));
    EXPECT_GE(timing.TableMs(writes[1].at - writes[0].at + kSeenLate), 2000);
    const int expected = GetParam() == LinkKind::Comm ? 2000 : 5000;
    EXPECT_EQ(h.Base().GetTimeout(), expected);
}

TEST_P(Queued, KeepAliveRepeatsWhileTheUnitAnswers)
{
    const auto timing = LinkTiming::Scaled(kKeepAliveScale);
    LinkHarness<DirectSink> h(GetParam(), timing);
    ASSERT_TRUE(h.Open());
    h.SetPollSuspended(false);
    h.port->SetOnWrite([&](const Bytes& f) { h.Answer(Answer(f[3], f[5])); });
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() >= 4; }));
    h.port->SetOnWrite(nullptr);
    const auto writes = h.port->Writes();
    for (size_t k = 1; k < 4; ++k)
        EXPECT_EQ(writes[k].bytes, Request(1, 0x12));
    // Over three intervals, so that one write seen late cannot make the
    // next look early.
    EXPECT_GE(timing.TableMs(writes[3].at - writes[0].at + kSeenLate), 3 * 2000);
    EXPECT_TRUE(h.sink->PostedMessages().empty());
}

// --- the final frame (the disconnect request on quit) ---

TEST_P(Queued, FinalFrameGoesOutAtOnceAheadOfTheQueueAndNothingFollowsIt)
{
    LinkHarness<DirectSink> h(GetParam(), LinkTiming{});
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(60000);
    const Bytes outstanding = Request(1, 0x42), waiting = Request(1, 0x43), last = Request(1, 0x11);
    h.Send(outstanding, false);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    h.Send(waiting, false);
    ASSERT_EQ(h.QueuedCount(), 1u);

    // The unit has not answered the level request, yet the final frame
    // is written now, not behind it.
    EXPECT_TRUE(h.SendFinal(last, 7));
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 2; }));
    EXPECT_EQ(WrittenFrames(*h.port), (std::vector<Bytes>{outstanding, last}));
    EXPECT_EQ(h.QueuedCount(), 0u);

    // The late answer is still handed over, but neither the frame that
    // waited nor a new one, a resend or a keep-alive goes out, and no
    // missing answer is reported.
    h.Answer(Answer(1, 0x42, Bytes(40, 0)));
    ASSERT_TRUE(WaitUntil([&] { return h.sink->FrameCount() == 1; }));
    h.Send(Request(1, 0x34, {1, 0x18, 1}), true);
    h.Base().SetTimeout(10);
    h.Base().SetRetries(2);
    h.SetPollSuspended(false);
    std::this_thread::sleep_for(300ms);
    h.Base().Close();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(h.port->Count(), 2u);
    // Only the reports that the final frame was written and, waiting for
    // nothing, settled, with its token.
    const auto posted = h.sink->PostedMessages();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].msg, tiro::link::WM_LINK_LAST_WRITTEN);
    EXPECT_EQ(posted[0].wParam, 7u);
    EXPECT_EQ(posted[1].msg, tiro::link::WM_LINK_LAST_SETTLED);
    EXPECT_EQ(posted[1].wParam, 7u);
    EXPECT_FALSE(h.SendFinal(last));
}

// The disconnect on quit behind edits the unit has not taken yet: it waits
// its turn, the level requests still waiting are dropped first, and nothing
// goes out after it.
TEST_P(Queued, LastFrameGoesOutInItsTurnAndNothingFollowsIt)
{
    LinkHarness<DirectSink> h(GetParam(), LinkTiming{});
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(60000);
    const Bytes levels{0x42, 0x43};
    const Bytes poll = Request(1, 0x42), mute = Request(1, 0x35, {0, 1}), nextPoll = Request(1, 0x43),
                last = Request(1, 0x11);
    h.Send(poll, false);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    EXPECT_FALSE(h.HoldsOtherThan(levels)) << "only a level request is under way";
    h.Send(mute, true);
    h.Send(nextPoll, false);
    EXPECT_TRUE(h.Holds({0x43}));
    EXPECT_TRUE(h.HoldsOtherThan(levels)) << "the mute waits";
    h.DropQueued(levels);
    EXPECT_EQ(h.QueuedCount(), 1u);
    EXPECT_FALSE(h.Holds({0x43}));
    EXPECT_TRUE(h.Holds({0x42})) << "the level request on the wire is still unanswered";

    EXPECT_TRUE(h.SendLast(last, 41));
    EXPECT_FALSE(h.SendLast(last, 42)) << "a second last frame";
    h.Send(Request(1, 0x34, {1, 0x18, 1}), true);
    EXPECT_EQ(h.QueuedCount(), 2u) << "a frame handed over after the last one was taken";
    EXPECT_FALSE(h.LastWritten());

    h.Answer(Answer(1, 0x42, Bytes(55, 0)));
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 2; }));
    EXPECT_FALSE(h.Holds({0x42}));
    EXPECT_TRUE(h.HoldsOtherThan(levels)) << "the mute on the wire is still unanswered";
    EXPECT_FALSE(h.LastWritten());
    h.Answer(Answer(1, 0x01));
    ASSERT_TRUE(WaitUntil([&] { return h.LastWritten(); }));
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 3; }));
    EXPECT_EQ(WrittenFrames(*h.port), (std::vector<Bytes>{poll, mute, last}));

    // No resend, keep-alive or report follows the last frame. There is no
    // event to wait on for what must not happen: the window is thirty
    // time-outs long; a busy machine can only make it miss a fault.
    h.Base().SetTimeout(10);
    h.Base().SetRetries(2);
    h.SetPollSuspended(false);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(h.port->Count(), 3u);
    // Only the reports that the last frame was written and, nothing being
    // owed ahead of it, settled, with the token it was handed over with
    // (the one refused after it changed nothing).
    const auto posted = h.sink->PostedMessages();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].msg, tiro::link::WM_LINK_LAST_WRITTEN);
    EXPECT_EQ(posted[0].wParam, 41u);
    EXPECT_EQ(posted[1].msg, tiro::link::WM_LINK_LAST_SETTLED);
    EXPECT_EQ(posted[1].wParam, 41u);
}

// The last frame written behind a request that was resent to a late unit:
// the unit answers every copy that reached it before it takes the last
// frame, so the link reports the last frame settled only once no copy is
// owed an answer any more (an answer of another look shows the copies
// left never reached the unit). Nothing is resent after the last frame:
// answers still owed are waited for one answer time-out past the moment
// they were due at the unit's pace, not for the request's whole resend
// cycle (with the retry limit here, many seconds), and the report says
// whether anything came from the unit once the last frame was written.
struct SettleCase {
    const char* name;
    int copies; // at least this many copies written after the request
    enum class Then { AllCopiesAnswered, OneLeftUnanswered, OtherAnswer, NothingMore } then;
    bool unanswered; // settled by the bound with nothing from the unit since
};

TEST_P(Queued, TheLastFrameSettlesOnceNothingWrittenBeforeItIsOwed)
{
    using Then = SettleCase::Then;
    const Bytes level = Request(1, 0x42), last = Request(1, 0x11);
    const Bytes levelAnswer = Answer(1, 0x42, Bytes(55, 1));
    const SettleCase cases[] = {
        {"no copy", 0, Then::AllCopiesAnswered, false},
        {"copies, all answered", 1, Then::AllCopiesAnswered, false},
        {"copies, the last never answered", 2, Then::OneLeftUnanswered, false},
        {"copies that never reached the unit", 1, Then::OtherAnswer, false},
        {"copies, nothing more from the unit", 1, Then::NothingMore, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness<DirectSink> h(GetParam(), LinkTiming{});
        ASSERT_TRUE(h.Open());
        // A resend cycle far longer than the wait: only the bound settles
        // it in time.
        h.Base().SetRetries(100);
        h.Base().SetTimeout(c.copies > 0 ? 250 : 60000);
        h.Send(level, true);
        ASSERT_TRUE(h.SendLast(last, 9));
        ASSERT_TRUE(WaitUntil([&] { return h.port->Count() >= size_t(1 + c.copies); }));
        // The first copy's answer lets the last frame go.
        h.Answer(levelAnswer);
        ASSERT_TRUE(WaitUntil([&] { return h.LastWritten(); }));
        // The serial link's frames are read back from its line a moment later.
        ASSERT_TRUE(WaitUntil([&] { return WrittenFrames(*h.port).back() == last; }));
        const size_t written = h.port->Count();
        const int copies = int(written) - 2;
        if (copies > 0) {
            EXPECT_FALSE(h.LastSettled()) << "settled with copies owed";
        }
        const int answered = c.then == Then::AllCopiesAnswered ? copies
                             : c.then == Then::OneLeftUnanswered ? copies - 1
                                                                 : 0;
        for (int k = 0; k < answered; ++k) h.Answer(levelAnswer);
        if (c.then == Then::OtherAnswer) h.Answer(Answer(1, 0x01));
        ASSERT_TRUE(WaitUntil([&] { return h.LastSettled(); }, std::chrono::milliseconds(8000)));
        std::vector<uint32_t> messages;
        std::vector<intptr_t> settledHow;
        for (const auto& p : h.sink->PostedMessages()) {
            messages.push_back(p.msg);
            EXPECT_EQ(p.wParam, 9u);
            if (p.msg == tiro::link::WM_LINK_LAST_SETTLED) settledHow.push_back(p.lParam);
        }
        EXPECT_EQ(messages, (std::vector<uint32_t>{tiro::link::WM_LINK_LAST_WRITTEN, tiro::link::WM_LINK_LAST_SETTLED}));
        EXPECT_EQ(settledHow, std::vector<intptr_t>{c.unanswered ? 1 : 0});
        // Nothing is resent after the last frame, nor reported missing.
        EXPECT_EQ(h.port->Count(), written);
    }
}

// A frame handed over after the last one, while that still waits its turn
// and once it is written, is refused where the caller sees it and named in
// the trace; nothing of it reaches the wire.
TEST_P(Queued, AFrameAfterTheLastIsRefusedAndTraced)
{
    LinkHarness<DirectSink> h(GetParam(), LinkTiming{});
    std::mutex traceLock;
    std::vector<std::string> refusals;
    h.Base().SetTrace([&](const std::string& line) {
        std::lock_guard lock(traceLock);
        if (line.find("NOT SENT") != std::string::npos) refusals.push_back(line);
    });
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(60000);
    const Bytes poll = Request(1, 0x42), last = Request(1, 0x11), gain = Request(1, 0x34, {1, 0x18, 1});
    EXPECT_TRUE(h.Send(poll, false));
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    EXPECT_TRUE(h.SendLast(last));
    EXPECT_FALSE(h.Send(gain, true)) << "taken behind the last frame";
    h.Answer(Answer(1, 0x42, Bytes(40, 0)));
    ASSERT_TRUE(WaitUntil([&] { return h.LastWritten(); }));
    EXPECT_FALSE(h.Send(gain, false)) << "taken after the last frame was written";
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 2; }));
    EXPECT_EQ(WrittenFrames(*h.port), (std::vector<Bytes>{poll, last}));

    const std::string kind = GetParam() == LinkKind::Usb ? "USB" : GetParam() == LinkKind::Net ? "NET" : "COM";
    const std::string line = tiro::link::FormatTraceLine(kind + " NOT SENT (after the last frame) ", gain);
    std::lock_guard lock(traceLock);
    EXPECT_EQ(refusals, (std::vector<std::string>{line, line}));
}

TEST_P(Queued, LastFrameOnAnIdleLinkGoesOutAtOnce)
{
    LinkHarness<DirectSink> h(GetParam(), LinkTiming{});
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(60000);
    EXPECT_TRUE(h.SendLast(Request(1, 0x11)));
    ASSERT_TRUE(WaitUntil([&] { return h.LastWritten(); }));
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    EXPECT_EQ(h.port->Writes()[0].bytes, Request(1, 0x11));
    EXPECT_FALSE(h.SendFinal(Request(1, 0x11))) << "nothing goes out after the last frame";
}

TEST_P(Queued, NoFinalFrameAfterClose)
{
    LinkHarness<DirectSink> h(GetParam(), LinkTiming{});
    ASSERT_TRUE(h.Open());
    h.Base().Close();
    EXPECT_FALSE(h.SendFinal(Request(1, 0x11)));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(h.port->Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Links, Queued, ::testing::Values(LinkKind::Usb, LinkKind::Net, LinkKind::Comm),
                         [](const auto& info) { return std::string(KindName(info.param)); });

// --- closing while a frame is being handed over ---

TEST(QueuedClose, CloseWhileTheHandOverWaitsForTheUiThread)
{
    const LinkTiming timing;
    LinkHarness<UiThreadSink> h(LinkKind::Usb, timing);
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(60000);
    h.Send(Request(1, 0x10), true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    Clock::duration closeTook{};
    // The UI thread is busy when the answer arrives, then closes the link.
    h.sink->RunOnUi([&] {
        h.Answer(Answer(1, 0x10));
        ASSERT_TRUE(WaitUntil([&] { return h.sink->SendsWaiting() > 0; }));
        const auto start = Clock::now();
        h.Base().Close();
        closeTook = Clock::now() - start;
    });
    h.sink->RunOnUi([] {}); // anything still queued for the UI thread has run
    // A close that waited for the thread would have waited the whole close
    // time; half of it is far beyond any delay of a loaded machine.
    EXPECT_LT(closeTook, timing.Real(timing.closeWaitMs) / 2);
    EXPECT_EQ(h.sink->FrameCount(), 0u) << "delivered after close";
    EXPECT_TRUE(h.sink->PostedMessages().empty());
    // The thread was let go while it waited for the UI thread; released by
    // the stop, it ends on its own a moment later.
    EXPECT_TRUE(WaitUntil([&] { return !h.Base().Running(); }));
}

TEST(QueuedClose, LinkClosedAndDestroyedFromInsideTheHandler)
{
    const LinkTiming timing;
    LinkHarness<UiThreadSink> h(LinkKind::Net, timing);
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(60000);
    h.Send(Request(1, 0x10), true);
    h.Send(Request(1, 0x13), true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    Clock::duration closeTook{};
    h.sink->SetOnFrame([&](const Bytes&) {
        const auto start = Clock::now();
        h.Base().Close();
        h.Destroy();
        closeTook = Clock::now() - start;
    });
    h.Answer(Cat({Answer(1, 0x10), Answer(1, 0x13)}));
    ASSERT_TRUE(WaitUntil([&] { return h.sink->FrameCount() >= 1; }));
    // The I/O thread ends on its own and lets go of the link's state.
    ASSERT_TRUE(WaitUntil([&] { return h.port.use_count() == 1; }));
    h.sink->RunOnUi([] {});
    EXPECT_LT(closeTook, timing.Real(timing.closeWaitMs) / 2) << "the close waited for the thread";
    EXPECT_EQ(h.sink->FrameCount(), 1u) << "the second frame of the hand-over came after close";
    EXPECT_EQ(h.port->Count(), 1u) << "the queued request went out after close";
    EXPECT_TRUE(h.sink->PostedMessages().empty());
    h.sink->SetOnFrame(nullptr);
}

// A write of the link's own that hangs: the final frame neither mixes with
// it nor waits for it without end.
TEST(QueuedClose, FinalFrameBehindAHangingWriteGivesUpAndNothingFollows)
{
    LinkHarness<DirectSink> h(LinkKind::Net, LinkTiming{});
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(60000);
    std::atomic<bool> release{false};
    std::atomic<bool> stuck{false};
    HangWrites(*h.port, release, stuck);
    h.Send(Request(1, 0x42), false);
    ASSERT_TRUE(WaitUntil([&] { return stuck.load(); }));
    h.port->SetOnWrite(nullptr);
    const auto start = Clock::now();
    EXPECT_FALSE(h.SendFinal(Request(1, 0x11)));
    EXPECT_LT(Clock::now() - start, 5s);
    release = true;
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    h.Send(Request(1, 0x43), false);
    std::this_thread::sleep_for(50ms);
    h.Base().Close();
    EXPECT_EQ(WrittenFrames(*h.port), (std::vector<Bytes>{Request(1, 0x42)}));
}

TEST(QueuedClose, ThreadThatOutlivesCloseUsesNoFreedMemory)
{
    LinkTiming timing;
    timing.closeWaitMs = 50;
    LinkHarness<DirectSink> h(LinkKind::Usb, timing);
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(5);
    h.Base().SetRetries(0);
    std::atomic<bool> release{false};
    std::atomic<bool> stuck{false};
    HangWrites(*h.port, release, stuck);
    h.Send(Request(1, 0x10), true);
    ASSERT_TRUE(WaitUntil([&] { return stuck.load(); }));
    h.Base().Close();
    const auto posted = h.sink->PostedMessages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, tiro::link::WM_LINK_EVENT);
    EXPECT_EQ(posted[0].wParam, uintptr_t(tiro::link::kCauseStopTimeout));
    h.Destroy();
    release = true;
    ASSERT_TRUE(WaitUntil([&] { return h.port.use_count() == 1; }));
    // Its time-outs passed while it was stuck, yet nothing more was reported.
    EXPECT_EQ(h.sink->PostedMessages().size(), 1u);
    h.port->SetOnWrite(nullptr);
}

} // namespace

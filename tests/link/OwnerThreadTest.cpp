// A network link told its owner's thread: answers read on that thread are
// handed over and the next request written within the same call, while the
// I/O thread keeps the time-outs. The test's own thread plays the owner's.

#include "tests/link/LinkHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

// A network link whose owner runs on the calling thread, with the threads
// that wrote each frame and handled each answer.
struct OwnedLink {
    explicit OwnedLink(int timeoutMs, int retries = 2, const LinkTiming& timing = {}) : h(LinkKind::Net, timing)
    {
        h.net->HandOverOn(owner);
        h.port->SetOnWrite([this](const Bytes&) {
            std::lock_guard g(lock);
            writers.push_back(std::this_thread::get_id());
        });
        h.sink->SetOnFrame([this](const Bytes&) {
            std::lock_guard g(lock);
            handlers.push_back(std::this_thread::get_id());
        });
        opened = h.Open();
        h.Base().SetTimeout(timeoutMs);
        h.Base().SetRetries(retries);
    }
    ~OwnedLink()
    {
        h.port->SetOnWrite(nullptr);
        h.sink->SetOnFrame(nullptr);
    }
    std::vector<std::thread::id> Writers()
    {
        std::lock_guard g(lock);
        return writers;
    }
    std::vector<std::thread::id> Handlers()
    {
        std::lock_guard g(lock);
        return handlers;
    }

    const std::thread::id owner = std::this_thread::get_id();
    LinkHarness<DirectSink> h;
    bool opened = false;
    std::mutex lock;
    std::vector<std::thread::id> writers, handlers;
};

struct ReadCase {
    const char* name;
    // Where the stream of the three answers is cut into reads.
    std::vector<size_t> cuts;
};

class OwnerReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(OwnerReads, EachAnswerIsHandledAndTheNextRequestWrittenWithinTheRead)
{
    OwnedLink link(60000);
    ASSERT_TRUE(link.opened);
    auto& h = link.h;
    const Bytes a = Request(1, 0x10), b = Request(1, 0x34, {1, 0x18, 1}),
                c = Request(1, 0x3D, {2, 'N', 'A', 'M', 'E', ' ', ' ', ' ', ' '});
    const Bytes ansA = Answer(1, 0x10, {'T', 'I', 'R', 'O'}), ansB = Answer(1, 0x01), ansC = Answer(1, 0x01);
    std::vector<std::optional<uint8_t>> named;
    h.sink->SetOnFrame([&](const Bytes&) {
        named.push_back(h.WireRequestCode());
        std::lock_guard g(link.lock);
        link.handlers.push_back(std::this_thread::get_id());
    });
    h.Send(a, true);
    h.Send(b, false);
    h.Send(c, true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));

    const Bytes stream = Cat({ansA, ansB, ansC});
    const std::vector<size_t> ends = {ansA.size(), ansA.size() + ansB.size(), stream.size()};
    size_t from = 0;
    std::vector<size_t> cuts = GetParam().cuts;
    cuts.push_back(stream.size());
    for (size_t to : cuts) {
        h.Answer(Bytes(stream.begin() + long(from), stream.begin() + long(to)));
        from = to;
        // Nothing waits for another thread: what the read completed has been
        // handled, and the request after it written, once the call returns.
        size_t complete = 0;
        while (complete < ends.size() && ends[complete] <= to)
            ++complete;
        ASSERT_EQ(h.sink->FrameCount(), complete) << "after the read ending at " << to;
        ASSERT_EQ(h.port->Count(), std::min<size_t>(1 + complete, 3)) << "after the read ending at " << to;
    }
    EXPECT_EQ(h.sink->Frames(), (std::vector<Bytes>{ansA, ansB, ansC}));
    EXPECT_EQ(WrittenFrames(*h.port), (std::vector<Bytes>{a, b, c}));
    EXPECT_EQ(named, (std::vector<std::optional<uint8_t>>{0x10, 0x34, 0x3D}));
    EXPECT_FALSE(h.IsBusy());
    EXPECT_EQ(link.Handlers(), std::vector<std::thread::id>(3, link.owner));
    const auto writers = link.Writers();
    ASSERT_EQ(writers.size(), 3u);
    EXPECT_NE(writers[0], link.owner) << "a request sent while idle is the I/O thread's to write";
    EXPECT_EQ(writers[1], link.owner);
    EXPECT_EQ(writers[2], link.owner);
    EXPECT_TRUE(h.sink->PostedMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, OwnerReads,
                         ::testing::Values(ReadCase{"all_in_one_read", {}},
                                           ReadCase{"one_read_per_answer", {13, 22}},
                                           ReadCase{"answers_split_across_reads", {4, 15, 20, 27}},
                                           ReadCase{"byte_by_byte", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                                                    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fake unit answers inside the write, as a fast unit on loopback can
// before the write has returned: the whole exchange runs within the read
// that started it, one answer after the other, never inside a handler.
TEST(OwnerThread, AnUnitAnsweringInsideTheWriteIsServedInTurn)
{
    constexpr int kRequests = 300;
    OwnedLink link(60000);
    ASSERT_TRUE(link.opened);
    auto& h = link.h;
    int depth = 0, deepest = 0;
    h.sink->SetOnFrame([&](const Bytes&) {
        deepest = std::max(deepest, ++depth);
        --depth;
    });
    h.port->SetOnWrite([&](const Bytes& f) {
        if (std::this_thread::get_id() == link.owner)
            h.Answer(Answer(1, f[5], {f[6]}));
    });
    for (int k = 0; k < kRequests; ++k)
        h.Send(Request(1, 0x24, {uint8_t(k)}), true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    h.Answer(Answer(1, 0x24, {0}));
    h.port->SetOnWrite(nullptr);

    const auto frames = h.sink->Frames();
    ASSERT_EQ(frames.size(), size_t(kRequests));
    for (int k = 0; k < kRequests; ++k)
        EXPECT_EQ(frames[size_t(k)][6], uint8_t(k)) << "answer " << k;
    EXPECT_EQ(h.port->Count(), size_t(kRequests));
    EXPECT_FALSE(h.IsBusy());
    EXPECT_EQ(deepest, 1);
}

// Bytes read while the owner handles an answer (a dialog it opened reads the
// socket) wait until the handler has returned, as they did while the I/O
// thread waited for it; the request behind it goes out first.
TEST(OwnerThread, AnAnswerReadWhileOneIsHandledWaitsForItsReturn)
{
    OwnedLink link(60000);
    ASSERT_TRUE(link.opened);
    auto& h = link.h;
    const Bytes a = Request(1, 0x20), b = Request(1, 0x21), c = Request(1, 0x22);
    const Bytes ansA = Answer(1, 0x20, {1}), ansB = Answer(1, 0x21, {2});
    bool handling = false;
    int handedOverInside = 0;
    std::vector<std::optional<uint8_t>> named;
    h.sink->SetOnFrame([&](const Bytes& f) {
        if (handling)
            ++handedOverInside;
        named.push_back(h.WireRequestCode());
        if (f == ansA) {
            handling = true;
            h.Answer(ansB);
            handling = false;
        }
    });
    h.Send(a, true);
    h.Send(b, true);
    h.Send(c, true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    h.Answer(ansA);
    EXPECT_EQ(handedOverInside, 0);
    EXPECT_EQ(h.sink->Frames(), (std::vector<Bytes>{ansA, ansB}));
    EXPECT_EQ(named, (std::vector<std::optional<uint8_t>>{0x20, 0x21}));
    EXPECT_EQ(WrittenFrames(*h.port), (std::vector<Bytes>{a, b, c}));
}

// An answer that moves the exchange on from the owner's thread restarts the
// time-out, though the I/O thread never saw it: the next request is resent a
// whole time-out after its own write, not when the wait armed for the
// request before it runs out.
TEST(OwnerThread, TheNextRequestIsResentATimeOutAfterItsOwnWrite)
{
    constexpr auto kTimeout = 1000ms;
    OwnedLink link(int(kTimeout.count()), 1);
    ASSERT_TRUE(link.opened);
    auto& h = link.h;
    const Bytes a = Request(1, 0x20), b = Request(1, 0x21);
    h.Send(a, true);
    h.Send(b, true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    const auto firstWrite = h.port->Writes()[0].at;
    WaitUntil([&] { return Clock::now() > firstWrite + kTimeout / 2; });
    h.Answer(Answer(1, 0x20));
    ASSERT_EQ(h.port->Count(), 2u);
    ASSERT_LT(h.port->Writes()[1].at - firstWrite, kTimeout)
        << "the answer came after the time-out it was meant to fall in";

    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 3; }));
    const auto writes = h.port->Writes();
    EXPECT_EQ(WrittenFrames(*h.port), (std::vector<Bytes>{a, b, b}));
    EXPECT_GE(writes[2].at - writes[1].at, kTimeout) << "resent before its time-out";
    EXPECT_TRUE(h.sink->PostedMessages().empty());
}

// A handler that shortens the time-out, as the editor does once the unit's
// type is known: the link left quiet resends its last request the new
// time-out after the handler returned, not when the longer wait the I/O
// thread went to sleep in runs out.
TEST(OwnerThread, AShorterTimeOutSetByTheHandlerRunsFromItsReturn)
{
    constexpr int kLongMs = 20000, kShortMs = 100;
    // No keep-alive tick wakes the I/O thread meanwhile.
    LinkTiming timing;
    timing.keepAliveIntervalMs = 10 * kLongMs;
    OwnedLink link(kLongMs, 1, timing);
    ASSERT_TRUE(link.opened);
    auto& h = link.h;
    const Bytes a = Request(1, 0x13);
    Clock::time_point returned{};
    h.sink->SetOnFrame([&](const Bytes&) {
        h.Base().SetTimeout(kShortMs);
        returned = Clock::now();
    });
    h.Send(a, true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    h.Answer(Answer(1, 0x13, {'T', 'I', 'R', 'O'}));
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 2; }, std::chrono::milliseconds(kLongMs / 2)))
        << "the quiet link waited out the time-out it had before the answer";
    const auto resent = h.port->Writes()[1];
    EXPECT_EQ(resent.bytes, a);
    EXPECT_GE(resent.at - returned, std::chrono::milliseconds(kShortMs));
}

// While the owner handles an answer the I/O thread neither resends nor
// reports, however long the handler takes (a dialog waiting for the user):
// the time-out starts once the handler has returned.
TEST(OwnerThread, NothingRunsOutWhileTheOwnerHandlesAnAnswer)
{
    constexpr auto kTimeout = 100ms;
    OwnedLink link(int(kTimeout.count()), 2);
    ASSERT_TRUE(link.opened);
    auto& h = link.h;
    const Bytes a = Request(1, 0x20), b = Request(1, 0x21);
    Clock::time_point returned{};
    h.sink->SetOnFrame([&](const Bytes&) {
        h.Send(b, true);
        // Long enough for the retries and the report of a link that did
        // not hold back.
        const auto start = Clock::now();
        WaitUntil([&] { return Clock::now() > start + 10 * kTimeout; });
        returned = Clock::now();
    });
    h.Send(a, true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    h.Answer(Answer(1, 0x20));
    EXPECT_EQ(WrittenFrames(*h.port), (std::vector<Bytes>{a, b}));
    EXPECT_TRUE(h.sink->PostedMessages().empty());

    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 3; }));
    EXPECT_EQ(h.port->Writes()[2].bytes, b);
    EXPECT_GE(h.port->Writes()[2].at - returned, kTimeout);
}

// The request after an answer read on the owner's thread gets every resend
// it is due, whatever write of the request before still held the wire when
// the answer came: the owner's thread then waits for the wire, and a resend
// ending meanwhile must count against its own request, not the next.
struct InFlightCase {
    const char* name;
    int heldWrite; // the write of the first request still under way: 0 none, 1 the first, 2 its resend
};

class WhatWasInFlight : public ::testing::TestWithParam<InFlightCase> {};

TEST_P(WhatWasInFlight, TheNextRequestGetsItsFullRetries)
{
    constexpr int kRetries = 2;
    constexpr auto kTimeout = 100ms;
    OwnedLink link(int(kTimeout.count()), kRetries);
    ASSERT_TRUE(link.opened);
    auto& h = link.h;
    const int held = GetParam().heldWrite;
    const Bytes a = Request(1, 0x20), b = Request(1, 0x21);
    // A write port the test holds: the I/O thread's write number `held`
    // stays under way until the test lets it end.
    std::atomic<int> writes{0};
    std::atomic<bool> stuck{false}, release{false};
    h.port->SetOnWrite([&](const Bytes&) {
        if (++writes != held)
            return;
        stuck = true;
        release.wait(false);
    });
    h.Send(a, true);
    h.Send(b, true);
    ASSERT_TRUE(WaitUntil([&] { return held > 0 ? stuck.load() : h.port->Count() == 1; }));

    // The answer is read while that write holds the wire: the owner's thread
    // places the next request and waits for the wire, then the write ends.
    std::jthread releaser;
    if (held > 0)
        releaser = std::jthread([&] {
            WaitUntil([&] { return h.WireRequestCode() == b[5]; });
            // A moment for the owner's thread to go from placing the request
            // to waiting for the wire. Nothing outside shows that it waits;
            // should the moment be too short, the write ends first and this
            // is the case with nothing in flight: the test may then miss the
            // fault, but never fails a sound link.
            std::this_thread::sleep_for(50ms);
            release = true;
            release.notify_all();
        });
    h.Answer(Answer(1, 0x20));
    releaser = {};
    ASSERT_EQ(h.sink->FrameCount(), 1u);

    ASSERT_TRUE(WaitUntil([&] { return !h.sink->PostedMessages().empty(); }));
    const auto frames = WrittenFrames(*h.port);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), b), 1 + kRetries)
        << "the next request is written once and resent retry-limit times before the report";
    const auto posted = h.sink->PostedMessages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, tiro::link::WM_LINK_EVENT);
    EXPECT_EQ(posted[0].wParam, uintptr_t(tiro::link::kCauseNoAnswer));
    h.port->SetOnWrite(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Links, WhatWasInFlight,
                         ::testing::Values(InFlightCase{"nothing", 0}, InFlightCase{"its_first_write", 1},
                                           InFlightCase{"its_resend", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OwnerThread, LinkClosedAndDestroyedFromInsideTheHandler)
{
    OwnedLink link(60000);
    ASSERT_TRUE(link.opened);
    auto& h = link.h;
    h.sink->SetOnFrame([&](const Bytes&) {
        h.Base().Close();
        h.Destroy();
    });
    h.Send(Request(1, 0x10), true);
    h.Send(Request(1, 0x13), true);
    ASSERT_TRUE(WaitUntil([&] { return h.port->Count() == 1; }));
    h.Answer(Cat({Answer(1, 0x10), Answer(1, 0x13)}));
    EXPECT_EQ(h.sink->FrameCount(), 1u) << "the second answer of the read was handed over after close";
    EXPECT_EQ(h.port->Count(), 1u) << "the queued request went out after close";
    EXPECT_TRUE(h.sink->PostedMessages().empty());
    // The I/O thread ends and lets go of the link's state.
    EXPECT_TRUE(WaitUntil([&] { return h.port.use_count() == 1; }));
    h.sink->SetOnFrame(nullptr);
}

} // namespace

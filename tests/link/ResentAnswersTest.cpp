// A request the link resends after its time-out is answered once for every
// copy that reached the unit, and all those answers come before the answer
// to the request written next. Each case resends a first request, lets a
// late unit answer the copies that reached it, and checks that the owner
// gets each answer once, paired with its own request, and that the link
// writes nothing but the next request until that one is answered: a link
// that took a second answer for the next request's would think itself idle
// and let its keep-alive in.

#include "tests/link/LinkHarness.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>
#include <stop_token>
#include <tuple>
#include <vector>

using namespace linktest;

namespace {

// The unit's side: answers go out at their due time, in order, from a
// thread of their own, as a unit that answers late does.
class LateUnit {
public:
    explicit LateUnit(std::function<void(const Bytes&)> send)
        : FSend(std::move(send)), FThread([this](std::stop_token stop) { Run(stop); })
    {
    }
    ~LateUnit()
    {
        FThread.request_stop();
        FThread.join();
    }

    void AnswerAt(Clock::time_point due, Bytes bytes)
    {
        {
            std::lock_guard g(FLock);
            FDue.push_back({due, std::move(bytes)});
        }
        FWake.notify_all();
    }

private:
    struct Due {
        Clock::time_point at;
        Bytes bytes;
    };

    void Run(std::stop_token stop)
    {
        std::unique_lock lk(FLock);
        while (!stop.stop_requested()) {
            if (FDue.empty()) {
                FWake.wait(lk, stop, [&] { return !FDue.empty(); });
                continue;
            }
            const Due next = FDue.front();
            if (Clock::now() < next.at) {
                FWake.wait_until(lk, stop, next.at, [] { return false; });
                continue;
            }
            FDue.erase(FDue.begin());
            lk.unlock();
            FSend(next.bytes);
            lk.lock();
        }
    }

    std::function<void(const Bytes&)> FSend;
    std::mutex FLock;
    std::condition_variable_any FWake;
    std::vector<Due> FDue;
    std::jthread FThread;
};

// A hand-over beyond the two each case expects would come within two more
// time-outs: waits that long for one, then lets go of the port's and the
// sink's hooks, so that what was handed over can be read.
template <class Handed>
void WaitOutAHandOverTooMany(LinkHarness<DirectSink>& h, std::mutex& lock, const std::vector<Handed>& handed,
                             std::chrono::milliseconds twoTimeouts)
{
    WaitUntil([&] {
        std::lock_guard g(lock);
        return handed.size() > 2;
    }, twoTimeouts);
    h.port->SetOnWrite(nullptr);
    h.sink->SetOnFrame(nullptr);
}

struct Exchange {
    Bytes request;
    Bytes answer;
};

struct ResentCase {
    const char* name;
    Exchange first;
    int resends;
    // For each copy of the first request: whether it reached the unit.
    std::vector<bool> reached;
    Exchange next;
};

void PrintTo(const ResentCase& c, std::ostream* os) { *os << c.name; }

Bytes Block(uint8_t block)
{
    Bytes b(51, 0x5A);
    b[0] = block;
    return b;
}

Bytes Download(uint8_t block)
{
    Bytes b(52, 0x33);
    b[0] = block;
    b[1] = 2;
    return b;
}

const Bytes kAck = Answer(1, 0x01);

const ResentCase kCases[] = {
    {"acknowledged_twice", {Request(1, 0x23), kAck}, 1, {true, true}, {Request(1, 0x1A, Bytes(21, 1)), kAck}},
    // A keep-alive resent twice: its further answers must not pass for the
    // factory reset's confirmation.
    {"keep_alive_answered_three_times", {Request(1, 0x12), kAck}, 2, {true, true, true}, {Request(1, 0x23), kAck}},
    {"read_answered_with_its_own_code_twice", {Request(1, 0x22), Answer(1, 0x22, Bytes(12, 0xFF))}, 1,
     {true, true}, {Request(1, 0x14), Answer(1, 0x14, {3})}},
    {"block_read_answered_three_times", {Request(1, 0x27, {5}), Answer(1, 0x24, Block(5))}, 2, {true, true, true},
     {Request(1, 0x27, {6}), Answer(1, 0x24, Block(6))}},
    {"download_block_answered_twice", {Request(1, 0x25, Download(7)), Answer(1, 0x25, {7})}, 1, {true, true},
     {Request(1, 0x25, Download(8)), Answer(1, 0x25, {8})}},
    // Only the resend reached the unit: the next answer names another block.
    {"first_copy_lost_block_read", {Request(1, 0x27, {5}), Answer(1, 0x24, Block(5))}, 1, {false, true},
     {Request(1, 0x27, {6}), Answer(1, 0x24, Block(6))}},
    // Only the resend reached the unit, and the next request is acknowledged
    // too: the link may take its answer for the lost copy's and resend it,
    // which costs a time-out and pairs nothing wrongly.
    {"first_copy_lost_acknowledged", {Request(1, 0x34, {1, 0x18, 1}), kAck}, 1, {false, true},
     {Request(1, 0x35, {1, 1}), kAck}},
    {"middle_copy_lost_then_a_read", {Request(1, 0x20, {3}), kAck}, 2, {true, false, true},
     {Request(1, 0x13), Answer(1, 0x13, {'T', 'I', 'R', 'O'})}},
};

using Param = std::tuple<ResentCase, LinkKind>;

class ResentRequest : public ::testing::TestWithParam<Param> {};

TEST_P(ResentRequest, EachAnswerGoesWithItsOwnRequestAndNothingSlipsIn)
{
    // Named, not bound: a lambda below reads the case.
    const auto& c = std::get<0>(GetParam());
    const auto& kind = std::get<1>(GetParam());
    constexpr int kTimeoutMs = 300;
    const auto T = std::chrono::milliseconds(kTimeoutMs);
    LinkTiming timing;
    // A link that thinks itself idle writes its keep-alive almost at once.
    timing.keepAliveIntervalMs = kTimeoutMs / 6;
    timing.keepAliveAnswerTimeoutMs = kTimeoutMs;
    timing.serialKeepAliveAnswerTimeoutMs = kTimeoutMs;
    LinkHarness<DirectSink> h(kind, timing);

    struct Handed {
        Bytes frame;
        std::optional<uint8_t> request; // the code of the request it was taken to answer
        std::vector<Bytes> written;     // what the link had written by then
    };
    std::mutex lock;
    std::vector<Handed> handed;
    int firstCopies = 0;
    int nextAnswers = 0;
    bool heldBeforeEachNextAnswer = true;
    const uint8_t nextCode = c.next.request[5];

    LateUnit unit([&](const Bytes& bytes) {
        if (bytes == c.next.answer) {
            // Until its answer comes the next request is on the wire.
            const bool held = h.IsBusy() && h.Holds({nextCode});
            std::lock_guard g(lock);
            heldBeforeEachNextAnswer = heldBeforeEachNextAnswer && held;
            ++nextAnswers;
        }
        h.Answer(bytes);
    });
    h.port->SetOnWrite([&](const Bytes& w) {
        std::lock_guard g(lock);
        if (w == c.first.request && firstCopies <= c.resends && ++firstCopies == 1 + c.resends) {
            // Late: the unit answers the copies that reached it once the
            // link has resent them all.
            Bytes answers;
            for (bool reached : c.reached)
                if (reached)
                    answers = Cat({answers, c.first.answer});
            unit.AnswerAt(Clock::now(), answers);
        } else if (w == c.next.request) {
            unit.AnswerAt(Clock::now() + T / 2, c.next.answer);
        }
        // The keep-alive goes unanswered: it must not be written at all.
    });
    h.sink->SetOnFrame([&](const Bytes& frame) {
        Handed entry{frame, h.WireRequestCode(), WrittenFrames(*h.port)};
        std::lock_guard g(lock);
        handed.push_back(std::move(entry));
    });
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(kTimeoutMs);
    h.Base().SetRetries(c.resends);
    h.SetPollSuspended(false);
    h.Send(c.first.request, true);
    h.Send(c.next.request, true);

    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard g(lock);
        return nextAnswers > 0 && !h.IsBusy();
    }));
    WaitOutAHandOverTooMany(h, lock, handed, 2 * T);

    std::lock_guard g(lock);
    EXPECT_TRUE(heldBeforeEachNextAnswer) << "the link was idle with the next request unanswered";
    ASSERT_EQ(handed.size(), 2u) << "each request's answer is handed over once";
    EXPECT_EQ(handed[0].frame, c.first.answer);
    EXPECT_EQ(handed[0].request, c.first.request[5]);
    EXPECT_EQ(handed[1].frame, c.next.answer);
    EXPECT_EQ(handed[1].request, nextCode);
    // Up to the next request's answer: the first request's copies, then the
    // next request's, and nothing else.
    const auto& written = handed[1].written;
    ASSERT_GE(written.size(), size_t(1 + c.resends + 1));
    for (size_t k = 0; k < written.size(); ++k) {
        EXPECT_EQ(written[k], k < size_t(1 + c.resends) ? c.first.request : c.next.request) << "write " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ResentRequest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(LinkKind::Usb, LinkKind::Comm)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    KindName(std::get<1>(info.param));
                         });

} // namespace

namespace {

// A slow unit still answering the last command of a link closed a moment
// ago (a lock code's acknowledge, say) over the same device: that answer
// comes on the next link ahead of the answer to its connect, which the link
// resent meanwhile. Neither it nor the resent connect's further answer may
// pass for an answer of the new link: the owner gets the connect's answer
// and the next request's, each with its own request on the wire.
class AnswerOfTheLinkBefore : public ::testing::TestWithParam<LinkKind> {};

TEST_P(AnswerOfTheLinkBefore, IsNoAnswerToTheConnect)
{
    constexpr int kTimeoutMs = 300;
    const auto T = std::chrono::milliseconds(kTimeoutMs);
    LinkHarness<DirectSink> h(GetParam(), LinkTiming{});
    const Bytes connect = Request(1, 0x10);
    const Bytes connected = Answer(1, 0x10);
    const Bytes version = Request(1, 0x13);
    const Bytes versionAnswer = Answer(1, 0x13, {'T', 'I', 'R', 'O'});

    struct Handed {
        Bytes frame;
        std::optional<uint8_t> request;
    };
    std::mutex lock;
    std::vector<Handed> handed;
    int connects = 0;
    LateUnit unit([&](const Bytes& bytes) { h.Answer(bytes); });
    h.port->SetOnWrite([&](const Bytes& w) {
        std::lock_guard g(lock);
        if (w == connect && ++connects == 1) {
            // The link before's acknowledge, then, once the connect has been
            // resent, the answers to both copies.
            unit.AnswerAt(Clock::now(), kAck);
        } else if (w == connect && connects == 2) {
            unit.AnswerAt(Clock::now() + T / 4, Cat({connected, connected}));
        } else if (w == version) {
            unit.AnswerAt(Clock::now() + T / 4, versionAnswer);
        }
    });
    h.sink->SetOnFrame([&](const Bytes& frame) {
        Handed entry{frame, h.WireRequestCode()};
        std::lock_guard g(lock);
        handed.push_back(std::move(entry));
    });
    ASSERT_TRUE(h.Open());
    h.Base().SetTimeout(kTimeoutMs);
    h.Base().SetRetries(2);
    h.Base().ExpectOpeningAnswer(0x10);
    h.Send(connect, true);
    h.Send(version, true);

    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard g(lock);
        return !handed.empty() && handed.back().frame == versionAnswer;
    })) << "the version request was never answered to the owner";
    WaitOutAHandOverTooMany(h, lock, handed, 2 * T);

    std::lock_guard g(lock);
    ASSERT_EQ(handed.size(), 2u) << "handed over: the acknowledge or a copy's answer too";
    EXPECT_EQ(handed[0].frame, connected);
    EXPECT_EQ(handed[0].request, 0x10);
    EXPECT_EQ(handed[1].frame, versionAnswer);
    EXPECT_EQ(handed[1].request, 0x13);
}

INSTANTIATE_TEST_SUITE_P(Links, AnswerOfTheLinkBefore, ::testing::Values(LinkKind::Usb, LinkKind::Comm),
                         [](const auto& info) { return std::string(KindName(info.param)); });

} // namespace

/*
 * Drives SendQueue directly, with no link, port or thread, and checks which frames wait while a
 * request is on the wire. The first Send on an idle queue goes out at once and makes it busy;
 * later ones wait, and Next stands for the arrival of an answer. A waiting frame gives way to a
 * new one only when both are unforced, it was the last handed in, and both set the same thing,
 * that is, they share the code and the leading target bytes. The table runs whole sequences
 * through this rule, the single tests cover Next and Drop, and the last one pins the target length
 * of each code.
 */
#include "link/SendQueue.h"

#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

using namespace tiro::link;
using linktest::Bytes;
using linktest::Request;

namespace {

// The channel is the one target byte of code 0x34, and the value follows low byte first: Gain(1,
// 0x0102) carries {1, 0x02, 0x01}. Two gains of one channel therefore fold whatever their values.
Bytes Gain(uint8_t channel, uint16_t code) { return Request(1, 0x34, {channel, uint8_t(code), uint8_t(code >> 8)}); }

struct Step {
    Bytes frame;
    // A forced frame neither replaces a waiting one nor is replaced later.
    bool force;
};

struct QueueCase {
    const char* name;
    std::vector<Step> steps; // the first is written at once (idle link)
    // Oldest first, without the first step's frame, which is already on the wire.
    std::vector<Bytes> queued;
};

class QueueTable : public ::testing::TestWithParam<QueueCase> {};

TEST_P(QueueTable, LeavesTheseFramesWaiting)
{
    const auto& c = GetParam();
    SendQueue q;
    for (const auto& s : c.steps)
        q.Send(s.frame, s.force);
    // Outcomes are not looked at here; only the content and order of what still waits count.
    EXPECT_EQ(std::vector<Bytes>(q.Frames().begin(), q.Frames().end()), c.queued);
}

const Bytes kConnect = Request(1, 0x10);
const Bytes kName1 = Request(1, 0x3D, {0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'});
const Bytes kName2 = Request(1, 0x3D, {0, 'X', 'B', 'C', 'D', 'E', 'F', 'G', 'H'});
const Bytes kPoll = Request(1, 0x12);
// Code 0x33 has two target bytes: {3, 0} here and in the next frame, which differs only in its
// value and folds, but {3, 1} in the third, which must wait beside them.
const Bytes kPeqBand0 = Request(1, 0x33, {3, 0, 0x78, 0, 0xFF, 0, 0x19, 0, 0});
const Bytes kPeqBand0b = Request(1, 0x33, {3, 0, 0x70, 0, 0xFF, 0, 0x19, 0, 0});
const Bytes kPeqBand1 = Request(1, 0x33, {3, 1, 0x78, 0, 0xFF, 0, 0x19, 0, 0});
const Bytes kMixSrc2 = Request(1, 0x65, {18, 2, 0x10, 0x00});
const Bytes kMixSrc3 = Request(1, 0x65, {18, 3, 0x10, 0x00});
const Bytes kMixSrc3b = Request(1, 0x65, {18, 3, 0x20, 0x00});
// These differ in their very first payload byte and still fold, because code 0x62 has no target
// bytes.
const Bytes kEcho1 = Request(1, 0x62, {1, 0, 2, 0, 3, 0, 4, 0});
const Bytes kEcho2 = Request(1, 0x62, {9, 0, 2, 0, 3, 0, 4, 0});
const Bytes kSubIn = Request(1, 0x5B, {0, 50, 0, 0xFF, 0});
const Bytes kSubOut = Request(1, 0x5B, {1, 50, 0, 0xFF, 0});
// Same code and same tail as the next frame; only the first byte, 16 against 17, keeps the two
// apart.
const Bytes kAutoMix = Request(1, 0x64, {16, 1, 0, 2, 0, 3, 0, 0xFF, 0, 1, 0});
const Bytes kCamera = Request(1, 0x64, {17, 1, 0, 2, 0, 3, 0, 0xFF, 0, 1, 0});

// Apart from the first case, a connect takes the wire, so every later step has to wait. In
// only_the_last_handed_in_is_replaceable, Gain(1, 2) matches the waiting Gain(1, 1), but Gain(5,
// 1) was handed in between, so all three stay in order.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueTable,
    ::testing::Values(
        // A quick run of one control: first written, then only the latest waits.
        QueueCase{"run_of_one_control", {{Gain(1, 1), false}, {Gain(1, 2), false}, {Gain(1, 3), false}}, {Gain(1, 3)}},
        QueueCase{"forced_between", {{kConnect, true}, {Gain(1, 1), false}, {kName1, true}, {kName2, false}},
                  {Gain(1, 1), kName1, kName2}},
        QueueCase{"forced_never_replaced", {{kConnect, true}, {kPoll, true}, {kPoll, false}}, {kPoll, kPoll}},
        QueueCase{"forced_never_replaces", {{kConnect, true}, {kPoll, false}, {kPoll, true}}, {kPoll, kPoll}},
        // The earlier change for another channel must still reach the unit.
        QueueCase{"same_code_other_channel", {{kConnect, true}, {Gain(1, 1), false}, {Gain(5, 1), false}},
                  {Gain(1, 1), Gain(5, 1)}},
        QueueCase{"only_the_last_handed_in_is_replaceable",
                  {{kConnect, true}, {Gain(1, 1), false}, {Gain(5, 1), false}, {Gain(1, 2), false}},
                  {Gain(1, 1), Gain(5, 1), Gain(1, 2)}},
        QueueCase{"other_band", {{kConnect, true}, {kPeqBand0, false}, {kPeqBand1, false}}, {kPeqBand0, kPeqBand1}},
        QueueCase{"same_band", {{kConnect, true}, {kPeqBand0, false}, {kPeqBand0b, false}}, {kPeqBand0b}},
        QueueCase{"other_crosspoint_source", {{kConnect, true}, {kMixSrc2, false}, {kMixSrc3, false}},
                  {kMixSrc2, kMixSrc3}},
        QueueCase{"same_crosspoint", {{kConnect, true}, {kMixSrc3, false}, {kMixSrc3b, false}}, {kMixSrc3b}},
        QueueCase{"other_sub_control_group", {{kConnect, true}, {kSubIn, false}, {kSubOut, false}}, {kSubIn, kSubOut}},
        QueueCase{"other_gate_selector", {{kConnect, true}, {kAutoMix, false}, {kCamera, false}}, {kAutoMix, kCamera}},
        // Commands without a target fold by their code alone.
        QueueCase{"no_target_folds", {{kConnect, true}, {kEcho1, false}, {kEcho2, false}}, {kEcho2}},
        QueueCase{"other_code", {{kConnect, true}, {Gain(1, 1), false}, {kPoll, false}}, {Gain(1, 1), kPoll}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendQueue, IdleLinkWritesAtOnceAndAnswersDrainTheQueue)
{
    SendQueue q;
    EXPECT_EQ(q.Send(Gain(1, 1), false), SendQueue::Outcome::WriteNow);
    EXPECT_TRUE(q.Busy());
    EXPECT_EQ(q.Send(Gain(1, 2), false), SendQueue::Outcome::Queued);
    EXPECT_EQ(q.Send(Gain(1, 3), false), SendQueue::Outcome::Replaced);
    EXPECT_EQ(q.Next(), Gain(1, 3));
    EXPECT_TRUE(q.Busy());
    // It takes this call on an empty queue to make the link idle; handing out the last frame
    // leaves it busy, as that frame still awaits its answer.
    EXPECT_EQ(q.Next(), std::nullopt);
    EXPECT_FALSE(q.Busy());
}

TEST(SendQueue, FrameAlreadyTakenForTheWireIsNotMergedInto)
{
    SendQueue q;
    q.Send(kConnect, true);
    q.Send(Gain(1, 1), false);
    ASSERT_EQ(q.Next(), Gain(1, 1)); // written after the connect answer
    // Gain(1, 1) was the last handed in and has the same target, but it has left the queue:
    // merging into it would lose the new value.
    EXPECT_EQ(q.Send(Gain(1, 2), false), SendQueue::Outcome::Queued);
    EXPECT_EQ(q.Size(), 1u);
}

// Dropping the level requests that wait: the others keep their order, and
// the frame left at the back, not handed in last, is not taken over by the
// next replaceable frame of its kind.
TEST(SendQueue, DroppedFramesLeaveTheOthersInOrder)
{
    const Bytes levels{0x42, 0x43};
    const Bytes in = Request(1, 0x42), out = Request(1, 0x43);
    SendQueue q;
    q.Send(kConnect, true);
    q.Send(out, false);
    q.Send(Gain(1, 1), false);
    // Waiting now are 0x43, Gain(1, 1) and 0x42, so the drop has to take frames from both ends
    // around the one that stays.
    q.Send(in, false);
    EXPECT_TRUE(q.Holds(levels));
    q.Drop(levels);
    EXPECT_FALSE(q.Holds(levels));
    EXPECT_EQ(std::vector<Bytes>(q.Frames().begin(), q.Frames().end()), (std::vector<Bytes>{Gain(1, 1)}));
    EXPECT_EQ(q.Send(Gain(1, 2), false), SendQueue::Outcome::Queued);
    EXPECT_EQ(std::vector<Bytes>(q.Frames().begin(), q.Frames().end()), (std::vector<Bytes>{Gain(1, 1), Gain(1, 2)}));
    // Drop touches only waiting frames; the connect is still unanswered.
    EXPECT_TRUE(q.Busy());
}

struct TargetCase {
    uint8_t code;
    // How many payload bytes after the code must match for one request to replace another.
    size_t targetBytes;
};

TEST(SendQueue, TargetBytesPerCode)
{
    const TargetCase cases[] = {
        {0x30, 1}, {0x31, 1}, {0x32, 1}, {0x33, 2}, {0x34, 1}, {0x35, 1}, {0x36, 1}, {0x38, 1},
        {0x3A, 1}, {0x3B, 1}, {0x3C, 1}, {0x3D, 1}, {0x3E, 1}, {0x55, 1}, {0x56, 1}, {0x5A, 0},
        {0x5B, 1}, {0x60, 0}, {0x61, 1}, {0x62, 0}, {0x63, 0}, {0x64, 1}, {0x65, 2}, {0x12, 0},
        {0x22, 0}, {0x42, 0}, {0x43, 0},
    };
    // A payload size of 20 differs from every expected value, so a listed code treated as unknown
    // would show up as 20.
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceTargetSize(c.code, 20), c.targetBytes) << std::hex << int(c.code);
    // Unknown codes: only an identical request may replace.
    EXPECT_EQ(ReplaceTargetSize(0x77, 5), 5u);
    // The first byte matches, but for an unknown code the whole payload is the target, so 2
    // against 3 keeps them apart.
    EXPECT_FALSE(SetsSameThing(Request(1, 0x77, {1, 2}), Request(1, 0x77, {1, 3})));
    EXPECT_TRUE(SetsSameThing(Request(1, 0x77, {1, 2}), Request(1, 0x77, {1, 2})));
}

} // namespace

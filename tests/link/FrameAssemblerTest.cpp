#include "link/FrameAssembler.h"

#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

using namespace tiro::link;
using linktest::Answer;
using linktest::Bytes;
using linktest::Cat;

namespace {

// Feeds the hand-overs one after the other into one assembler.
std::vector<Bytes> Assemble(const std::vector<Bytes>& handOvers)
{
    FrameAssembler a;
    std::vector<Bytes> frames;
    for (const auto& chunk : handOvers)
        for (uint8_t b : chunk)
            if (a.Push(b))
                frames.push_back(a.Frame());
    return frames;
}

struct StreamCase {
    const char* name;
    std::vector<Bytes> handOvers;
    std::vector<Bytes> expected;
};

const Bytes kAck = Answer(1, 0x01);                      // 9 bytes, LEN 1
const Bytes kLevels = Answer(3, 0x42, Bytes(16, 0x10));  // payload full of 10s
const Bytes kGain = Answer(1, 0x34, {0x12, 0x18, 0x01});
// A frame that would need more room than the assembler has.
const Bytes kTooLong = [] {
    Bytes f = Answer(1, 0x24, Bytes(200, 0x55));
    return f;
}();

class AssemblerStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(AssemblerStream, FindsExactlyTheFrames)
{
    const auto& c = GetParam();
    EXPECT_EQ(Assemble(c.handOvers), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, AssemblerStream,
    ::testing::Values(
        StreamCase{"garbage_before", {Cat({{0x00, 0xFF, 0x02, 0x03}, kAck})}, {kAck}},
        // 00 dropped; the 10 stays; 05 and the second 10 are skipped until 02.
        StreamCase{"false_start", {Cat({{0x00, 0x10, 0x05, 0x10}, Bytes(kAck.begin() + 1, kAck.end())})}, {kAck}},
        StreamCase{"split_over_handovers",
                   {Bytes(kGain.begin(), kGain.begin() + 3), Bytes(kGain.begin() + 3, kGain.begin() + 7),
                    Bytes(kGain.begin() + 7, kGain.end())},
                   {kGain}},
        StreamCase{"two_in_one_handover", {Cat({kAck, kGain})}, {kAck, kGain}},
        StreamCase{"start_bytes_inside_payload", {Cat({kLevels, kAck})}, {kLevels, kAck}},
        // LEN 0 can never complete: the start is given up and the next frame found.
        StreamCase{"len_zero", {Cat({{0x10, 0x02, 0x01, 0x00, 0x00, 0x01, 0x10, 0x03, 0x00, 0x00}, kAck})}, {kAck}},
        StreamCase{"len_zero_then_frame_right_behind", {Cat({{0x10, 0x02, 0x01, 0x00, 0x00}, kGain})}, {kGain}},
        // The bytes after a bad header are searched too: a stray 10 02 right
        // before an answer of unit 200 reads that unit ID as an oversized LEN,
        // and the real start sits among the header bytes already taken.
        StreamCase{"bad_header_hides_start", {Cat({{0x10, 0x02}, Answer(200, 0x01)})}, {Answer(200, 0x01)}},
        StreamCase{"oversized_len", {Cat({kTooLong, kAck})}, {kAck}},
        StreamCase{"oversized_len_split", {Bytes(kTooLong.begin(), kTooLong.begin() + 5),
                                           Bytes(kTooLong.begin() + 5, kTooLong.end()), kGain},
                   {kGain}},
        StreamCase{"truncated_then_next", {Cat({Bytes(kGain.begin(), kGain.begin() + 6)}), kAck},
                   // The cut frame swallows the start of the next one; the
                   // assembler neither overruns nor hangs and picks up later frames.
                   {Cat({Bytes(kGain.begin(), kGain.begin() + 6), Bytes(kAck.begin(), kAck.begin() + 6)})}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameAssembler, StaysBoundedOnEndlessNoise)
{
    FrameAssembler a;
    size_t longest = 0;
    // Repeated LEN-0 and oversized headers and stray bytes, a long while.
    const Bytes noise{0x10, 0x02, 0x07, 0x01, 0x00, 0x10, 0x02, 0x01, 0x01, 0xF0, 0x33, 0x10};
    for (int i = 0; i < 10000; ++i)
        for (uint8_t b : noise) {
            EXPECT_FALSE(a.Push(b));
            longest = std::max(longest, a.Pending());
        }
    EXPECT_LE(longest, FrameAssembler::kCapacity);
    EXPECT_GT(a.Resyncs(), 0u);
    // And it still finds a frame afterwards once the noise stops.
    a.Reset();
    std::vector<Bytes> frames;
    for (uint8_t b : kAck)
        if (a.Push(b))
            frames.push_back(a.Frame());
    EXPECT_EQ(frames, std::vector<Bytes>{kAck});
}

} // namespace

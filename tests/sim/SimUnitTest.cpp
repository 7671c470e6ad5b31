// The simulated unit's protocol core, without a transport.

#include <gtest/gtest.h>

#include <numeric>

#include "tests/sim/SimUnit.h"

using namespace tiro::sim;

namespace {

// A frame the unit answers, parsed; fails the test when there is no answer.
ParsedFrame Ask(SimUnit& unit, uint8_t code, Bytes payload = {}, uint8_t unitId = 1)
{
    // Passes the frame straight to HandleFrame, so the chunk's delay is not waited for. The checks
    // are EXPECTs: without an answer the test goes on with an empty ParsedFrame, and the caller's
    // own comparisons then fail with their case labels.
    const auto plan = unit.HandleFrame(BuildRequestFrame(unitId, code, payload));
    EXPECT_EQ(plan.chunks.size(), 1u) << "request 0x" << std::hex << int(code);
    if (plan.chunks.empty())
        return {};
    auto parsed = ParseFrame(plan.chunks[0].bytes);
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(ParsedFrame{});
}

Image PatternImage(uint8_t seed)
{
    Image im;
    // Since 7 is odd, any 256 consecutive bytes are all different, so data shifted by a few bytes
    // is noticed. Two different seeds give images that differ in every byte. With seed 3 the bytes
    // run 3, 10, 17 and so on, and byte 37 wraps from 262 to 6.
    for (size_t i = 0; i < im.size(); ++i)
        im[i] = static_cast<uint8_t>(i * 7 + seed);
    return im;
}

Bytes Slice(const Image& im, size_t at, size_t n)
{
    // The caller must keep at + n within the image; nothing is clipped here.
    return Bytes(im.begin() + static_cast<std::ptrdiff_t>(at), im.begin() + static_cast<std::ptrdiff_t>(at + n));
}

} // namespace

TEST(SimUnit, AnswersEachRequestWithItsOwnFrame)
{
    SimUnitConfig cfg;
    cfg.unitId = 9;
    cfg.identity = "TIRO47 V010 test";
    cfg.currentPreset = 4;
    cfg.ip = {10, 1, 2, 3};
    SimUnit unit(cfg);

    // All rows run in order against one unit, so a row that changes state affects those after it.
    // The 0x22 row expects twelve zero flags and therefore stands before the 0x25 row, which sends
    // preset data. The 0x2D row offers a code other than the default one, hence the 0 in its
    // second answer byte.
    struct Case {
        uint8_t code;
        Bytes payload;
        uint8_t answerCode;
        Bytes answerPayload;
    };
    const std::string id = "TIRO47 V010 test";
    const Case cases[] = {
        {0x10, {}, 0x10, {}},
        {0x13, {}, 0x13, Bytes(id.begin(), id.end())},
        {0x14, {}, 0x14, {4}},
        {0x2C, {}, 0x2C, {0, '0', '9', '5', '8', 0}},
        {0x22, {}, 0x22, Bytes(12, 0)},
        {0xB0, {}, 0xB0, {10, 1, 2, 3}},
        {0x2D, {0, '1', '1', '1', '1'}, 0x2D, {0, 0}},
        {0x25, {7, 2, 1, 2, 3}, 0x25, {7}},
        // Requests whose answer the editor does not act on are acknowledged.
        {0x11, {}, 0x01, {}},
        {0x12, {}, 0x01, {}},
        {0x04, {}, 0x01, {}},
        {0x68, {1}, 0x01, {}},
        {0x3C, {3, 1}, 0x01, {}},
        {0x99, {}, 0x01, {}},
        {0x34, {}, 0x01, {}},  // a setter too short to apply is still answered
    };
    for (const auto& c : cases) {
        const auto a = Ask(unit, c.code, c.payload);
        // Ask addresses unit 1, so the 9 can only come from the unit's own configuration.
        EXPECT_EQ(a.byte2, 9) << std::hex << int(c.code);
        EXPECT_EQ(a.code, c.answerCode) << std::hex << int(c.code);
        EXPECT_EQ(a.payload, c.answerPayload) << std::hex << int(c.code);
        EXPECT_TRUE(a.checkOk && a.endOk);
    }
}

TEST(SimUnit, AnswersARequestForAnotherUnitWithItsOwnId)
{
    // Over USB the editor adopts the answering unit's ID; the unit must not
    // stay silent for a request addressed to ID 1.
    SimUnitConfig cfg;
    cfg.unitId = 7;
    SimUnit unit(cfg);
    EXPECT_EQ(Ask(unit, 0x10, {}, 1).byte2, 7);
}

TEST(SimUnit, RecordsEveryRequestWithItsArrivalTimeAndAnswersResendsAgain)
{
    SimUnit unit;
    const auto before = std::chrono::steady_clock::now();
    // The same bytes are sent twice, as a client does after a timeout. Nothing changes the image
    // in between, so both answers must be identical, and the resend must appear as a second record
    // of its own.
    const auto frame = BuildRequestFrame(1, 0x27, Bytes{3});
    const auto first = unit.HandleFrame(frame);
    const auto again = unit.HandleFrame(frame);
    ASSERT_EQ(again.chunks.size(), 1u);
    EXPECT_EQ(first.chunks[0].bytes, again.chunks[0].bytes);

    const auto reqs = unit.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].code, 0x27);
    EXPECT_EQ(reqs[0].payload, Bytes{3});
    EXPECT_EQ(reqs[0].frame, frame);
    EXPECT_TRUE(reqs[0].checkOk);
    EXPECT_GE(reqs[0].at, before);
    EXPECT_LE(reqs[0].at, reqs[1].at);
}

TEST(SimUnit, RecordsAWrongCheckByteButStillAnswers)
{
    SimUnit unit;
    auto frame = BuildRequestFrame(1, 0x12);
    // The check byte is the last of the frame. XOR with a nonzero value changes it whatever it
    // was, so the frame is certain to be wrong in that byte and nowhere else.
    frame.back() ^= 0x5A;
    EXPECT_EQ(unit.HandleFrame(frame).chunks.size(), 1u);
    EXPECT_FALSE(unit.Requests().at(0).checkOk);
}

TEST(SimUnit, FullReadReturnsTheImageItWasGiven)
{
    SimUnit unit;
    const Image given = PatternImage(3);
    unit.SetCurrentImage(given);
    Image got{};
    // Each answer is the block number followed by up to 50 image bytes. The 2208 bytes make 44
    // full blocks and a last one of 8, hence payloads of 51 and then 9 bytes. The request is 0x27,
    // but the blocks come back under code 0x24.
    for (uint8_t n = 0; n <= kLastBlock; ++n) {
        const auto a = Ask(unit, 0x27, {n});
        ASSERT_EQ(a.code, 0x24);
        ASSERT_EQ(a.payload.at(0), n);
        ASSERT_EQ(a.payload.size(), n < kLastBlock ? 51u : 9u);
        std::copy(a.payload.begin() + 1, a.payload.end(), got.begin() + n * 50);
    }
    EXPECT_EQ(got, given);
    // A block past the stream is answered with its number only.
    EXPECT_EQ(Ask(unit, 0x27, {45}).payload, Bytes{45});
}

TEST(SimUnit, SettersWriteTheImage)
{
    struct Case {
        const char* what;
        uint8_t code;
        Bytes payload;
        size_t offset;
        Bytes expect;
    };
    // Offsets are written as record start, plus record index times size, plus field. Inputs 0 to 7
    // start at 16 with 64 bytes each, Dante inputs 8 to 15 at 528 with 12, AUX (16) at 624, EFF
    // (17) at 698, outputs 18 to 25 at 760 with 102, and Dante outputs 26 to 33 at 1576 with 70.
    // Output 25 is thus 760 + 7 * 102. Words are stored low byte first.
    const Case cases[] = {
        {"gain of output 18", 0x34, {18, 0x18, 0x01}, 760 + 94, {0x18, 0x01}},
        {"gain of Dante input 9", 0x34, {9, 5, 0}, 528 + 12 + 8, {5, 0}},
        {"gain of EFF", 0x34, {17, 7, 1}, 698 + 60, {7, 1}},
        {"mute input 3", 0x35, {3, 1}, 2136, {0x08, 0}},
        {"mute AUX", 0x35, {16, 1}, 2144, {1, 0}},
        {"polarity Dante output 27", 0x36, {27, 5}, 1576 + 70 + 66, {1, 0}},
        {"delay output 19", 0x38, {19, 0x34, 0x12}, 760 + 102 + 98, {0x34, 0x12}},
        {"high-pass input 0", 0x32, {0, 0x2C, 0x01, 4}, 16 + 50, {4, 0, 0x2C, 0x01}},
        {"low-pass output 18", 0x31, {18, 0x2C, 0x01, 9}, 760 + 52, {9, 0, 0x2C, 0x01}},
        {"band 4 of AUX", 0x33, {16, 4, 0x78, 0, 0xFF, 0, 0x19, 0, 1}, 624 + 34 + 24, {0x78, 0, 0xFF, 0, 0x19, 0}},
        {"band bypass of AUX", 0x33, {16, 4, 0x78, 0, 0xFF, 0, 0x19, 0, 1}, 2180, {0x10, 0}},
        {"route mask output 25", 0x3A, {25, 0x80, 0x80, 0x02}, 760 + 7 * 102 + 8, {0x80, 0x80, 0x02, 0}},
        {"link mask input 3", 0x3B, {3, 0x0C, 0, 0, 0}, 16 + 3 * 64 + 62, {0x0C, 0}},
        {"whole-EQ bypass output 20", 0x3C, {20, 1}, 2202, {0x04, 0}},
        {"channel name 33", 0x3D, {33, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 1576 + 7 * 70, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"gate input 7", 0x3E, {7, 1, 2, 3, 4, 5, 6, 7, 8}, 16 + 7 * 64 + 12, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"compressor AUX", 0x30, {16, 1, 0, 2, 0, 3, 0, 4, 0}, 624 + 64, {1, 0, 2, 0, 3, 0, 4, 0}},
        {"compressor Dante output 26", 0x30, {26, 9, 0, 0, 0, 0, 0, 0, 0}, 1576 + 56, {9, 0}},
        {"test signal", 0x39, {3, 30}, 2192, {3, 0, 30, 0}},
        {"line/mic input 2", 0x55, {2, 51}, 16 + 2 * 64 + 9, {51}},
        {"phantom input 2", 0x56, {2, 1}, 16 + 2 * 64 + 8, {1}},
        {"AUX option", 0x57, {6}, 624 + 10, {6}},
        {"mix slope", 0x5A, {3}, 624 + 12, {3, 0}},
        {"sub control outputs", 0x5B, {1, 50, 1, 0x0F, 0}, 2188, {50, 1, 0x0F, 0}},
        {"reverb", 0x60, {1, 0, 2, 0, 3, 0, 4, 0}, 698 + 52, {1, 0, 2, 0, 3, 0, 4, 0}},
        {"FBQ level input 1", 0x61, {1, 4}, 16 + 64 + 10, {4, 0}},
        {"echo", 0x62, {5, 0, 6, 0, 7, 0, 8, 0}, 698 + 44, {5, 0, 6, 0, 7, 0, 8, 0}},
        {"effect on", 0x63, {1, 55}, 698 + 10, {1, 0, 55, 0}},
        {"camera gate", 0x64, {17, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 624 + 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"crosspoint output 18 from EFF", 0x65, {18, 17, 0x18, 0x01}, 760 + 12 + 34, {0x18, 0x01}},
        {"working status", 0x6A, {2}, 2198, {2, 0}},
        {"preset name", 0x26, {'N', 'e', 'w', ' ', 'n', 'a', 'm', 'e', ' ', ' ', ' ', ' ', ' ', '!'}, 2, {'N', 'e', 'w', ' ', 'n', 'a', 'm', 'e', ' ', ' ', ' ', ' ', ' ', '!'}},
    };
    // A fresh unit with a zeroed image per row keeps rows independent and lets a bit show alone in
    // its word: muting input 3 gives exactly 0x08. Some values change form on the way: polarity 5
    // is stored as 1, and the high-pass row's last byte, 4, comes first in the image, widened to a
    // word.
    for (const auto& c : cases) {
        SimUnit unit;
        Image zero{};
        unit.SetCurrentImage(zero);
        EXPECT_EQ(Ask(unit, c.code, c.payload).code, 0x01) << c.what;
        EXPECT_EQ(Slice(unit.CurrentImage(), c.offset, c.expect.size()), c.expect) << c.what;
    }
}

TEST(SimUnit, SettersForChannelsWithoutTheFieldChangeNothing)
{
    // Each payload has the full length its setter takes elsewhere, so it is the channel, band or
    // source number that makes the unit ignore it, not a short request. The answer is still the
    // plain acknowledgement 0x01.
    const struct {
        uint8_t code;
        Bytes payload;
    } cases[] = {
        {0x36, {16, 1}},                    // the AUX bus has no polarity
        {0x38, {3, 1, 1}},                  // inputs have no delay
        {0x33, {9, 0, 1, 1, 1, 1, 1, 1, 1}},  // Dante inputs have no equaliser
        {0x33, {0, 5, 1, 1, 1, 1, 1, 1, 1}},  // band 5 does not exist
        {0x34, {34, 1, 1}},                 // no channel 34
        {0x65, {18, 18, 1, 1}},             // no source 18
        {0x64, {15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto& c : cases) {
        SimUnit unit;
        const Image before = unit.CurrentImage();
        EXPECT_EQ(Ask(unit, c.code, c.payload).code, 0x01);
        // Compares the whole image, so a write that lands in some other channel's record is caught
        // as well.
        EXPECT_EQ(unit.CurrentImage(), before) << std::hex << int(c.code) << " " << int(c.payload[0]);
    }
}

TEST(SimUnit, SetIdSwitchesTheIdBeforeAnswering)
{
    SimUnit unit;
    // The answer to the change itself must already carry 42. The two later values sit just outside
    // the range 1 to 250 and must leave 42 in place.
    EXPECT_EQ(Ask(unit, 0xBB, {42}).byte2, 42);
    EXPECT_EQ(unit.UnitId(), 42);
    EXPECT_EQ(Ask(unit, 0xBB, {0}).byte2, 42) << "0 is not a unit ID";
    EXPECT_EQ(Ask(unit, 0xBB, {251}).byte2, 42);
}

TEST(SimUnit, SetIpChangesTheReportedAddress)
{
    SimUnit unit;
    EXPECT_EQ(Ask(unit, 0xB8, {172, 16, 0, 9}).code, 0x01);
    // Reads the address back through the protocol, which also shows that both requests use the
    // same byte order.
    EXPECT_EQ(Ask(unit, 0xB0).payload, (Bytes{172, 16, 0, 9}));
}

TEST(SimUnit, LockAndUnlock)
{
    SimUnit unit;
    // 0x2F both sets the code and locks the unit; the last byte of the 0x2C answer is the lock
    // state. The refused attempts must come before the right one, since that one unlocks. Each
    // 0x2D answer repeats the kind it was sent and then gives 1 for success or 0 for refusal.
    EXPECT_EQ(Ask(unit, 0x2F, {'A', 'B', 'C', 'D'}).code, 0x01);
    EXPECT_EQ(Ask(unit, 0x2C).payload, (Bytes{0, 'A', 'B', 'C', 'D', 1}));
    EXPECT_EQ(Ask(unit, 0x2D, {0, 'A', 'B', 'C', 'X'}).payload, (Bytes{0, 0}));
    EXPECT_TRUE(unit.Locked());
    EXPECT_EQ(Ask(unit, 0x2D, {1, 'A', 'B', 'C', 'D'}).payload, (Bytes{1, 0})) << "only kind 0 unlocks";
    EXPECT_EQ(Ask(unit, 0x2D, {0, 'A', 'B', 'C', 'D'}).payload, (Bytes{0, 1}));
    EXPECT_FALSE(unit.Locked());
    EXPECT_EQ(Ask(unit, 0x2C).payload.at(5), 0);
}

TEST(SimUnit, StoreAndRecallPresets)
{
    SimUnit unit;
    const Image a = PatternImage(11);
    unit.SetCurrentImage(a);
    const Bytes name{'M', 'y', ' ', 'p', 'r', 'e', 's', 'e', 't', ' ', ' ', ' ', ' ', ' '};
    // The editor's store: the name, then the store with the preset number.
    EXPECT_EQ(Ask(unit, 0x26, name).code, 0x01);
    EXPECT_EQ(Ask(unit, 0x21, {3}).code, 0x01);
    EXPECT_EQ(Ask(unit, 0x14).payload, Bytes{3});
    Bytes flags(12, 0);
    // Store and recall count presets from 1, while the flags of 0x22 and the name request 0x29
    // count from 0. Preset 3 is therefore flag 2, and its name is asked for with 2.
    flags[2] = 0xFF;
    EXPECT_EQ(Ask(unit, 0x22).payload, flags);
    Bytes nameAnswer{2};
    nameAnswer.insert(nameAnswer.end(), name.begin(), name.end());
    EXPECT_EQ(Ask(unit, 0x29, {2}).payload, nameAnswer);

    // Overwrites the current image so that the recall can only succeed from the stored copy.
    unit.SetCurrentImage(PatternImage(99));
    EXPECT_EQ(Ask(unit, 0x20, {3}).code, 0x01);
    const Image back = unit.CurrentImage();
    // The name is compared separately because it was changed after `a` was set. The second range
    // runs from byte 16 up to, but not including, byte 2202.
    EXPECT_EQ(Slice(back, 2, 14), name);
    EXPECT_EQ(Slice(back, 16, 2186), Slice(a, 16, 2186));
    EXPECT_EQ(unit.CurrentPreset(), 3);

    // F00 is the factory image.
    EXPECT_EQ(Ask(unit, 0x20, {0}).code, 0x01);
    EXPECT_EQ(unit.CurrentImage(), unit.FactoryImage());
    EXPECT_EQ(unit.CurrentPreset(), 0);
}

TEST(SimUnit, UploadReadsUnitInfoAndStoredPresets)
{
    SimUnit unit;
    std::array<uint8_t, kUnitInfoSize> info;
    // Byte k holds 100 + k, so an answer shows which offset it was read from.
    std::iota(info.begin(), info.end(), uint8_t{100});
    unit.SetUnitInfo(info);
    unit.StoreImageAsPreset(7, PatternImage(5));

    EXPECT_EQ(Ask(unit, 0x19, {0, 0, 19}).payload, Bytes(info.begin(), info.end()));
    // The first payload byte is the start and the last is the count. From 17 only bytes 17 and 18
    // remain, so a request for 19 is cut to two.
    EXPECT_EQ(Ask(unit, 0x19, {17, 0, 19}).payload, (Bytes{117, 118})) << "never past the 19 bytes";
    // Picks the preset that the following 0x28 requests read; those carry only a block number.
    EXPECT_EQ(Ask(unit, 0x24, {7}).code, 0x01);
    Bytes stream;
    for (uint8_t n = 0; n <= kLastBlock; ++n) {
        const auto a = Ask(unit, 0x28, {n});
        ASSERT_EQ(a.code, 0x28);
        ASSERT_EQ(a.payload.at(0), n);
        stream.insert(stream.end(), a.payload.begin() + 1, a.payload.end());
    }
    ASSERT_EQ(stream.size(), kPresetSlotSize);
    EXPECT_EQ(stream[0], 0xFF) << "a stored preset is marked in use";
    const Image expected = PatternImage(5);
    // Byte 0 is left out because the in-use mark 0xFF takes the place of the pattern's own first
    // byte, 5.
    EXPECT_EQ(Bytes(stream.begin() + 1, stream.end()), Slice(expected, 1, kPresetSlotSize - 1));
}

TEST(SimUnit, DownloadWritesUnitInfoAndPresets)
{
    SimUnit unit;
    // Fills a preset beforehand, so that the check after the factory reset has something to see
    // cleared.
    unit.StoreImageAsPreset(5, PatternImage(1));
    // The editor's download: factory reset, unit information from byte 1,
    // then 44 blocks per preset in use, then the controller reset.
    EXPECT_EQ(Ask(unit, 0x23).code, 0x01);
    EXPECT_FALSE(unit.PresetInUse(5)) << "the factory reset clears the stored presets";
    // Start 1 and count 18, so byte 0 of the unit information is not written. Byte i gets 200 + i,
    // which gives the 201 and 218 checked below.
    Bytes write{1, 0, 18};
    for (uint8_t i = 1; i <= 18; ++i)
        write.push_back(static_cast<uint8_t>(200 + i));
    EXPECT_EQ(Ask(unit, 0x1A, write).code, 0x01);
    const auto info = unit.UnitInfo();
    EXPECT_EQ(info[1], 201);
    EXPECT_EQ(info[18], 218);

    Bytes record(2191);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<uint8_t>(i * 3 + 1);
    // The first byte of the record is the in-use mark; it is what PresetInUse(12) relies on after
    // the download.
    record[0] = 0xFF;
    // Block b carries the record from b * 50 on. Blocks 0 to 42 take 50 bytes each, 2150 in all,
    // and block 43 takes the remaining 41 of the 2191. The second payload byte is the preset
    // counted from 0, so 11 means preset 12. Each answer repeats the block number.
    for (uint8_t b = 0; b <= 43; ++b) {
        Bytes p{b, 11};
        const size_t count = b < 43 ? 50 : 41;
        p.insert(p.end(), record.begin() + b * 50, record.begin() + b * 50 + static_cast<std::ptrdiff_t>(count));
        const auto a = Ask(unit, 0x25, p);
        ASSERT_EQ(a.code, 0x25);
        ASSERT_EQ(a.payload, Bytes{b});
    }
    EXPECT_EQ(Ask(unit, 0x04).code, 0x01);
    EXPECT_TRUE(unit.PresetInUse(12));
    const auto slot = unit.StoredPreset(12);
    EXPECT_EQ(Bytes(slot.begin(), slot.begin() + 2191), record);
}

TEST(SimUnit, FactoryResetRestoresTheFactoryImage)
{
    SimUnit unit;
    unit.SetFactoryImage(PatternImage(8));
    // The current image differs from the factory image in every byte, and the preset is not 0, so
    // a reset that did nothing would fail both checks.
    unit.SetCurrentImage(PatternImage(9));
    unit.SetCurrentPreset(4);
    EXPECT_EQ(Ask(unit, 0x23).code, 0x01);
    EXPECT_EQ(unit.CurrentImage(), PatternImage(8));
    EXPECT_EQ(Ask(unit, 0x14).payload, Bytes{0});
}

TEST(SimUnit, CopyChannelCopiesProcessingButNotNameOrLinks)
{
    SimUnit unit;
    Image im = PatternImage(4);
    // Replaces the pattern's own bytes in the mute word, so that the starting state is known.
    // Copying input 0 to input 3 must add bit 3, which turns 0x0001 into 0x0009.
    WriteWord(im, 2136, 0x0001);  // input 0 muted, input 3 not
    unit.SetCurrentImage(im);
    EXPECT_EQ(Ask(unit, 0x2A, {0, 3}).code, 0x01);
    const Image after = unit.CurrentImage();
    EXPECT_EQ(ReadWord(after, 2136), 0x0009);
    // An input record has 64 bytes: the name in 0 to 7, the copied part in 8 to 61 and the link
    // mask in 62 and 63. In the pattern, corresponding bytes of inputs 0 and 3 differ, so a copy
    // that did not happen is noticed.
    EXPECT_EQ(Slice(after, 16 + 3 * 64 + 8, 54), Slice(im, 16 + 8, 54));
    EXPECT_EQ(Slice(after, 16 + 3 * 64, 8), Slice(im, 16 + 3 * 64, 8)) << "name";
    EXPECT_EQ(Slice(after, 16 + 3 * 64 + 62, 2), Slice(im, 16 + 3 * 64 + 62, 2)) << "link mask";
    EXPECT_EQ(Ask(unit, 0x2A, {0, 18}).code, 0x01);
    EXPECT_EQ(unit.CurrentImage(), after) << "an input is never copied onto an output";
}

TEST(SimUnit, LevelAnswersCarry55BytesAndTheDanteFlag)
{
    SimUnit unit;
    unit.ConfigureLevels([](LevelGenerator& g) {
        g.SetInputLevel(0, 0.5f);
        g.SetOutputLevel(16, 1.0f);
    });
    const auto in = Ask(unit, 0x42);
    ASSERT_EQ(in.payload.size(), kLevelPayloadSize);
    // Each channel takes three bytes: the upper two bytes of the 32-bit float, low byte first,
    // then a zero here. 0.5f is 0x3F000000 and gives 00 3F; 1.0f is 0x3F800000 and gives 80 3F.
    // Output 16 therefore starts at 16 * 3 = 48.
    EXPECT_EQ(Bytes(in.payload.begin(), in.payload.begin() + 3), (Bytes{0x00, 0x3F, 0x00}));
    const auto out = Ask(unit, 0x43);
    ASSERT_EQ(out.payload.size(), kLevelPayloadSize);
    EXPECT_EQ(Bytes(out.payload.begin() + 48, out.payload.begin() + 51), (Bytes{0x80, 0x3F, 0x00}));
    EXPECT_EQ(out.payload[52] & 0x20, 0);
    unit.SetDantePresent(false);
    // The flag is inverted: bit 0x20 of byte 52 is set when Dante is absent and clear when it is
    // present.
    EXPECT_EQ(Ask(unit, 0x43).payload[52] & 0x20, 0x20);
}

TEST(SimSession, AssemblesFramesAcrossReadsAndDropsGarbage)
{
    SimUnit unit;
    SimSession session(unit, Transport::Direct);
    // The 0x10 here is followed by 0x00 and not by 0x02, so it starts no frame, and all three
    // bytes must count as dropped.
    Bytes stream{0x55, 0x10, 0x00};  // noise, including a lone 0x10
    const auto a = BuildRequestFrame(1, 0x10);
    const auto b = BuildRequestFrame(1, 0x27, Bytes{44});
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), b.begin(), b.end());
    std::vector<AnswerPlan> plans;
    // Reads of 4 bytes cut across the frame limits. The first read ends with the opening 0x10 of
    // frame `a`, so its 0x02 arrives only with the next one. Many reads complete no frame and
    // return no plan, so the plans are gathered over the whole loop.
    for (size_t i = 0; i < stream.size(); i += 4) {
        auto got = session.Feed(std::span(stream).subspan(i, std::min<size_t>(4, stream.size() - i)));
        plans.insert(plans.end(), got.begin(), got.end());
    }
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(session.DroppedBytes(), 3u);
    const auto reqs = unit.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].code, 0x27);
}

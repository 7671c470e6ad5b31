// The simulated unit writes setter requests into its image by its own
// offsets; the device model must read the same values back from that image.
// A disagreement here means one of the two has the layout wrong.

#include <gtest/gtest.h>

#include <functional>

#include "device/Lunitcontrol.h"
#include "tests/sim/SimUnit.h"

using namespace tiro::sim;

// Each case sends one setter frame to a new unit, copies that unit's whole image into a new model
// and reads the value back through the model's getters. The model's own setters are not called, so
// what a check sees comes from the bytes of the unit's image alone.
TEST(SimModelAgreement, ModelReadsWhatTheUnitsSettersWrote)
{
    struct Case {
        const char* what;
        uint8_t code;
        // Request data in wire order. A two-byte value goes low byte first, so 0x18, 0x01 is
        // 0x0118 = 280.
        Bytes payload;
        std::function<void(const LUnitControl&)> check;
    };
    const Case cases[] = {
        {"gain", 0x34, {18, 0x18, 0x01}, [](const LUnitControl& m) { EXPECT_EQ(m.GetGain(18), 280); }},
        {"Dante gain", 0x34, {12, 7, 0}, [](const LUnitControl& m) { EXPECT_EQ(m.GetGain(12), 7); }},
        {"mute", 0x35, {26, 1}, [](const LUnitControl& m) { EXPECT_TRUE(m.GetMute(26)); EXPECT_FALSE(m.GetMute(27)); }},
        {"mute EFF", 0x35, {17, 1}, [](const LUnitControl& m) { EXPECT_TRUE(m.GetMute(17)); }},
        {"polarity", 0x36, {9, 1}, [](const LUnitControl& m) { EXPECT_TRUE(m.GetPolarity(9)); }},
        {"delay", 0x38, {30, 0x10, 0x27}, [](const LUnitControl& m) { EXPECT_EQ(m.GetDelay(30), 10000); }},
        {"high-pass", 0x32, {5, 0x2C, 0x01, 4},
         [](const LUnitControl& m) {
             // 0x2C, 0x01 reads as 0x012C = 300, and the single byte after it is the filter type.
             EXPECT_EQ(m.GetCrossover(5).HighPassFreq, 300);
             EXPECT_EQ(m.GetCrossover(5).HighPassType, 4);
         }},
        {"low-pass", 0x31, {29, 0x64, 0x00, 20},
         [](const LUnitControl& m) {
             EXPECT_EQ(m.GetCrossover(29).LowPassFreq, 100);
             EXPECT_EQ(m.GetCrossover(29).LowPassType, 20);
         }},
        {"band", 0x33, {21, 2, 0x78, 0, 0xFF, 0, 0x19, 3, 1},
         [](const LUnitControl& m) {
             const auto b = m.GetPeqBand(21, 2);
             // After channel 21 and band 2 come the gain word 0x0078 = 120, the frequency word
             // 0x00FF = 255, then one byte each for Q (0x19 = 25), type and bypass.
             EXPECT_EQ(b.Gain, 120);
             EXPECT_EQ(b.Freq, 255);
             EXPECT_EQ(b.Q, 25);
             EXPECT_EQ(b.Type, 3);
             EXPECT_TRUE(m.IsPeqBandBypassed(21, 2));
         }},
        {"whole-EQ bypass", 0x3C, {16, 1}, [](const LUnitControl& m) { EXPECT_EQ(m.GetEqBypassMask(16), 1); }},
        {"route mask", 0x3A, {25, 0x80, 0x80, 0x02}, [](const LUnitControl& m) { EXPECT_EQ(m.GetMatrix(25), 0x028080u); }},
        {"link mask", 0x3B, {20, 0x0C, 0, 0, 0}, [](const LUnitControl& m) { EXPECT_EQ(m.GetLinkMask(20), 0x0C); }},
        {"gate", 0x3E, {4, 1, 0, 2, 0, 3, 0, 4, 0},
         [](const LUnitControl& m) {
             // The four words after the channel are 1, 2, 3 and 4, all different, so a hold or
             // threshold read from a neighbour's place would show.
             EXPECT_EQ(m.GetGate(4).Hold, 3);
             EXPECT_EQ(m.GetGate(4).Threshold, 4);
         }},
        {"compressor", 0x30, {33, 5, 0, 6, 0, 7, 0, 8, 0},
         [](const LUnitControl& m) {
             // Ratio is the first word after the channel and threshold the fourth, so these two
             // checks pin both ends of the group.
             EXPECT_EQ(m.GetCompressor(33).Ratio, 5);
             EXPECT_EQ(m.GetCompressor(33).Threshold, 8);
         }},
        {"line/mic", 0x55, {6, 12}, [](const LUnitControl& m) { EXPECT_EQ(m.GetLineMic(6), 12); }},
        {"phantom", 0x56, {6, 1}, [](const LUnitControl& m) { EXPECT_TRUE(m.GetPhantom(6)); }},
        {"FBQ", 0x61, {6, 3}, [](const LUnitControl& m) { EXPECT_EQ(m.GetFbqLevel(6), 3); }},
        {"crosspoint", 0x65, {31, 16, 0x2C, 0x01}, [](const LUnitControl& m) { EXPECT_EQ(m.GetMixGain(31, 16), 300); }},
        {"AutoMix gate", 0x64, {16, 1, 0, 2, 0, 3, 0, 4, 0, 1, 0},
         [](const LUnitControl& m) {
             // The words after the leading 16 are 1, 2, 3, 4 and 1: the mask is the fourth, the on
             // switch the fifth.
             EXPECT_EQ(m.GetAutoMixGate().EnableMask, 4);
             EXPECT_EQ(m.GetAutoMixGate().On, 1);
         }},
        {"mix slope", 0x5A, {2}, [](const LUnitControl& m) { EXPECT_EQ(m.GetMixSlope(), 2); }},
        {"effect on", 0x63, {1, 9}, [](const LUnitControl& m) {
             EXPECT_EQ(m.GetEffectOn(), 1);
             EXPECT_EQ(m.GetEffectOption(), 9);
         }},
        {"echo", 0x62, {1, 0, 2, 0, 3, 0, 4, 0}, [](const LUnitControl& m) { EXPECT_EQ(m.GetEcho().Repeat, 3); }},
        {"reverb", 0x60, {1, 0, 2, 0, 3, 0, 4, 0}, [](const LUnitControl& m) { EXPECT_EQ(m.GetReverb().Time, 3); }},
        {"sub control", 0x5B, {0, 40, 1, 0x81, 0},
         [](const LUnitControl& m) {
             // Volume is a single byte, while the channel mask is a word: 0x81, 0 gives 0x0081,
             // bits 0 and 7.
             EXPECT_EQ(m.GetSubControl(0).Volume, 40);
             EXPECT_EQ(m.GetSubControl(0).ChannelMask, 0x81);
         }},
        {"test signal", 0x39, {3, 17}, [](const LUnitControl& m) {
             EXPECT_EQ(m.GetTestSource(), 3);
             EXPECT_EQ(m.GetSineIndex(), 17);
         }},
        {"working status", 0x6A, {2}, [](const LUnitControl& m) { EXPECT_EQ(m.GetWorkingStatus(), 2); }},
        {"channel name", 0x3D, {16, 'B', 'u', 's', 0, 0, 0, 0, 0},
         [](const LUnitControl& m) { EXPECT_EQ(m.GetChannelNameText(16), "Bus"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new unit for each case, so nothing an earlier setter wrote can satisfy a later check.
        SimUnit unit;
        const auto plan = unit.HandleFrame(BuildRequestFrame(1, c.code, c.payload));
        // The answer to a setter must be a plan of exactly one chunk. ASSERT leaves the test
        // function, so a failure here also keeps the later cases from running.
        ASSERT_EQ(plan.chunks.size(), 1u);
        LUnitControl model;
        const Image image = unit.CurrentImage();
        // The span has a fixed extent, so it is built explicitly, over a named copy that outlives
        // the call.
        model.SetImageBytes(std::span<const uint8_t, kImageSize>(image));
        c.check(model);
    }
}

// A setter changes part of the image and leaves the rest at its starting value, so unit and model
// can agree on the whole image after the same edits only if they start from the same bytes.
TEST(SimModelAgreement, UnitStartsFromTheModelsDefaultImage)
{
    SimUnit unit;
    LUnitControl model;
    const Image image = unit.CurrentImage();
    // The length compared is that of the unit's image, 2208 bytes, so the model's must be at least
    // as long.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), model.GetImageBytes().begin()));
}

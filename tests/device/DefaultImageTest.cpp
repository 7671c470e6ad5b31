/*
 * Checks the built-in default preset image, a flat block of bytes, and the model that starts out
 * equal to it. The first test reads words and names at fixed offsets straight from the bytes; the
 * later ones go through the model's getters, so layout and accessors are held to the same numbers.
 * The last two change a model and show that the raw bytes follow an edit, that a raw image carries
 * it to another model, and that the built-in defaults stay as they were.
 */
#include "device/DefaultImage.h"
#include "device/Lunitcontrol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Joins two bytes low byte first, so 0x2C followed by 0x01 gives 0x012C. Nothing checks the range:
// offset + 1 must lie inside the image.
std::uint16_t wordAt(std::span<const std::uint8_t> image, std::size_t offset)
{
    return static_cast<std::uint16_t>(image[offset] | (image[offset + 1] << 8));
}

// The size is explicit so that padding zeros stay in the result; a name read up to its first zero
// would hide wrong padding.
std::string textAt(std::span<const std::uint8_t> image, std::size_t offset, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(image.data() + offset), size);
}

} // namespace

// Offsets are written out by hand, not taken from the structs, so a layout
// slip in the records shows up here as well as in the compile-time checks.
TEST(DefaultImage, WordsSitAtTheirStreamOffsets)
{
    const auto image = DefaultPresetImageBytes();
    struct Word {
        const char* what;
        std::size_t offset;
        std::uint16_t value;
    };
    // Offsets are record start plus index times stride plus field. Input records take 64 bytes
    // from 16, so input 8 has its link word at 16 + 7 * 64 + 62 = 526. Outputs take 102 bytes from
    // 760, and the eight Dante outputs 70 from 1576, which ends at 2136, where the mute words
    // begin.
    const std::vector<Word> words = {
        {"header", 0, 0},
        {"in1 phantom + linemic", 16 + 8, 0},
        {"in1 gate attack", 16 + 12, 0},
        {"in1 gate release", 16 + 14, 2999},
        {"in1 gate hold", 16 + 16, 99},
        {"in1 band0 gain", 16 + 20, 120},
        {"in1 band0 freq", 16 + 22, 49},
        {"in1 band0 q + type", 16 + 24, 25},
        {"in1 band4 freq", 16 + 20 + 24 + 2, 255},
        {"in1 low-pass index", 16 + 56, 300},
        {"in1 gain", 16 + 58, 0},
        {"in1 link", 16 + 62, 0x0001},
        {"in8 link", 16 + 7 * 64 + 62, 0x0080},
        {"dante in 8 gain", 528 + 7 * 12 + 8, 0},
        {"aux route", 624 + 8, 0},
        {"aux option", 624 + 10, 1},
        {"automix attack", 624 + 14, 499},
        {"automix release", 624 + 16, 99},
        {"automix threshold", 624 + 18, 180},
        {"camera attack", 624 + 24, 999},
        {"camera release", 624 + 26, 2999},
        {"aux band0 freq", 624 + 34 + 2, 41},
        {"aux comp release", 624 + 64 + 4, 199},
        {"aux comp threshold", 624 + 64 + 6, 220},
        {"aux gain", 624 + 72, 280},
        {"eff option", 698 + 12, 55},
        {"eff band0 freq", 698 + 14 + 2, 41},
        {"echo predelay", 698 + 44, 10},
        {"echo delay", 698 + 46, 200},
        {"echo repeat", 698 + 48, 60},
        {"echo gain", 698 + 50, 70},
        {"reverb predelay", 698 + 52, 50},
        {"reverb reflect", 698 + 54, 32},
        {"reverb time", 698 + 56, 139},
        {"reverb gain", 698 + 58, 15},
        {"eff gain", 698 + 60, 280},
        {"out1 route low", 760 + 8, 0x0101},
        {"out8 route low", 760 + 7 * 102 + 8, 0x8080},
        {"out8 route high", 760 + 7 * 102 + 10, 0},
        {"out1 crosspoint 0", 760 + 12, 280},
        {"out1 crosspoint 17", 760 + 12 + 34, 280},
        {"out1 low-pass index", 760 + 54, 300},
        {"out1 band4 freq", 760 + 56 + 24 + 2, 255},
        {"out1 comp release", 760 + 86 + 4, 499},
        {"out1 gain", 760 + 94, 280},
        {"out8 delay", 760 + 7 * 102 + 98, 0},
        {"out8 link", 760 + 7 * 102 + 100, 0x0080},
        {"dante out 2 route", 1576 + 70 + 8, 0x0002},
        {"dante out 1 comp threshold", 1576 + 56 + 6, 220},
        {"dante out 1 gain", 1576 + 64, 280},
        {"input mute", 2136, 0},
        {"eff mute", 2146, 0},
        {"aux band bypass", 2180, 0},
        {"input sub-control volume + mute", 2184, 100},
        {"output sub-control volume + mute", 2188, 100},
        {"test source", 2192, 0},
        {"working status Forget", 2198, 1},
        {"eff whole-eq bypass", 2206, 0},
    };
    for (const Word& w : words)
        EXPECT_EQ(wordAt(image, w.offset), w.value) << w.what << " at " << w.offset;

    // The name fills bytes 2 to 15 completely, with no terminating zero before the first input
    // record at 16.
    EXPECT_EQ(textAt(image, 2, 14), "Default Preset");
    EXPECT_EQ(textAt(image, 16, 8), std::string("In1\0\0\0\0\0", 8));
    EXPECT_EQ(textAt(image, 528 + 12, 8), std::string("Dante 2\0", 8));
    EXPECT_EQ(textAt(image, 624, 8), std::string("Aux Mix\0", 8));
    EXPECT_EQ(textAt(image, 698, 8), std::string("Eff Mix\0", 8));
    EXPECT_EQ(textAt(image, 760 + 7 * 102, 8), std::string("Out8\0\0\0\0", 8));
    EXPECT_EQ(textAt(image, 1576, 8), std::string("Dante 1\0", 8));
}

TEST(DefaultImage, NewModelHoldsTheDefaults)
{
    LUnitControl model;
    EXPECT_TRUE(std::equal(model.GetImageBytes().begin(), model.GetImageBytes().end(),
                           DefaultPresetImageBytes().begin()));
    EXPECT_EQ(model.GetChannelNameText(0), "In1");
    EXPECT_EQ(model.GetGate(0).Release, 2999);
    EXPECT_EQ(model.GetPeqBand(0, 4).Freq, 255);
    EXPECT_EQ(model.GetLinkMask(0), 0x0001);
    EXPECT_EQ(model.GetLinkMask(25), 0x0080);
    // Channel 25 is output 8 (18 + 7), whose route word is 0x8080: bits 7 and 15.
    EXPECT_EQ(model.GetMatrix(25), (1u << 7) | (1u << 15));
    EXPECT_EQ(model.GetDelay(25), 0);
    EXPECT_EQ(model.GetPresetNameText(), "Default Preset");
    for (int n = 0; n < 12; ++n)
        EXPECT_FALSE(model.IsPresetUsed(n));
}

TEST(DefaultImage, RawImageRoundTripsAndKeepsWordsLowByteFirst)
{
    LUnitControl model;
    // 0x012C has two different bytes, so a swapped order would show. Channel 18 is the first
    // output, whose gain word sits at 760 + 94.
    model.SetGain(18, 0x012C);
    const auto bytes = model.GetImageBytes();
    EXPECT_EQ(bytes[760 + 94], 0x2C);
    EXPECT_EQ(bytes[760 + 95], 0x01);

    std::array<std::uint8_t, kPresetImageSize> copy{};
    std::copy(bytes.begin(), bytes.end(), copy.begin());
    copy[2198] = 2; // working status U01

    LUnitControl other;
    other.SetImageBytes(copy);
    EXPECT_EQ(other.GetGain(18), 0x012C);
    EXPECT_EQ(other.GetWorkingStatus(), 2);

    other.LoadDefaults();
    EXPECT_EQ(other.GetGain(18), 280);
}

TEST(DefaultImage, DefaultBandIsReadFromTheBuiltInImage)
{
    LUnitControl model;
    // Overwrites the band in the model first, so the 41 and 120 below can only come from the
    // built-in image and not from the edited one.
    model.SetPeqBand(16, 0, PeqBandParams{200, 100, 50, 2}, 0);
    EXPECT_EQ(model.GetDefaultPeqBand(16, 0).Freq, 41);
    EXPECT_EQ(model.GetDefaultPeqBand(3, 0).Freq, 49);
    EXPECT_EQ(model.GetDefaultPeqBand(20, 3).Freq, 200);
    EXPECT_EQ(model.GetDefaultPeqBand(16, 0).Gain, 120);
}

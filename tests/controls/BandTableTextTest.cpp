// Typed entries and setter rounding of the band table, as tables.
#include "dsp/BandConversions.h"
#include "dsp/controls/BandTableText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace bandtext;

namespace {

TEST(BandTableText, TypedFrequency)
{
    struct Case { const char* typed; std::optional<int> index; const char* shown; };
    const Case cases[] = {
        {"1k", 170, "1.00KHz"},      {"1kHz", 170, "1.00KHz"}, {"1KHZ", 170, "1.00KHz"},
        {"20HZ", 1, "20.1Hz"},       {"100000", 300, "20.16KHz"}, {"1,5", 0, "19.7Hz"},
        {"1000", 170, "1.00KHz"},    {"0", std::nullopt, ""},  {"", std::nullopt, ""},
        {"1..2", std::nullopt, ""},  {".", std::nullopt, ""},  {"-5", std::nullopt, ""},
        {"abc", std::nullopt, ""},   {"12 Hz", std::nullopt, ""}};
    for (const auto& c : cases) {
        const auto got = ParseTypedFrequency(c.typed);
        EXPECT_EQ(got, c.index) << c.typed;
        if (got) {
            EXPECT_EQ(FormatFrequency(dsp::BandIndexToFreq(*got)), c.shown) << c.typed;
        }
    }
}

TEST(BandTableText, TypedQOnLeavingAndOnEnter)
{
    struct Case { const char* typed; bool onExit; std::optional<int> code; const char* shown; };
    const Case cases[] = {{"200", true, 100, "128.00"}, {"0.1", true, 0, "0.40"},  {"1.3", true, 20, "1.26"},
                          {"0", true, std::nullopt, ""}, {"200", false, 100, "128.00"}, {"0.1", false, 0, "0.40"},
                          {"00", false, 0, "0.40"},     {"0.0", false, 0, "0.40"}, {"1.2.3", false, std::nullopt, ""},
                          {"q", true, std::nullopt, ""}};
    for (const auto& c : cases) {
        const auto got = ParseTypedQ(c.typed, c.onExit);
        EXPECT_EQ(got, c.code) << c.typed << (c.onExit ? " exit" : " enter");
        if (got) {
            EXPECT_EQ(FormatQ(*got), c.shown) << c.typed;
        }
    }
}

TEST(BandTableText, TypedGain)
{
    struct Case { const char* typed; std::optional<int> tenths; };
    const Case cases[] = {{"3.45dB", 34}, {"-0.7", -7},  {"15", 120},           {"-15DB", -120},
                          {"1-2", 10},    {"6db", 60},   {"-", std::nullopt},   {"1.", std::nullopt},
                          {".", std::nullopt}, {"", std::nullopt}, {"--1", std::nullopt}, {"1.2.3", std::nullopt},
                          {"x1", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseTypedGain(c.typed), c.tenths) << c.typed;
    EXPECT_EQ(FormatGain(34 / 10.0), "3.4dB");
}

TEST(BandTableText, ProgramFrequencySnapsToTheGrid)
{
    struct Case { double hz; int offset; };
    const Case cases[] = {{1000, 0}, {1020, 1}, {1015, 1}, {1012, 0}, {980, -1}, {985, -1}, {990, 0},
                          {0.0, -170}, {-3.0, -170}, {NAN, -170}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapFrequencyOffset(c.hz), c.offset) << c.hz;
    for (int index = 0; index <= dsp::kMaxFreqIndex; ++index) {
        const double hz = dsp::BandIndexToFreq(index);
        EXPECT_EQ(SnapFrequencyOffset(hz), index - 170) << hz;
        EXPECT_EQ(SnapFrequencyOffset(static_cast<float>(hz)), index - 170) << hz;
    }
}

TEST(BandTableText, ProgramGainTruncatedOrRounded)
{
    EXPECT_EQ(TruncateGainTenths(1.26), 12);
    EXPECT_EQ(RoundGainTenths(1.26), 13);
    EXPECT_EQ(RoundGainTenths(-1.26), -13);
    EXPECT_EQ(RoundGainTenths(1.25), 12);
    EXPECT_EQ(TruncateGainTenths(NAN), 0);
    EXPECT_EQ(TruncateGainTenths(1e300), 1000000);
    for (int code = 0; code <= 240; ++code)
        EXPECT_EQ(RoundGainTenths((code - 120) * 0.1), code - 120) << code;
}

} // namespace

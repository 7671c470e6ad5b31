// Typed entries and setter rounding of the band table, as tables.
#include "dsp/BandConversions.h"
#include "controls/BandTableText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace bandtext;

namespace {

// Typed text goes to a grid index, and the index back to the text shown. Index 170 is 1000 Hz and
// neighbouring indexes differ by the factor dsp::FreqRatio, so "20HZ" lands on index 1 (20.1 Hz),
// which is nearer than index 0 (19.7 Hz).
TEST(BandTableText, TypedFrequency)
{
    struct Case { const char* typed; std::optional<int> index; const char* shown; };
    // Too high or too low a number is held at an end of the grid: "100000" gives 300, "1,5" gives
    // 0. Zero is refused instead of held, as are a sign, a second point and a space before the
    // unit.
    const Case cases[] = {
        {"1k", 170, "1.00KHz"},      {"1kHz", 170, "1.00KHz"}, {"1KHZ", 170, "1.00KHz"},
        {"20HZ", 1, "20.1Hz"},       {"100000", 300, "20.16KHz"}, {"1,5", 0, "19.7Hz"},
        {"1000", 170, "1.00KHz"},    {"0", std::nullopt, ""},  {"", std::nullopt, ""},
        {"1..2", std::nullopt, ""},  {".", std::nullopt, ""},  {"-5", std::nullopt, ""},
        {"abc", std::nullopt, ""},   {"12 Hz", std::nullopt, ""}};
    for (const auto& c : cases) {
        const auto got = ParseTypedFrequency(c.typed);
        EXPECT_EQ(got, c.index) << c.typed;
        // A refused entry has no index to format; reading the empty optional would be undefined.
        if (got) {
            EXPECT_EQ(FormatFrequency(dsp::BandIndexToFreq(*got)), c.shown) << c.typed;
        }
    }
}

TEST(BandTableText, TypedQOnLeavingAndOnEnter)
{
    struct Case { const char* typed; bool onExit; std::optional<int> code; const char* shown; };
    // The way of leaving the field matters for zero: "0" on leaving is refused, while "00" and
    // "0.0" on Enter are held at code 0, the lowest Q of 0.40. An accepted entry becomes a table
    // code, so "1.3" comes back as 1.26.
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
    // Results are tenths of a decibel, cut toward zero and held within 120 either way: "3.45dB"
    // gives 34, "15" gives 120. A second minus ends the number, so "1-2" reads as 1 dB, but a text
    // that does not start as a number, or ends in its point, is refused.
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
    // The offset counts grid steps from 1000 Hz. 1012 Hz is 0.52 steps up and stays at 0; 1015 Hz
    // is 0.64 steps up and goes to 1. Zero, negative and NaN input has no usable logarithm and is
    // held at the lowest offset, -170.
    const Case cases[] = {{1000, 0}, {1020, 1}, {1015, 1}, {1012, 0}, {980, -1}, {985, -1}, {990, 0},
                          {0.0, -170}, {-3.0, -170}, {NAN, -170}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapFrequencyOffset(c.hz), c.offset) << c.hz;
    // A frequency already on the grid must come back to its own index, or storing a value read
    // from the table would move it.
    for (int index = 0; index <= dsp::kMaxFreqIndex; ++index) {
        const double hz = dsp::BandIndexToFreq(index);
        for (OffsetDigits digits :
             {OffsetDigits::TwoDecimals, OffsetDigits::ThreeSignificant, OffsetDigits::FifteenSignificant}) {
            EXPECT_EQ(SnapFrequencyOffset(hz, digits), index - 170) << hz << " digits " << int(digits);
            // Narrowing to float shifts a frequency by a few millionths of a step. An offset of 45
            // may then come out as 44.999997, which has to go up to 45 and not be cut to 44, even
            // with 15 digits kept.
            EXPECT_EQ(SnapFrequencyOffset(static_cast<float>(hz), digits), index - 170) << hz << " digits " << int(digits);
        }
    }
}

TEST(BandTableText, ProgramGainTruncatedOrRounded)
{
    // The same 1.26 dB gives 12 or 13 tenths depending on the function, and the tables differ in
    // which one a setter follows. An exact half, as in 1.25, stays at 12.
    EXPECT_EQ(TruncateGainTenths(1.26), 12);
    EXPECT_EQ(RoundGainTenths(1.26), 13);
    EXPECT_EQ(RoundGainTenths(-1.26), -13);
    EXPECT_EQ(RoundGainTenths(1.25), 12);
    EXPECT_EQ(TruncateGainTenths(NAN), 0);
    // The result is held because converting a double beyond the range of int is undefined; NaN
    // gives 0 for the same reason.
    EXPECT_EQ(TruncateGainTenths(1e300), 1000000);
    // Products such as 3 * 0.1 are not exact in binary, yet all 241 gains from -12.0 to 12.0 dB
    // must return to their own tenth.
    for (int code = 0; code <= 240; ++code)
        EXPECT_EQ(RoundGainTenths((code - 120) * 0.1), code - 120) << code;
}

TEST(BandTableText, GeneralTextsShowAValueAsGiven)
{
    struct Case { double value; const char* text; };
    // Up to 15 significant digits are kept, so a float widened to double shows its error: 1.3f
    // reads 1.29999995231628. Negative zero and tiny negatives show as plain "0", without sign or
    // exponent.
    const Case cases[] = {{1.5, "1.5"},     {-12, "-12"},   {0, "0"},          {-0.0, "0"},
                          {1.25, "1.25"},   {-0.3, "-0.3"}, {-1e-40, "0"},     {123456.789, "123456.789"},
                          {double(1.3f), "1.29999995231628"}, {double(-0.4f), "-0.400000005960464"},
                          {NAN, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneral(c.value), c.text) << c.value;
    EXPECT_EQ(FormatGeneralGain(12), "12dB");
}

TEST(BandTableText, FrequencyOffsetByEachTablesDigits)
{
    // The offset n is written, then its first decimal decides: two decimals
    // (the windows' table), three significant digits (the five-type tables),
    // up to 15 significant digits (the plain table).
    struct Case { double n; int two, three, fifteen; };
    // A first decimal above 5 moves the offset away from zero. 45.56 keeps its 5 with two decimals
    // and stays at 45, but is 45.6 in three digits and goes to 46. 0.597 is 0.60 in two decimals
    // and goes to 1, but keeps its 5 in fifteen digits and stays at 0.
    const Case cases[] = {{0.0, 0, 0, 0},        {0.597, 1, 1, 0},      {0.857, 1, 1, 1},
                          {0.52, 0, 0, 0},       {-0.874, -1, -1, -1},  {45.56, 45, 46, 45},
                          {-45.56, -45, -46, -45}, {123.55, 123, 124, 123}, {8.57, 8, 8, 8},
                          {129.66, 130, 130, 130}, {-169.97, -170, -170, -170}};
    for (const auto& c : cases) {
        const double hz = 1000 * std::pow(dsp::FreqRatio, c.n);
        EXPECT_EQ(SnapFrequencyOffset(hz, OffsetDigits::TwoDecimals), c.two) << c.n;
        EXPECT_EQ(SnapFrequencyOffset(hz, OffsetDigits::ThreeSignificant), c.three) << c.n;
        EXPECT_EQ(SnapFrequencyOffset(hz, OffsetDigits::FifteenSignificant), c.fifteen) << c.n;
    }
}

// The five-type tables move the whole part of the three-digit offset one
// step away from zero; rounding n + 1 to three digits again would carry a
// digit over 10 and 100 (9.968 became 11).
TEST(BandTableText, ThreeDigitOffsetKeepsItsWholePartAcrossTenAndHundred)
{
    struct Case { double n; int offset; };
    // 9.94 goes up to 10 by its first decimal, 9. 9.996 is already 10.0 in three digits and must
    // stay 10, not be moved on to 11. 9.5 stays at 9, since 5 is not enough to move it.
    const Case cases[] = {
        {9.968, 10},   {99.70, 100},  {-99.70, -100}, {-9.96, -10},  // measured on the tables
        {9.5, 9},      {9.94, 10},    {9.994, 10},    {9.996, 10},   {10.06, 10},  {10.6, 11},
        {-9.94, -10},  {-9.996, -10}, {-10.06, -10},  {-10.6, -11},  {99.4, 99},   {99.94, 100},
        {99.96, 100},  {100.4, 100},  {100.6, 101},   {-99.94, -100}, {-99.96, -100}, {-100.6, -101},
    };
    for (const auto& c : cases) {
        const double hz = 1000 * std::pow(dsp::FreqRatio, c.n);
        EXPECT_EQ(SnapFrequencyOffset(hz, OffsetDigits::ThreeSignificant), c.offset) << c.n << " (" << hz << " Hz)";
    }
}

TEST(BandTableText, TypedHalfDecibels)
{
    // The plain table's fields (plain) and the half-dB design table's.
    struct Case { const char* typed; std::optional<int> plain, design; };
    // Results count half decibels, cut toward zero and held within 24: "1.57" gives 3 (1.5 dB),
    // "13" gives 24 (12 dB). Without a leading digit, ".7" is taken but ".3" is refused, whereas
    // "-0.4" gives 0. The two tables part on "1-2" and "2,5": the plain one refuses them, the
    // design one reads up to the odd character.
    const Case cases[] = {
        {"1.45", 2, 2},   {"1.5", 3, 3},      {"1.57", 3, 3},    {"-1.7", -3, -3},  {"-1.3", -2, -2},
        {"0.7", 1, 1},    {"12.6", 24, 24},   {"13", 24, 24},    {"-12.7", -24, -24}, {"11.9", 23, 23},
        {"3.7dB", 7, 7},  {"-3.2", -6, -6},   {".5", 1, 1},      {".7", 1, 1},      {"-0.4", 0, 0},
        {".3", {}, {}},   {"-.3", {}, {}},    {"1.", {}, {}},    {"1.,5", {}, {}},  {"-", {}, {}},
        {"1-2", {}, 2},   {"2,5", {}, 4},     {"1..5", {}, {}},  {"+1", {}, {}},    {"", {}, {}}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseTypedHalfGain(c.typed, true), c.plain) << c.typed;
        EXPECT_EQ(ParseTypedHalfGain(c.typed, false), c.design) << c.typed;
    }
}

} // namespace

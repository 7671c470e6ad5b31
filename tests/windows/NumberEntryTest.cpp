// Typed number fields without any control: each step as a table, then each
// field kind with the entries its windows must take and refuse.

#include "values/NumberEntry.h"
#include "tests/windows/DecimalCommaLocale.h"

#include "values/Conversions.h"
#include "dsp/BandConversions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace {

using namespace numentry;
// (The model has types named DelaySamples and RatioIndex: those two calls are qualified.)

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::optional<double> kRefused = std::nullopt;

// Gives n characters, the first one chosen and the rest nines. n must be at least 1, because n - 1
// is unsigned and would wrap to a huge length at 0.
std::string Digits(size_t n, char first = '9') { return std::string(1, first) + std::string(n - 1, '9'); }

// ---- Steps --------------------------------------------------------------

TEST(NumberEntrySteps, UnitWordsCutFromTheEndWhereverTheyStand) {
    struct Case {
        std::string typed;
        Words words;
        std::string left;
    };
    // A word found anywhere in the text takes its own length off the end. "1ms2" contains "ms", so
    // two characters go and "1m" is left. The leftover letter is what makes the field kinds
    // further down refuse such an entry. A space before the unit also stays, which is why "12 dB"
    // is refused later.
    const Case cases[] = {
        {"1kHz", kHertzWords, "1k"},
        {"1KHZ", kHertzWords, "1K"},
        {"1000hz", kHertzWords, "1000"},
        {"Hz5", kHertzWords, "H"},        // found first, cut at the end
        {"Hz", kHertzWords, ""},
        {"-12dbdB", kEqDecibelWords, "-12"},  // two words, two cuts
        {"-12dbdB", kDecibelWords, "-12"},
        {"12 dB", kDecibelWords, "12 "},
        {"1ms2", kMillisecondWords, "1m"},
        {"ms20", kMillisecondWords, "ms"},
        {"20msms", kMillisecondWords, "20ms"},  // each word once
        {"20MS", kMillisecondWords, "20"},
        {"2m", kMetreWords, "2"},
        {"2mM", kMetreWords, "2m"},  // "M" went with the first cut
        {"3FT", kFootWords, "3"},
        {"d", kDecibelWords, "d"},
    };
    for (const Case& c : cases) EXPECT_EQ(CutUnitWords(c.typed, c.words), c.left) << c.typed;
}

TEST(NumberEntrySteps, KiloLettersCutOneCharacterAndMarkKilohertz) {
    struct Case {
        std::string text;
        std::string left;
        bool kilo;
    };
    // The letter may stand anywhere, but the character removed is the last one: "1k5" loses its 5
    // and keeps the k. One character goes even when there are two letters, so "kK" leaves "k".
    const Case cases[] = {
        {"1k", "1", true}, {"1K", "1", true}, {"1k5", "1k", true}, {"1 k", "1 ", true},
        {"kK", "k", true},  {"1000", "1000", false},
    };
    for (const Case& c : cases) {
        // The flag carries the factor of 1000, since the remaining text no longer shows it.
        const KiloText cut = CutKiloLetters(c.text);
        EXPECT_EQ(cut.text, c.left) << c.text;
        EXPECT_EQ(cut.kilo, c.kilo) << c.text;
    }
}

TEST(NumberEntrySteps, CharactersOfEachSet) {
    struct Case {
        std::string text;
        const Characters* set;
        bool passes;
    };
    // This step looks at which characters occur and how often, not at their order. "+1,5-" passes
    // although it is no number, and the reader that runs next decides what it is worth. A text
    // without a digit fails here.
    const Case cases[] = {
        {"2,5", &kFrequencyCharacters, true},
        {"1..2", &kFrequencyCharacters, false},
        {"", &kFrequencyCharacters, false},
        {".", &kFrequencyCharacters, false},
        {"-5", &kFrequencyCharacters, false},
        {"1 ", &kFrequencyCharacters, false},
        {"+1,5-", &kEqGainCharacters, true},
        {"--1", &kEqGainCharacters, false},
        {"-", &kEqGainCharacters, false},
        {"++5", &kEqGainCharacters, true},  // '+' is not counted
        {"1,5", &kSignedCharacters, false},
        {"-.5", &kSignedCharacters, true},
        {"1.2.3", &kSignedCharacters, false},
        {"1.2.3", &kTimeCharacters, true},  // the whole reader refuses it
        {"-5", &kTimeCharacters, false},
        {"1:2.5", &kRatioCharacters, true},
        {"1::2", &kRatioCharacters, false},
        {":", &kRatioCharacters, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CharactersPass(c.text, *c.set), c.passes) << c.text;
}

TEST(NumberEntrySteps, LeadingReaderReadsAsFarAsTheNumberGoes) {
    struct Case {
        std::string text;
        double value;
    };
    // Reads an optional sign, digits and one point, then stops at the first character that does
    // not fit: "12,3.4" ends at the comma and gives 12. It cannot refuse, so 0 may mean either a
    // zero or no number at all. Callers that care must check the characters first or treat 0 as a
    // refusal.
    const Case cases[] = {
        {"1.5", 1.5}, {"1,5", 1}, {"1-", 1}, {"1-2", 1}, {"+", 0}, {"", 0}, {",5", 0}, {".5", 0.5},
        {"5.", 5},    {"-.5", -0.5}, {"+3", 3}, {"++5", 0}, {"12,3.4", 12}, {"1.2.3", 1.2}, {"-", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

TEST(NumberEntrySteps, StrictReaderTakesOnlyAWholeNumberText) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // The whole text must be the number, with no space, comma or exponent. A digit on one side of
    // the point is enough, so "5." is accepted here. The fields that refuse "5." do so in their
    // decimal rules, tested below.
    const Case cases[] = {
        {"-.5", -0.5},    {".7", 0.7},      {"5.", 5.0},      {"+7", 7.0},      {"-25.3", -25.3},
        {"1-", kRefused}, {"+", kRefused},  {"+-5", kRefused}, {"", kRefused}, {".", kRefused},
        {"1,5", kRefused}, {"1.2.3", kRefused}, {"1e3", kRefused}, {" 1", kRefused},
    };
    for (const Case& c : cases) EXPECT_EQ(StrictNumber(c.text), c.value) << c.text;
}

TEST(NumberEntrySteps, WholeReaderStaysWithinSigned32Bits) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> value;
    };
    // The two ends of the 32-bit range are accepted, and one above the top is refused rather than
    // wrapped or clamped. Leading zeros do not mean octal: "0100" is 100.
    const Case cases[] = {
        {"0100", 100},
        {"-25", -25},
        {"+12", 12},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"99999999999", std::nullopt},
        {"12.5", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"1-", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(WholeNumber(c.text), c.value) << c.text;
}

TEST(NumberEntrySteps, NumbersOfAnyLengthNeitherFailNorWrap) {
    // Beyond a double: infinite, which each clamp ends at its top.
    EXPECT_EQ(LeadingNumber(Digits(400)), kInf);
    // The sign survives the overflow, so a clamp ends at its bottom instead of its top.
    EXPECT_EQ(LeadingNumber("-" + Digits(400) + ".5"), -kInf);
    EXPECT_EQ(StrictNumber(Digits(400)), kInf);
    // An integer has no infinity to stand for the overflow, so this reader refuses the text.
    EXPECT_EQ(WholeNumber(Digits(400)), std::nullopt);
    // A fraction too fine for a double stays above zero...
    const std::string tiny = "0." + std::string(400, '0') + "1";
    // The text stands for 1e-401, far below the smallest double. It must not become 0, because the
    // frequency and Q fields refuse 0 but take a small positive number as their lowest step.
    EXPECT_GT(LeadingNumber(tiny), 0.0);
    EXPECT_LT(LeadingNumber(tiny), 1e-300);
    // ...and leading zeros are only zeros.
    EXPECT_EQ(LeadingNumber(std::string(400, '0') + "1.5"), 1.5);
}

TEST(NumberEntrySteps, DecimalsKeepOne) {
    struct Case {
        std::string text;
        std::optional<std::string> kept;
    };
    // The text is cut, not rounded, so "1.29" becomes "1.2" and "-1.29" moves towards zero. What
    // follows the first decimal goes with the cut, even a stray sign as in "1.2-". A point with no
    // digit after it is refused, while a missing whole part is fine.
    const Case cases[] = {
        {"1.29", "1.2"}, {"-1.29", "-1.2"}, {"12.05", "12.0"}, {"12", "12"},
        {"1.2-", "1.2"}, {"5.", std::nullopt}, {"-.5", "-.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeepOneDecimal(c.text), c.kept) << c.text;
}

TEST(NumberEntrySteps, HalfDecibelRuleOnTheFirstDecimal) {
    struct Case {
        std::string text;
        AboveFive above;
        std::optional<std::string> result;
    };
    // The two ways to treat a first decimal above 5: cut keeps that digit and drops the rest,
    // "-10.75" to "-10.7", and five replaces it, "-25.7" to "-25.5".
    const auto cut = AboveFive::CutAfterDigit;
    const auto five = AboveFive::MakeFive;
    // A first decimal below 5 drops the fraction and prints the whole part anew as an integer,
    // which loses a plus sign, leading zeros and the minus of "-0.4". That branch needs a whole
    // part that fits 32 bits, hence the refusals of ".3" and "99999999999.3".
    const Case cases[] = {
        {"-10.3", cut, "-10"},     {"+7.2", cut, "7"},          {"-0.4", cut, "0"},   {"-025.3", five, "-25"},
        {"-10.5", cut, "-10.5"},   {"-12.59", cut, "-12.59"},   // 5 keeps the text as it is
        {"-10.75", cut, "-10.7"},  {"1.7-", cut, "1.7"},        {"-25.7", five, "-25.5"},
        {"-20", cut, "-20"},       // no point: kept
        {"5.", cut, std::nullopt},   {"5.-", cut, std::nullopt},   // no digit after the point
        {".3", cut, std::nullopt},   {"-.3", cut, std::nullopt},   // no whole part
        {"99999999999.3", cut, std::nullopt},                      // whole part beyond 32 bits
    };
    for (const Case& c : cases) EXPECT_EQ(HalfDecibel(c.text, c.above), c.result) << c.text;
}

TEST(NumberEntrySteps, ClampByTextGivesTheBoundsText) {
    // Each limit comes with the text to show for it. The number passed beside the typed text
    // decides alone, so "x" with infinity gives "20". A value within the limits keeps its typed
    // form, as "+20" does.
    const TextBounds b{-90, "-90", 20, "20"};
    EXPECT_EQ(ClampByText("-95", -95, b), "-90");
    EXPECT_EQ(ClampByText("25", 25, b), "20");
    EXPECT_EQ(ClampByText("-90", -90, b), "-90");
    EXPECT_EQ(ClampByText("+20", 20, b), "+20");
    EXPECT_EQ(ClampByText("x", kInf, b), "20");
}

// ---- Equaliser kinds ----------------------------------------------------

TEST(NumberEntryKinds, EqFrequency) {
    struct Case {
        std::string typed;
        std::optional<int> index;
    };
    // A decade is about a hundred steps: "100hz" gives 70 and "1000" gives 170. "2,5k" loses its
    // k, the leading reader stops at the comma with 2, and 2 kHz is index 200. Zero is refused,
    // also when it comes from reading ",5", but a positive number below the scale ends at index 0.
    // "20" gives 1, so 20 Hz is not the bottom of the scale.
    const Case cases[] = {
        {"1k", 170},    {"1K", 170},    {"1kHz", 170},  {"1KHZ", 170}, {"1000", 170}, {"1000hz", 170},
        {"1.5k", 188},  {"1.5kHz", 188}, {"5kHz", 240}, {"440", 134},  {"100hz", 70}, {"2,5k", 200},
        {"1,5k", 170},  {"20", 1},      {"20000", 300}, {"25000", 300}, {"99999k", 300}, {"10", 0},
        {"1,5", 0},     {"0.001", 0},   {".5", 0},
        {"", std::nullopt},    {"Hz", std::nullopt},  {"k", std::nullopt},    {".", std::nullopt},
        {"0", std::nullopt},   {"0.0", std::nullopt}, {"00", std::nullopt},   {"0k", std::nullopt},
        {",", std::nullopt},   {",5", std::nullopt},  {"1..2", std::nullopt}, {"1 k", std::nullopt},
        {"5 Hz", std::nullopt}, {"-5", std::nullopt}, {"Hz5", std::nullopt},  {"1k5", std::nullopt},
        {"1e3", std::nullopt}, {"1Hz5", std::nullopt}, {"1kk", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(EqFrequencyIndex(c.typed), c.index) << c.typed;
}

TEST(NumberEntryKinds, EqGain) {
    struct Case {
        std::string typed;
        std::optional<double> dB;
    };
    // One decimal is kept before the value is limited to -12 to 12, so "-3.47" gives -3.4. The
    // leading reader is used here, so "1-2" is 1. A lone "+" or "," reads as 0 dB and is taken,
    // because zero is a valid gain, unlike in the frequency field.
    const Case cases[] = {
        {"3", 3.0},       {"+3", 3.0},    {"3dB", 3.0},    {"3DB", 3.0},   {"3db", 3.0},    {"-3.47", -3.4},
        {"3.45dB", 3.4},  {"-.5", -0.5},  {"12.5", 12.0},  {"99", 12.0},   {"-20", -12.0},  {"-12.05", -12.0},
        {"12.05", 12.0},  {"1,5", 1.0},   {"1-", 1.0},     {"1-2", 1.0},   {"+", 0.0},      {",", 0.0},
        {"++5", 0.0},     {"5-", 5.0},    {"-12dbdB", -12.0},
        {"", kRefused},   {"-", kRefused}, {".", kRefused}, {"5.", kRefused}, {"-.", kRefused},
        {"1.2.3", kRefused}, {"--1", kRefused}, {"12 dB", kRefused}, {"3x", kRefused},
    };
    for (const Case& c : cases) EXPECT_EQ(EqGainDb(c.typed), c.dB) << c.typed;
}

TEST(NumberEntryKinds, EqQ) {
    struct Case {
        std::string typed;
        std::optional<int> code;
    };
    // The code is a position in dsp::QTable, where 1.7 has code 25. Zero is refused, while values
    // beyond the ends of the table go to code 0 or 100. "5." is accepted here although the gain
    // field refuses it.
    const Case cases[] = {
        {"1", 16},   {"0.7", 10},  {"1.7", 25}, {"2", 28},    {"2.15", 29}, {"10", 56},  {"100", 96},
        {"0.1", 0},  {"0.4", 0},   {"127", 100}, {"500", 100}, {".5", 4},   {"1,5", 16}, {"5.", 44},
        {"", std::nullopt},    {".", std::nullopt},  {"0", std::nullopt},     {"0.0", std::nullopt},
        {"00", std::nullopt},  {",", std::nullopt},  {",5", std::nullopt},    {"1.2.3", std::nullopt},
        {"-1", std::nullopt},  {"1e2", std::nullopt}, {"2q", std::nullopt},  {"2 Q", std::nullopt},
        {"1Hz", std::nullopt},  // no unit words in the Q field
    };
    for (const Case& c : cases) EXPECT_EQ(EqQCode(c.typed), c.code) << c.typed;
}

TEST(NumberEntryKinds, EqFieldsEndAtTheirTopForNumbersOfHundredsOfDigits) {
    // Beyond the range of a double; the sanitizer build runs this too.
    for (const size_t n : {309u, 310u, 400u, 5000u}) {
        // 309 nines is the shortest run of nines that overflows, since the largest double is about
        // 1.8e308. Multiplying by 1000 for the "k" leaves infinity as it is, so both forms end at
        // index 300.
        EXPECT_EQ(EqFrequencyIndex(Digits(n)), 300) << n;
        EXPECT_EQ(EqFrequencyIndex(Digits(n) + "k"), 300) << n;
        EXPECT_EQ(EqGainDb(Digits(n)), 12.0) << n;
        EXPECT_EQ(EqGainDb("-" + Digits(n)), -12.0) << n;
        EXPECT_EQ(EqQCode(Digits(n)), 100) << n;
        EXPECT_EQ(EqQCode(Digits(n) + ".5"), 100) << n;
    }
}

// Every text an equaliser field shows reads back to the code it shows, so
// committing an untouched field changes nothing.
TEST(NumberEntryKinds, EqFieldTextsReadBackToTheirCodes) {
    char text[32];
    for (int index = 0; index <= 300; ++index) {
        const double f = conv::IndexToFreq(index);
        // From 1000 Hz up the text is in kilohertz with two decimals, below that in hertz with
        // one. The rounding must stay smaller than what separates neighbouring indexes, or a text
        // would read back as the wrong one.
        if (f >= 1000)
            std::snprintf(text, sizeof text, "%1.2fK", f * 0.001);
        else
            std::snprintf(text, sizeof text, "%1.1f", f);
        EXPECT_EQ(EqFrequencyIndex(text), index) << text;
    }
    // There are 241 codes and 241 tenths from -12.0 to 12.0, so one decimal is just enough to tell
    // them apart within the field's limits.
    for (int code = 0; code <= 240; ++code) {
        const double g = conv::PeqCodeToGain(code);
        std::snprintf(text, sizeof text, g >= 0 ? "%+1.1f" : "%1.1f", g);
        const auto dB = EqGainDb(text);
        // Stops the test on a refused text, because the next line reads the value.
        ASSERT_TRUE(dB) << text;
        EXPECT_EQ(conv::PeqGainToCode(*dB), code) << text;
    }
    // Neighbouring table entries must still differ when printed with two decimals, otherwise two
    // codes would share one text and one of them could not read back.
    for (int code = 0; code <= 100; ++code) {
        std::snprintf(text, sizeof text, "%1.2f", dsp::QTable[code]);
        EXPECT_EQ(EqQCode(text), code) << text;
    }
}

// ---- The other windows' kinds -------------------------------------------

TEST(NumberEntryKinds, Crosspoint) {
    struct Case {
        std::string typed;
        std::optional<int> position;
    };
    // The scale has two parts. Down to -20 dB a step is a tenth, so "-12" is -120. Below that a
    // step is half a decibel: "-25.7" becomes -25.5, and 5.5 dB under -20 adds 11 steps to -200,
    // giving -211. The bottom is -60 dB at -280 and the top is 0, so positive gains end at 0.
    const Case cases[] = {
        {"-25.3dB", -210}, {"-25.3", -210}, {"-25.7", -211}, {"-25.5", -211}, {"-20.7", -201},
        {"-20.3", -200},   {"-19.97", -199}, {"-21", -202},  {"-.5", -5},     {"-75", -280},
        {"3", 0},          {"+3", 0},        {"+0.5", 0},    {"-12", -120},   {"-60", -280},
        {"-" + Digits(400), -280}, {Digits(400), 0},
        {"", std::nullopt},   {"-", std::nullopt},     {".", std::nullopt},   {"5.", std::nullopt},
        {"1..", std::nullopt}, {"--1", std::nullopt},  {"-3 dB", std::nullopt}, {"1-", std::nullopt},
        {"+", std::nullopt},  {"abc", std::nullopt},   {"1,5", std::nullopt},
        {"-" + Digits(400) + ".3", std::nullopt},  // its whole part has no 32-bit integer
    };
    for (const Case& c : cases) EXPECT_EQ(CrosspointPosition(c.typed), c.position) << c.typed;
}

TEST(NumberEntryKinds, InputGain) {
    struct Case {
        std::string typed;
        std::optional<int> position;
    };
    // Below zero this is the crosspoint scale, but the top is 12 dB at position 120, so "15" is
    // limited to 120 and "3dB" gives 30.
    const Case cases[] = {
        {"-25.7", -211}, {"-25.3", -210}, {"-75", -280}, {"15", 120},   {"3dB", 30},     {"+0.0", 0},
        {"-0.1", -1},    {"-20.5", -201}, {"12", 120},  {"-19.97", -199},
        {"5.", std::nullopt}, {"1.2.3", std::nullopt}, {"abc", std::nullopt}, {"5-", std::nullopt},
        {"+", std::nullopt},  {"1+2", std::nullopt},
        {"1.2-", std::nullopt},  // the whole text must be a number before its decimals are cut
    };
    for (const Case& c : cases) EXPECT_EQ(InputGainPosition(c.typed), c.position) << c.typed;
    // The matrix cuts first, so there the same text is a number.
    EXPECT_EQ(CrosspointPosition("1.2-"), 0);
}

TEST(NumberEntryKinds, Threshold) {
    // The slider position (half decibels) each text ends at.
    struct Case {
        std::string typed;
        std::optional<int> position;
    };
    // The position is twice the decibels with the fraction dropped: "12.99" is cut to 12.9,
    // doubled to 25.8 and ends at 25. A first decimal below 5 has already been removed, so "-12.3"
    // gives -24. The limits are -90 and 20 dB, positions -180 and 40.
    const Case cases[] = {
        {"-12", -24},   {"-12.3", -24},  {"-12.5", -25}, {"-12.7", -25},  {"+25", 40},    {"-95dB", -180},
        {"-10.7", -21}, {"-10.75", -21}, {"-10.3", -20}, {"-10.2", -20},  {".7", 1},      {"-0.3", 0},
        {"1.3-", 2},    {"12Db", 24},    {"20.5", 40},   {"-90.4", -180}, {"12.99", 25},  {"-12.59", -25},
        {"+6", 12},     {"-12dbdB", -24}, {"99999999999", 40}, {Digits(400), 40}, {"-" + Digits(400), -180},
        {"abc", std::nullopt},  {"", std::nullopt},    {"-", std::nullopt},     {"1.2.3", std::nullopt},
        {"12-", std::nullopt},  {"12.", std::nullopt}, {".3", std::nullopt},    {"-.3", std::nullopt},
        {"1.5-", std::nullopt}, {"12 dB", std::nullopt}, {"5-", std::nullopt},  {"+", std::nullopt},
        {"5.", std::nullopt},   {"--5", std::nullopt},   {"++5", std::nullopt}, {"+-5", std::nullopt},
        {"5.-", std::nullopt},  {"99999999999.3", std::nullopt},
    };
    for (const Case& c : cases) {
        // Only an accepted value is turned into a position, so a refusal stays empty and cannot be
        // mistaken for position 0.
        const auto dB = ThresholdDb(c.typed);
        EXPECT_EQ(dB ? std::optional<int>(HalfDbPosition(*dB)) : std::nullopt, c.position) << c.typed;
    }
    // The window's unchanged test compares its position with dB x 2 exactly:
    // "-12.59" keeps its digits, "-10.3" is the whole -10.
    EXPECT_EQ(ThresholdDb("-12.59"), -12.59);
    EXPECT_EQ(ThresholdDb("-10.3"), -10.0);
    // Twice -10.7 is -21.4, which equals no whole position, so an exact comparison sees a change
    // even where the position is already -21.
    EXPECT_EQ(ThresholdDb("-10.75"), -10.7);
}

TEST(NumberEntryKinds, Times) {
    struct Case {
        std::string typed;
        // These limits are one below the milliseconds they allow: 0 and 998 admit 1 to 999 ms, so
        // "0" gives 1 and "1000" gives 999.
        int min, max;
        std::optional<int> ms;
    };
    // A whole number outside the limits is clamped, but one that does not fit 32 bits is refused:
    // "2147483647" gives 999 and "99999999999" gives nothing. Fractions are refused too.
    const Case cases[] = {
        {"50", 0, 998, 50},    {"0", 0, 998, 1},      {"1000", 0, 998, 999},   {"20ms", 0, 998, 20},
        {"20MS", 0, 998, 20},  {"0100", 0, 998, 100}, {"12ms", 0, 998, 12},    {"5", 9, 2999, 10},
        {"99999", 9, 2999, 3000}, {"2147483647", 0, 998, 999},
        {"12.5", 0, 998, std::nullopt},   {".", 0, 998, std::nullopt},     {"99999999999", 0, 998, std::nullopt},
        {"20 ms", 0, 998, std::nullopt},  {"ms20", 0, 998, std::nullopt},  {"20msms", 0, 998, std::nullopt},
        {"1ms2", 0, 998, std::nullopt},   {"ms", 0, 998, std::nullopt},    {"abc", 0, 998, std::nullopt},
        {"-5", 0, 998, std::nullopt},     {"", 0, 998, std::nullopt},      {" 50", 0, 998, std::nullopt},
        {Digits(400), 0, 998, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeMilliseconds(c.typed, c.min, c.max), c.ms) << c.typed;
}

TEST(NumberEntryKinds, Delays) {
    using enum DelayUnit;
    struct Case {
        std::string typed;
        DelayUnit unit;
        std::optional<double> value;
    };
    // The top depends on the unit: 680 ms, 233.580 m or 766.329 ft. Negative entries are not
    // refused but end at 0.
    const Case cases[] = {
        {"680", Milliseconds, 680},    {"700", Milliseconds, 680},   {"-3", Milliseconds, 0},
        {"12.5ms", Milliseconds, 12.5}, {"+7", Milliseconds, 7},      {"2m", Metres, 2},
        {"300", Metres, 233.580},      {"1000ft", Feet, 766.329},    {Digits(400), Feet, 766.329},
        {"12.5dB", Milliseconds, kRefused}, {"5-", Milliseconds, kRefused}, {"1.2.3", Milliseconds, kRefused},
        {"--5", Milliseconds, kRefused},    {"abc", Milliseconds, kRefused}, {"-", Milliseconds, kRefused},
        {".", Milliseconds, kRefused},      {"", Milliseconds, kRefused},    {"1+2", Milliseconds, kRefused},
        {"2 m", Metres, kRefused},
    };
    for (const Case& c : cases) EXPECT_EQ(DelayValue(c.typed, c.unit), c.value) << c.typed;
}

TEST(NumberEntryKinds, DelaySamples) {
    using enum DelayUnit;
    struct Case {
        double value;
        DelayUnit unit;
        int samples;
    };
    // A millisecond is 48 samples, so 680 ms is 32640, and the tops in metres and feet meet the
    // same number. The result is rounded to the nearest sample: 0.03125 ms is exactly 1.5 samples
    // and goes down to 1, while 0.03126 ms is just above and goes to 2.
    const Case cases[] = {
        {680, Milliseconds, 32640}, {233.580, Metres, 32640}, {766.329, Feet, 32640}, {12.5, Milliseconds, 600},
        {1, Metres, 140},           {48, Feet, 2044},         {0.03125, Milliseconds, 1}, {0.03126, Milliseconds, 2},
        {10, Milliseconds, 480},    {0, Feet, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(numentry::DelaySamples(c.value, c.unit), c.samples) << c.value;
}

TEST(NumberEntryKinds, Ratio) {
    struct Case {
        std::string typed;
        std::optional<double> value;
    };
    // The one prefix accepted is "1:", and the value is what follows it, so "2:1" and "12:4" are
    // refused. A unit is cut from a plain number but not accepted after the prefix. There is no
    // upper limit at this step: 25 comes back unchanged.
    const Case cases[] = {
        {"4", 4.0},      {"4.0", 4.0},   {"3.2", 3.2},   {"1.7", 1.7},   {"1:4", 4.0},  {"1:2.5", 2.5},
        {"1:.5", 0.5},   {"25", 25.0},   {"0", 0.0},     {".5", 0.5},    {"1.5dB", 1.5}, {"1.5Db", 1.5},
        {"Limit", kRefused}, {"", kRefused},   {":", kRefused},    {".", kRefused},    {"2:1", kRefused},
        {":5", kRefused},    {"1:", kRefused}, {"1:4dB", kRefused}, {"12:4", kRefused}, {"1.5:2", kRefused},
        {"5.", kRefused},    {"1:5.", kRefused}, {"1.2.3", kRefused}, {"1::2", kRefused}, {"4 dB", kRefused},
        {"dB", kRefused},    {"4dBdB", kRefused}, {"-4", kRefused},
    };
    for (const Case& c : cases) EXPECT_EQ(RatioValue(c.typed), c.value) << c.typed;
    EXPECT_EQ(RatioValue(Digits(400)), kInf);

    // The index is that of the first entry not below the value, so 3.2 goes up to 3.5 at index 8
    // although 3.0 is nearer.
    const double table[] = {1.0, 1.1, 1.3, 1.5, 1.7, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0, 6.0, 8.0, 10.0, 20.0, 20.1};
    EXPECT_EQ(numentry::RatioIndex(0.5, table), 0);
    EXPECT_EQ(numentry::RatioIndex(1.7, table), 4);
    EXPECT_EQ(numentry::RatioIndex(3.2, table), 8);
    EXPECT_EQ(numentry::RatioIndex(20.05, table), 15);
    // Above the last entry the result is 16, one past the end of this table, so it must not be
    // used to read from the table.
    EXPECT_EQ(numentry::RatioIndex(25, table), 16);
    EXPECT_EQ(numentry::RatioIndex(kInf, table), 16);
}

// A desktop that writes decimal commas changes nothing: '.' is the point.
TEST(NumberEntryLocale, ReadersIgnoreADecimalCommaLocale) {
    const std::string comma = testlocale::DecimalCommaLocale();
    if (comma.empty()) GTEST_SKIP() << "no decimal-comma locale here (tools/deps.sh generates de_DE.UTF-8)";
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, comma.c_str()), nullptr);
    // A reader that followed the locale would stop at the point and return 1. These checks are
    // EXPECT rather than ASSERT so that a failure still reaches the line that restores the locale.
    EXPECT_EQ(LeadingNumber("1.5"), 1.5);
    EXPECT_EQ(StrictNumber("1.5"), 1.5);
    EXPECT_EQ(EqGainDb("1.5"), 1.5);
    EXPECT_EQ(EqFrequencyIndex("1.5k"), 188);
    EXPECT_EQ(ThresholdDb("-12.5"), -12.5);
    EXPECT_EQ(DelayValue("12.5", DelayUnit::Milliseconds), 12.5);
    // The locale belongs to the whole process, so leaving the comma in place would affect tests
    // that run later.
    std::setlocale(LC_NUMERIC, before.c_str());
}

} // namespace

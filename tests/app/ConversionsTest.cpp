// The main window's shared conversions as tables of values the windows and
// the unit agree on, and the values a typed field can hold that have no
// logarithm or no integer.

#include "values/Conversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using namespace conv;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Q values turned into codes. The low end is held at 0 inside QToCode itself: 4.9e-324, the
// smallest positive double, has a finite logarithm far below the scale and still gives 0. The high
// end is open for finite values.
TEST(SharedConversions, QToCode) {
    struct Case {
        double q;
        int code;
    };
    const Case cases[] = {
        {128, 100}, {0.4, 0}, {0.71, 10}, {1.0, 16}, {2, 28}, {10, 56}, {100, 96},
        // Above 128 the code goes past 100 and the callers clamp it.
        {130, 100}, {200, 106}, {1000, 134},
        // No logarithm: widest. Infinite: as narrow as the unit goes.
        {0, 0}, {-1, 0}, {-kInf, 0}, {kNaN, 0}, {4.9e-324, 0}, {kInf, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(QToCode(c.q), c.code) << "q " << c.q;
}

// The table fits this rule: when the first digit after the point is 5 or more, add one, then drop
// the fraction. So 79.5 becomes 80.5 and gives 80, while -7.709 becomes -6.709 and gives -6, not
// -8.
TEST(SharedConversions, QStepsRoundUpFromAnExactHalf) {
    struct Case {
        double n;
        int steps;
    };
    // The nextafter entry is the largest double below 79.5, so the limit is pinned to the exact
    // half. Huge values stop at a million either way, since converting a double that does not fit
    // an int is undefined.
    const Case cases[] = {{0, 0}, {3, 3}, {79.5, 80}, {std::nextafter(79.5, 0.0), 79}, {0.5, 1}, {99.64, 100},
                          // The digit after the point decides also below zero.
                          {-0.2, 0}, {-0.7, 0}, {-7.709, -6}, {1e300, 1000000}, {-1e300, -1000000}};
    for (const Case& c : cases) EXPECT_EQ(RoundQSteps(c.n), c.steps) << "n " << c.n;
}

// Unlike the Q steps, an exact half goes down here, and the next double above it goes up. Below
// zero the fraction is dropped, so -1.3 gives -1.
TEST(SharedConversions, FrequencyStepsStayAtAnExactHalf) {
    struct Case {
        double x;
        int index;
    };
    const Case cases[] = {{170, 170},       {170.5, 170},       {std::nextafter(170.5, 171.0), 171},
                          {170.49, 170},    {0.5, 0},           {0.03, 0},
                          {-0.7, 0},        {-1.3, -1},         {1e300, 1000000}};
    for (const Case& c : cases) EXPECT_EQ(RoundFreqSteps(c.x), c.index) << "x " << c.x;
}

TEST(SharedConversions, FreqToIndex) {
    struct Case {
        double hz;
        int index;
    };
    // The values fit 30 steps per octave with 1000 Hz at index 170: 20 Hz lies about 169.3 steps
    // lower, at 0.68, and rounds to 1. Finite input is not held to the top index, as 22000 Hz
    // gives 304.
    const Case cases[] = {
        {1000, 170}, {100, 70}, {20, 1}, {19.7, 0}, {20000, 300}, {22000, 304},
        // No logarithm: the lowest index; infinite: the top one.
        {0, 0}, {-50, 0}, {-kInf, 0}, {kNaN, 0}, {kInf, 300},
    };
    for (const Case& c : cases) EXPECT_EQ(FreqToIndex(c.hz), c.index) << c.hz << " Hz";
    // Extreme finite values still give integers on the right side of the range.
    EXPECT_LT(FreqToIndex(1e-320), 0);
    // A finite frequency must land above 300, where infinity gives exactly 300.
    EXPECT_GT(FreqToIndex(1e308), 300);
}

TEST(SharedConversions, IndexToFreqAndBackOverTheWholeScale) {
    struct Case {
        int index;
        double hz;
    };
    const Case cases[] = {{0, 19.686}, {170, 1000}, {171, 1023.37}, {300, 20158.74}};
    for (const Case& c : cases) EXPECT_NEAR(IndexToFreq(c.index), c.hz, 0.005) << "index " << c.index;
    // Each index must survive being turned into a frequency and back, both ends included.
    for (int n = 0; n <= 300; ++n) EXPECT_EQ(FreqToIndex(IndexToFreq(n)), n);
}

TEST(SharedConversions, EqualiserGainCodes) {
    struct Case {
        double dB;
        int code;
    };
    // One code is 0.1 dB with 0 dB at 120, and the fraction is dropped toward zero before the 120
    // is added: -1.25 dB is -12.5 steps, cut to -12, so 108. Adding first would give 107.5 and
    // then 107.
    const Case cases[] = {{2.3, 143}, {-0.05, 120}, {-1.25, 108}, {0.09, 120}, {-0.09, 120},
                          {12, 240},  {-12, 0},     {0, 120},     {kNaN, 120}};
    for (const Case& c : cases) EXPECT_EQ(PeqGainToCode(c.dB), c.code) << c.dB << " dB";
    EXPECT_GT(PeqGainToCode(kInf), 240);
    EXPECT_LT(PeqGainToCode(-kInf), 0);

    EXPECT_DOUBLE_EQ(PeqCodeToGain(0), -12.0);
    EXPECT_DOUBLE_EQ(PeqCodeToGain(120), 0.0);
    EXPECT_DOUBLE_EQ(PeqCodeToGain(240), 12.0);
    // Because fractions are cut, a product a hair under a whole step would lose a code; code 143
    // must come back from 2.3 dB as 143, not 142.
    for (int code = 0; code <= 240; ++code) EXPECT_EQ(PeqGainToCode(PeqCodeToGain(code)), code) << code;
}

TEST(SharedConversions, FormatGain) {
    struct Case {
        int position;
        const char* text;
    };
    // Positions are tenths of a dB down to -200; below that each one is half a dB, so -280 is -20
    // - 80 * 0.5 = -60.
    const Case cases[] = {{0, "+0.0"},       {5, "+0.5"},       {120, "+12.0"},    {-1, "-0.1"},
                          {-199, "-19.9"},   {-200, "-20.0"},   {-201, "-20.5"},   {-202, "-21.0"},
                          {-280, "-60.0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatGain(c.position, 0), c.text) << c.position;
        EXPECT_EQ(FormatGain(c.position, 7), c.text) << "the mode changes nothing";
    }
    // INT_MIN has no positive counterpart in an int, so only the sign is asked for.
    EXPECT_EQ(FormatGain(INT_MIN, 0).front(), '-');
}

TEST(SharedConversions, DynamicsFields) {
    struct Case {
        int which;
        int value;
        CompParams comp;  // ratio, attack, release, threshold
        GateParams gate;  // attack, release, hold, threshold
    };
    // All fields start with different values, so a write to the wrong one shows.
    const CompParams comp0{1, 2, 3, 4};
    const GateParams gate0{5, 6, 7, 8};
    // Selector 0 stores the threshold plus 180, so 40 becomes 220. Selector 3 means the ratio in
    // the compressor but the hold in the gate. Values keep their low 16 bits: 70000 - 65536 =
    // 4464.
    const Case cases[] = {
        {0, -180, {1, 2, 3, 0}, {5, 6, 7, 0}},
        {0, 40, {1, 2, 3, 220}, {5, 6, 7, 220}},
        {0, -200, {1, 2, 3, 65516}, {5, 6, 7, 65516}},  // the low 16 bits of -20
        {1, 99, {1, 99, 3, 4}, {99, 6, 7, 8}},
        {2, 70000, {1, 2, 4464, 4}, {5, 4464, 7, 8}},
        {3, 9, {9, 2, 3, 4}, {5, 6, 9, 8}},
    };
    // Comparing whole structs also proves that the fields not selected stayed as they were.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "which " << c.which << " value " << c.value);
        CompParams comp = comp0;
        GateParams gate = gate0;
        EXPECT_TRUE(SetCompField(comp, c.which, c.value));
        EXPECT_TRUE(SetGateField(gate, c.which, c.value));
        EXPECT_TRUE(same(comp, c.comp));
        EXPECT_TRUE(same(gate, c.gate));
    }
    // A selector outside 0 to 3 must be refused with nothing written.
    for (int which : {-1, 4, 100}) {
        CompParams comp = comp0;
        GateParams gate = gate0;
        EXPECT_FALSE(SetCompField(comp, which, 1));
        EXPECT_FALSE(SetGateField(gate, which, 1));
        EXPECT_TRUE(same(comp, comp0));
        EXPECT_TRUE(same(gate, gate0));
    }
}

TEST(SharedConversions, WideToAnsiGivesTheUnitsBytes) {
    struct Case {
        const char* text;
        const char* bytes;
    };
    // Input is UTF-8; each character comes out as one byte, so the three bytes of the euro sign
    // become 0x80.
    const Case cases[] = {{"", ""},
                          {"Stage L", "Stage L"},
                          {"Caf\xC3\xA9", "Caf\xE9"},
                          {"\xE2\x82\xAC 5", "\x80 5"},
                          {"\xE6\x97\xA5", "?"}};  // not in the code page
    for (const Case& c : cases) {
        const std::string out = WideToAnsi(c.text);
        EXPECT_EQ(out, c.bytes) << c.text;
        EXPECT_EQ(out.c_str()[out.size()], '\0');
    }
}

TEST(SharedConversions, IsNumberText) {
    struct Case {
        const char* text;
        bool number;
    };
    // Only the characters are judged, not their arrangement: digits and points pass, even none at
    // all, so true does not promise text that converts to a number.
    const Case cases[] = {{"", true},     {"12", true},   {"1.2.3", true}, {".", true},    {"0.71", true},
                          {"-3", false},  {"1,5", false}, {" 1", false},   {"1e3", false}, {"k", false}};
    for (const Case& c : cases) EXPECT_EQ(IsNumberText(c.text), c.number) << '"' << c.text << '"';
}

} // namespace

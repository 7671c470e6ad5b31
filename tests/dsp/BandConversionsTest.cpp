#include "dsp/BandConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace dsp;

TEST(BandConversions, FreqToIndexTable)
{
    struct Case {
        double value;
        int kilo;
        int index;
    };
    const Case cases[] = {
        {1000, 0, 170},   {1, 1, 170},       {19.7, 0, 0},     {10, 0, 0},
        {20158.7, 0, 300}, {25000, 0, 300},  {1012, 0, 171},   {1011, 0, 170},
        {0, 0, 0},        {-50, 0, 0},       {20.16, 1, 300},  {0.1, 1, 70},
        {100, 0, 70},     {20000, 0, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BandFreqToIndex(c.value, c.kilo), c.index) << c.value << " kilo " << c.kilo;
}

TEST(BandConversions, FreqToIndexOfValuesWithoutALogarithm)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(BandFreqToIndex(std::numeric_limits<double>::quiet_NaN(), 0), 0);
    EXPECT_EQ(BandFreqToIndex(inf, 0), 300);
    EXPECT_EQ(BandFreqToIndex(-inf, 0), 0);
    EXPECT_EQ(BandFreqToIndex(1e308, 1), 300); // overflows to infinity in kHz
    EXPECT_EQ(BandFreqToIndex(1e-320, 0), 0);
}

TEST(BandConversions, IndexToFreq)
{
    EXPECT_NEAR(BandIndexToFreq(0), 19.686, 0.0005);
    EXPECT_DOUBLE_EQ(BandIndexToFreq(170), 1000.0);
    EXPECT_NEAR(BandIndexToFreq(171), 1023.37, 0.005);
    EXPECT_NEAR(BandIndexToFreq(300), 20158.74, 0.005);
    // Any index is accepted: 30 steps are an octave, also below the grid.
    EXPECT_NEAR(BandIndexToFreq(-30), BandIndexToFreq(0) / 2, 1e-9);
}

// What a control shows for an index reads back as the same index.
TEST(BandConversions, DisplayedFrequencyReadsBackToItsIndex)
{
    for (int index = 0; index <= 300; ++index) {
        const double f = BandIndexToFreq(index);
        char text[32];
        int back;
        if (f >= 1000) {
            std::snprintf(text, sizeof text, "%4.2f", f / 1000);
            back = BandFreqToIndex(std::atof(text), 1);
        } else {
            std::snprintf(text, sizeof text, "%4.1f", f);
            back = BandFreqToIndex(std::atof(text), 0);
        }
        EXPECT_EQ(back, index) << text;
    }
}

TEST(BandConversions, QToCodeTable)
{
    struct Case {
        double q;
        int code;
    };
    const Case cases[] = {
        {128, 100}, {0.4, 0},   {1, 16},    {3, 35},    {127.999, 100},
        {300, 113}, {1000, 134}, {0.1, 0},  {1.3, 20},  {1.31, 21},
        {1.38, 21},
        // The main window's ratio of 1.0596 gives 1 here.
        {0.404, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BandQToCode(c.q), c.code) << c.q;
}

// The rounding looks at the first written decimal, not at the fraction:
// digits beyond the fifteenth do not count.
TEST(BandConversions, QRoundingFollowsTheWrittenDigit)
{
    // n = ln(128/q)/ln(1.0594) = 79.5398689116685 for q = 1.3: its written
    // digit 5 raises n to 80.54, code 20. For q = 1.0, n = 84.0866963290321
    // keeps 84, code 16.
    EXPECT_NEAR(std::log(128 / 1.3) / std::log(QRatio), 79.5398689116685, 1e-12);
    EXPECT_EQ(BandQToCode(1.3), 20);
    EXPECT_EQ(BandQToCode(1.0), 16);
    // n just below a whole number whose fifteenth digit rounds up to it is
    // written as that whole number: no digit after the point, no raise.
    const double n = 50.0 - 1e-14;
    const double q = 128.0 / std::exp(n * std::log(QRatio));
    EXPECT_EQ(BandQToCode(q), 51);
}

TEST(BandConversions, QTableReadsBackToItsCodes)
{
    EXPECT_EQ(QTable.size(), 101u);
    EXPECT_EQ(QTable[0], 0.4);
    EXPECT_EQ(QTable[16], 1.0);
    EXPECT_EQ(QTable[100], 128.0);
    for (int code = 0; code <= 100; ++code) {
        if (code == 21)
            EXPECT_EQ(BandQToCode(QTable[code]), 20) << "1.3 lands one code lower";
        else
            EXPECT_EQ(BandQToCode(QTable[code]), code) << QTable[code];
    }
    for (int code = 1; code <= 100; ++code)
        EXPECT_GT(QTable[code], QTable[code - 1]);
}

// A typed Q of 0, a negative one or a non-number never reaches an integer
// conversion; they read as the widest Q.
TEST(BandConversions, QWithoutALogarithm)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(BandQToCode(0.0), 0);
    EXPECT_EQ(BandQToCode(-2.0), 0);
    EXPECT_EQ(BandQToCode(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(BandQToCode(-inf), 0);
    EXPECT_EQ(BandQToCode(1e-310), 0);
    const int huge = BandQToCode(inf);
    EXPECT_EQ(huge, BandQToCode(std::numeric_limits<double>::max()));
    EXPECT_GT(huge, 100);
}

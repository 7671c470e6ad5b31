#include "dsp/BandConversions.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dsp {

const std::array<double, 101> QTable = {
    0.4,  0.42, 0.45, 0.47, 0.5,  0.53, 0.56, 0.59, 0.63, 0.67,  //
    0.71, 0.75, 0.79, 0.84, 0.89, 0.94, 1,    1.06, 1.12, 1.19,  //
    1.26, 1.3,  1.4,  1.5,  1.6,  1.7,  1.8,  1.9,  2,    2.1,   //
    2.2,  2.4,  2.5,  2.7,  2.8,  3,    3.2,  3.4,  3.6,  3.8,   //
    4,    4.2,  4.5,  4.8,  5,    5.3,  5.7,  6,    6.3,  6.7,   //
    7.1,  7.6,  8,    8.5,  9,    9.5,  10.1, 10.7, 11.3, 12,    //
    12.7, 13.5, 14,   15,   16,   17,   18,   19,   20,   21,    //
    23,   24,   25,   27,   29,   30,   32,   34,   36,   38,    //
    40,   43,   45,   48,   51,   54,   57,   60,   64,   68,    //
    72,   76,   81,   85,   91,   96,   102,  108,  114,  121,   //
    128};

int BandFreqToIndex(double value, int kilo)
{
    if (kilo)
        value *= 1000.0;
    if (!(value > 0.0))
        return 0;
    const double n = std::log(value / 1000.0) / std::log(FreqRatio) + 170.0;
    // Checked before truncating: an infinite or huge n has no integer.
    if (n >= kMaxFreqIndex)
        return kMaxFreqIndex;
    if (n < 0.0)
        return 0;
    int index = static_cast<int>(n);
    if (n - index > 0.5)
        ++index;
    return index > kMaxFreqIndex ? kMaxFreqIndex : index;
}

double BandIndexToFreq(int index)
{
    return 1000.0 * std::pow(FreqRatio, index - 170);
}

namespace {

// The first digit after the decimal point of v written with 15 significant
// digits in fixed notation; -1 when the text has no fractional digit.
int FirstFractionDigit(double v)
{
    char text[64];
    // d.dddddddddddddde+XX: the 15 significant digits and the exponent.
    std::snprintf(text, sizeof text, "%.14e", std::fabs(v));
    const char* e = std::strchr(text, 'e');
    if (!e)
        return -1;
    const int exponent = std::atoi(e + 1);
    char digits[15];
    int count = 0;
    for (const char* p = text; p < e && count < 15; ++p)
        if (*p >= '0' && *p <= '9')
            digits[count++] = *p;
    if (exponent < -1)
        return 0;
    if (exponent == -1)
        return digits[0] - '0';
    // Digits 0..exponent are the whole part; fixed notation drops trailing
    // zeros of the fraction, and a zero digit compares the same as none.
    const int at = exponent + 1;
    return at < count ? digits[at] - '0' : -1;
}

} // namespace

int BandQToCode(double q)
{
    if (!(q > 0.0))
        return 0;
    if (q > DBL_MAX)
        q = DBL_MAX;
    double n = std::log(128.0 / q) / std::log(QRatio);
    // Beyond the cap the rounding cannot matter, and an infinite n has no text.
    if (!(n < kMaxQCode))
        return 0;
    if (FirstFractionDigit(n) > 4)
        n += 1.0;
    long whole = static_cast<long>(n);
    if (whole > kMaxQCode)
        whole = kMaxQCode;
    return static_cast<int>(kMaxQCode - whole);
}

} // namespace dsp

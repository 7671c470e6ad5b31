#pragma once

// Logarithm and arc tangent for the curve loops. The library versions are
// exact to the last bit but cost more than all the rest of a curve point, and
// cannot be vectorised; these stay within a few units in the last place,
// far below anything a plotted curve can show. The cores take no branches so
// that the loops over the grid vectorise.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace dsp::fastmath {

// Natural logarithm of a positive, normal, finite x.
inline double LnCore(double x)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    // x = 2^e * m, m first in [1, 2), then moved into [sqrt(1/2), sqrt(2)).
    const double m1 =
        std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    const bool high = m1 > 1.41421356237309504880;
    const double m = high ? m1 * 0.5 : m1;
    // The biased exponent as a double without an integer conversion:
    // 2^52 + k has k in its low mantissa bits.
    const double e = std::bit_cast<double>((bits >> 52) | 0x4330000000000000ull)
                     - (4503599627370496.0 + 1023.0) + (high ? 1.0 : 0.0);
    // ln m = 2 atanh(s) with s = (m - 1)/(m + 1), |s| <= 0.1716.
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    double p = 1.0 / 21.0;
    p = p * z + 1.0 / 19.0;
    p = p * z + 1.0 / 17.0;
    p = p * z + 1.0 / 15.0;
    p = p * z + 1.0 / 13.0;
    p = p * z + 1.0 / 11.0;
    p = p * z + 1.0 / 9.0;
    p = p * z + 1.0 / 7.0;
    p = p * z + 1.0 / 5.0;
    p = p * z + 1.0 / 3.0;
    constexpr double ln2Hi = 6.93147180369123816490e-01;
    constexpr double ln2Lo = 1.90821492927058770002e-10;
    return e * ln2Hi + (2.0 * s + (2.0 * s * z * p + e * ln2Lo));
}

inline bool LnCoreCovers(double x)
{
    return x >= DBL_MIN && x <= DBL_MAX;
}

// Natural logarithm; zero, subnormal, infinite and NaN arguments go to the library.
inline double Ln(double x)
{
    return LnCoreCovers(x) ? LnCore(x) : std::log(x);
}

// Arc tangent of any x (infinities give +-pi/2, NaN stays NaN), by range
// reduction and a rational approximation.
inline double Atan(double x)
{
    const bool negative = x < 0.0;
    const double t = std::fabs(x);
    constexpr double tan3Pi8 = 2.41421356237309504880;
    constexpr double moreBits = 6.123233995736765886130e-17;
    const bool large = t > tan3Pi8;
    const bool middle = !large && t > 0.66;
    const double num = large ? -1.0 : (middle ? t - 1.0 : t);
    const double den = large ? t : (middle ? t + 1.0 : 1.0);
    const double u = num / den;
    const double base = large ? 1.57079632679489661923 : (middle ? 0.78539816339744830962 : 0.0);
    const double extra = large ? moreBits : (middle ? 0.5 * moreBits : 0.0);
    const double z = u * u;
    const double p = (((-8.750608600031904122785e-01 * z - 1.615753718733365076637e+01) * z
                       - 7.500855792314704667340e+01) * z - 1.228866684490136173410e+02) * z
                     - 6.485021904942025371773e+01;
    const double q = ((((z + 2.485846490142306297962e+01) * z + 1.650270098316988542046e+02) * z
                       + 4.328810604912902668951e+02) * z + 4.853903996359136964868e+02) * z
                     + 1.945506571482613964425e+02;
    const double r = base + ((u * z * p / q + u) + extra);
    return negative ? -r : r;
}

} // namespace dsp::fastmath

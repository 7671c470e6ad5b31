#pragma once

// Logarithm and arc tangent for the curve loops. The library versions are
// exact to the last bit but cost more than the rest of a curve point; these
// stay within a few units in the last place, which is far below what a
// plotted curve can show, and leave everything outside the normal range to
// the library.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace dsp::fastmath {

// Natural logarithm.
inline double Ln(double x)
{
    if (!(x >= DBL_MIN && x <= DBL_MAX))
        return std::log(x);
    // Split x = 2^e * m with m in [sqrt(1/2), sqrt(2)).
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t sqrtHalf = 0x3FE6A09E667F3BCDull;
    const std::int64_t e = static_cast<std::int64_t>(bits - sqrtHalf) >> 52;
    const double m = std::bit_cast<double>(bits - (static_cast<std::uint64_t>(e) << 52));
    // ln m = 2 atanh(s) with s = (m - 1)/(m + 1), |s| <= 0.1716.
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    double p = 1.0 / 23.0;
    p = p * z + 1.0 / 21.0;
    p = p * z + 1.0 / 19.0;
    p = p * z + 1.0 / 17.0;
    p = p * z + 1.0 / 15.0;
    p = p * z + 1.0 / 13.0;
    p = p * z + 1.0 / 11.0;
    p = p * z + 1.0 / 9.0;
    p = p * z + 1.0 / 7.0;
    p = p * z + 1.0 / 5.0;
    p = p * z + 1.0 / 3.0;
    const double ln2Hi = 6.93147180369123816490e-01;
    const double ln2Lo = 1.90821492927058770002e-10;
    const double de = static_cast<double>(e);
    return de * ln2Hi + (2.0 * s + (2.0 * s * z * p + de * ln2Lo));
}

// Arc tangent, by range reduction and a rational approximation.
inline double Atan(double x)
{
    if (std::isnan(x))
        return x;
    const bool negative = x < 0.0;
    double t = negative ? -x : x;
    constexpr double tan3Pi8 = 2.41421356237309504880;
    constexpr double moreBits = 6.123233995736765886130e-17;
    double base = 0.0;
    double extra = 0.0;
    if (t > tan3Pi8) {
        base = 1.57079632679489661923;
        extra = moreBits;
        t = -1.0 / t;
    } else if (t > 0.66) {
        base = 0.78539816339744830962;
        extra = 0.5 * moreBits;
        t = (t - 1.0) / (t + 1.0);
    }
    const double z = t * t;
    const double p = (((-8.750608600031904122785e-01 * z - 1.615753718733365076637e+01) * z
                       - 7.500855792314704667340e+01) * z - 1.228866684490136173410e+02) * z
                     - 6.485021904942025371773e+01;
    const double q = ((((z + 2.485846490142306297962e+01) * z + 1.650270098316988542046e+02) * z
                       + 4.328810604912902668951e+02) * z + 4.853903996359136964868e+02) * z
                     + 1.945506571482613964425e+02;
    const double r = base + ((t * z * p / q + t) + extra);
    return negative ? -r : r;
}

} // namespace dsp::fastmath

#pragma once

// Logarithm and arc tangent for the curve loops. The library versions are
// exact to the last bit but cost more than all the rest of a curve point, and
// cannot be vectorised; these stay within a few units in the last place,
// far below anything a plotted curve can show. The cores take no branches so
// that the loops over the grid vectorise, and both take the quotient a
// curve point needs as its two parts, so that it is divided only once inside:
// a division is by far the slowest operation of a point.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace dsp::fastmath {

namespace detail {

constexpr std::uint64_t kMantissaBits = 0x000FFFFFFFFFFFFFull;
constexpr std::uint64_t kExponentOfOne = 0x3FF0000000000000ull;

// The mantissa of a positive, normal x as a double in [1, 2).
inline double Mantissa(double x)
{
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(x) & kMantissaBits) |
                                 kExponentOfOne);
}

// The biased exponent of a positive x as a double, without an integer
// conversion (which the vector units of the baseline lack): 2^52 + k has k
// in its low mantissa bits.
inline double BiasedExponent(double x)
{
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(x) >> 52) |
                                 0x4330000000000000ull) -
           4503599627370496.0;
}

// ln(2^e * m) from e and s = (m - 1)/(m + 1), |s| <= 0.1716: ln m is
// 2 atanh(s) = 2s + s R(s^2), with R the minimax polynomial of the classic
// freely distributed libm logarithm (error below 2^-58.45 on this range).
inline double LnFromReduced(double e, double s)
{
    const double z = s * s;
    double r = 1.479819860511658591e-01;
    r = r * z + 1.531383769920937332e-01;
    r = r * z + 1.818357216161805012e-01;
    r = r * z + 2.222219843214978396e-01;
    r = r * z + 2.857142874366239149e-01;
    r = r * z + 3.999999999940941908e-01;
    r = r * z + 6.666666666666735130e-01;
    r = r * z;
    constexpr double ln2Hi = 6.93147180369123816490e-01;
    constexpr double ln2Lo = 1.90821492927058770002e-10;
    return e * ln2Hi + (2.0 * s + (s * r + e * ln2Lo));
}

} // namespace detail

// Natural logarithm of n/d for positive, normal, finite n and d. One
// division: the two mantissas meet inside s = (mn - md)/(mn + md) instead
// of the ratio being formed first, and its exponents are subtracted.
inline double LnRatioCore(double n, double d)
{
    double mn = detail::Mantissa(n);
    const double md = detail::Mantissa(d);
    double e = detail::BiasedExponent(n) - detail::BiasedExponent(d);
    // mn/md lies in (1/2, 2); halving or doubling mn (exact) brings it into
    // [sqrt(1/2), sqrt(2)], where mn - md is exact as well.
    constexpr double sqrt2 = 1.41421356237309504880;
    const bool high = mn > sqrt2 * md;
    const bool low = md > sqrt2 * mn;
    mn = high ? mn * 0.5 : (low ? mn * 2.0 : mn);
    e = e + (high ? 1.0 : (low ? -1.0 : 0.0));
    return detail::LnFromReduced(e, (mn - md) / (mn + md));
}

// Natural logarithm of a positive, normal, finite x.
inline double LnCore(double x)
{
    return LnRatioCore(x, 1.0);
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

namespace detail {

// ifSet where every bit of mask is set, otherwise where none is. Written as
// bit operations rather than ?: so that a division of chosen operands stays
// one division: through ?: the compiler may divide on every path and choose
// among the quotients instead.
inline double Choose(std::uint64_t mask, double ifSet, double otherwise)
{
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(ifSet) & mask) |
                                 (std::bit_cast<std::uint64_t>(otherwise) & ~mask));
}

inline std::uint64_t MaskOf(bool b)
{
    return -static_cast<std::uint64_t>(b);
}

} // namespace detail

// Arc tangent of y/x (not atan2: the angle is folded into +-pi/2, as for
// the quotient) for any y and x: 0/0 and inf/inf give NaN, a nonzero y over
// a zero x gives +-pi/2 by the signs of both, as the quotient's infinity
// would. The reduced argument is formed from y and x directly, so a point
// costs one division.
inline double AtanRatio(double y, double x)
{
    const double a = std::fabs(y);
    const double b = std::fabs(x);
    // With t = a/b: above tan(3 pi/8), atan t = pi/2 - atan(b/a); above
    // tan(pi/8), atan t = pi/4 + atan((a - b)/(a + b)); so |u| <= tan(pi/8).
    const std::uint64_t large = detail::MaskOf(a > 2.41421356237309504880 * b);
    const std::uint64_t middle = detail::MaskOf(a > 0.41421356237309504880 * b) & ~large;
    const double num = detail::Choose(large, -b, detail::Choose(middle, a - b, a));
    const double den = detail::Choose(large, a, detail::Choose(middle, a + b, b));
    const double u = num / den;
    // pi/2 and pi/4, each as a double and the part of it that a double misses.
    const double baseHi = detail::Choose(large, 1.57079632679489655800e+00,
                                         detail::Choose(middle, 7.85398163397448278999e-01, 0.0));
    const double baseLo = detail::Choose(large, 6.12323399573676603587e-17,
                                         detail::Choose(middle, 3.06161699786838301793e-17, 0.0));
    // atan u = u - u R(u^2) on |u| <= 7/16, with the minimax coefficients of
    // the classic freely distributed libm arc tangent (within one unit in the
    // last place), evaluated as two interleaved halves.
    const double z = u * u;
    const double w = z * z;
    const double s1 = z * (3.33333333333329318027e-01 +
                           w * (1.42857142725034663711e-01 +
                                w * (9.09088713343650656196e-02 +
                                     w * (6.66107313738753120669e-02 +
                                          w * (4.97687799461593236017e-02 +
                                               w * 1.62858201153657823623e-02)))));
    const double s2 = w * (-1.99999999998764832476e-01 +
                           w * (-1.11111104054623557880e-01 +
                                w * (-7.69187620504482999495e-02 +
                                     w * (-5.83357013379057348645e-02 +
                                          w * -3.65315727442169155270e-02))));
    const double r = baseHi + ((u - u * (s1 + s2)) + baseLo);
    // The quotient's sign is the XOR of the signs of y and x (signed zeros
    // included); flipping r's sign bit with it negates exactly, and unlike
    // std::signbit the bit operations vectorise.
    constexpr std::uint64_t signBit = 0x8000000000000000ull;
    const std::uint64_t sign =
        (std::bit_cast<std::uint64_t>(y) ^ std::bit_cast<std::uint64_t>(x)) & signBit;
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(r) ^ sign);
}

// Arc tangent of any x (infinities give +-pi/2, NaN stays NaN).
inline double Atan(double x)
{
    return AtanRatio(x, 1.0);
}

} // namespace dsp::fastmath

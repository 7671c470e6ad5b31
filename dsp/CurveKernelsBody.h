#pragma once

// The grid loops, written once over a vector type V that each instruction
// set's file supplies (see CurveKernelsSse2.cpp for what V offers). Each
// file compiles its own copy with its own instruction set; the anonymous
// namespace keeps those copies apart, so that the linker can never hand one
// file's AVX-512 code to a caller on a processor without it. For the same
// reason nothing here may call an inline function of a library header.

#include "dsp/CurveKernels.h"
#include "dsp/FrequencyGrid.h"

#include <cfloat>
#include <cmath>

namespace dsp {
namespace {

// The steps of a point are inlined into every loop that uses them: a call
// per point would cost more than the step.
#define TIRO_POINT_STEP [[gnu::always_inline]] inline

// dB of n/d for n and d from kSmallestPower up to 1e300, in two steps (see
// MagnitudeLoop for why). As 64-bit integers, bits(n) - bits(d) is 2^52
// times log2(n/d) to within 0.09: the exponent fields' difference plus the
// mantissa fields', which follow the logarithm of the mantissa to within
// that. Rounded to the nearest integer k, it leaves n / (d 2^k) within
// [0.66, 1.51], and
//   dB = k 10 log10(2) + s P(s^2),   s = (n - d 2^k) / (n + d 2^k),
// |s| < 0.201, with P a near-minimax fit of 20/ln(10) atanh(s)/s (absolute
// error of the result below 4e-13 dB). One division a point; d 2^k is d
// with k added to its exponent field. Halves are rounded away from zero, so
// swapping n and d gives exactly -k and -s: a boost and its mirrored cut
// stay exact opposites.
//
// The first step: s, and k 10 log10(2) + offset in kDb.
template <class V>
TIRO_POINT_STEP typename V::D RatioQuotient(typename V::D n, typename V::D d, typename V::D offset,
                                            typename V::D& kDb)
{
    using D = typename V::D;
    const D x = V::IntSub(n, d);
    // x + 2^51, less 1 where x is negative (its top bit), then its top
    // twelve bits: k in two's complement.
    const D rounded = V::IntSub(V::IntAdd(x, V::SetBits(0x0008000000000000ull)),
                                V::template ShiftRight<63>(x));
    const D dMoved = V::IntAdd(d, V::And(rounded, V::SetBits(0xFFF0000000000000ull)));
    // k + 2048 (the top bit of the twelve flipped) in the low bits of 2^52.
    const D k = V::Sub(V::Xor(V::template ShiftRight<52>(rounded), V::SetBits(0x4330000000000800ull)),
                       V::Set(4503599627372544.0));
    kDb = V::MulAdd(k, V::Set(3.01029995663981199e+00), offset);
    return V::Div(V::Sub(n, dMoved), V::Add(n, dMoved));
}

// The second step: the dB from s and kDb.
template <class V>
TIRO_POINT_STEP typename V::D DbOfQuotient(typename V::D s, typename V::D kDb)
{
    using D = typename V::D;
    const D z = V::Mul(s, s);
    D p = V::Set(8.75764774118211187e-01);
    p = V::MulAdd(p, z, V::Set(9.61119756414448800e-01));
    p = V::MulAdd(p, z, V::Set(1.24092514595373116e+00));
    p = V::MulAdd(p, z, V::Set(1.73717713424033748e+00));
    p = V::MulAdd(p, z, V::Set(2.89529654876228504e+00));
    p = V::MulAdd(p, z, V::Set(8.68588963806350556e+00));
    return V::MulAdd(s, p, kDb);
}

template <class V>
TIRO_POINT_STEP typename V::D DbOfRatio(typename V::D n, typename V::D d)
{
    typename V::D kDb;
    const typename V::D s = RatioQuotient<V>(n, d, V::Set(0.0), kDb);
    return DbOfQuotient<V>(s, kDb);
}

// How one power is formed: (s - t r)^2 + a4 r, the square alone (a4 = 0),
// or divided by a4, (s - t r)^2 + r (see PowerForms).
enum PowerForm { kGeneralPower, kSquarePower, kNormalisedPower };

// |P|^2 / cos^4(w/2) at r = tan^2(w/2); see PowerTerms. s - t r is formed
// as (-t) r + s, the same value, which the two-operand baseline
// instructions form with one register copy fewer.
template <class V, PowerForm Form = kGeneralPower>
TIRO_POINT_STEP typename V::D Power(const PowerTerms& t, typename V::D r)
{
    const typename V::D u = V::MulAdd(V::Set(-t.t), r, V::Set(t.s));
    if constexpr (Form == kSquarePower)
        return V::Mul(u, u);
    else if constexpr (Form == kNormalisedPower)
        return V::MulAdd(u, u, r);
    else
        return V::MulAdd(V::Set(t.a4), r, V::Mul(u, u));
}

// The grid in blocks of 256 points, three steps each: its powers, its
// quotients (one division a point), its polynomials. A division takes long
// and has a unit of its own; with a point's polynomial right after it, the
// steps waiting on it fill the processor's queues and the multiply-adds of
// later points cannot start. So one loop does the powers of a block, the
// quotients of the block before and the polynomials of the one before that,
// which wait on nothing in the loop. Measured: about a fifth faster than one
// loop over the points on the AVX2 and AVX-512 paths, a quarter on the
// baseline.
template <class V, PowerForm FormN, PowerForm FormD, bool CheckRange>
bool MagnitudeLoop(const PowerTerms& n, const PowerTerms& d, double offsetDb,
                   const double* __restrict r, double* __restrict out)
{
    using D = typename V::D;
    const D offset = V::Set(offsetDb);
    constexpr int kBlock = 256;
    constexpr int kBlocks = kGridPoints / kBlock;
    static_assert(kGridPoints % kBlock == 0 && kBlocks >= 2);
    // Two of each, for the block a step writes and the one the next reads.
    alignas(64) double pn[2][kBlock], pd[2][kBlock], quotient[2][kBlock], kDb[2][kBlock];
    // The powers are never negative and, with terms within
    // kLargestPowerTerm, never overflow: their smallest value alone tells
    // whether every point was in range.
    D lowest = V::Set(HUGE_VAL);
    const auto powers = [&](int block, int j) {
        const D x = V::Load(r + block * kBlock + j);
        const D n2 = Power<V, FormN>(n, x);
        const D d2 = Power<V, FormD>(d, x);
        if constexpr (CheckRange)
            lowest = V::Min(lowest, V::Min(n2, d2));
        V::Store(pn[block & 1] + j, n2);
        V::Store(pd[block & 1] + j, d2);
    };
    const auto quotients = [&](int block, int j) {
        D k;
        const int b = block & 1;
        V::Store(quotient[b] + j,
                 RatioQuotient<V>(V::Load(pn[b] + j), V::Load(pd[b] + j), offset, k));
        V::Store(kDb[b] + j, k);
    };
    const auto decibels = [&](int block, int j) {
        const int b = block & 1;
        V::Store(out + block * kBlock + j,
                 DbOfQuotient<V>(V::Load(quotient[b] + j), V::Load(kDb[b] + j)));
    };
    for (int j = 0; j < kBlock; j += V::kWidth)
        powers(0, j);
    for (int j = 0; j < kBlock; j += V::kWidth) {
        powers(1, j);
        quotients(0, j);
    }
    for (int block = 2; block < kBlocks; ++block) {
        for (int j = 0; j < kBlock; j += V::kWidth) {
            powers(block, j);
            quotients(block - 1, j);
            decibels(block - 2, j);
        }
    }
    for (int j = 0; j < kBlock; j += V::kWidth) {
        quotients(kBlocks - 1, j);
        decibels(kBlocks - 2, j);
    }
    for (int j = 0; j < kBlock; j += V::kWidth)
        decibels(kBlocks - 1, j);
    double low[V::kWidth];
    V::Store(low, lowest);
    bool inRange = true;
    for (int k = 0; k < V::kWidth; ++k)
        inRange = inRange && low[k] >= kSmallestPower;
    return inRange;
}

template <class V>
bool MagnitudeKernel(const PowerTerms& n, const PowerTerms& d, double offsetDb, const double* r,
                     double* out, PowerForms forms, bool checkRange)
{
    switch (forms) {
    case PowerForms::Normalised:
        return MagnitudeLoop<V, kNormalisedPower, kNormalisedPower, false>(n, d, offsetDb, r, out);
    case PowerForms::SquareOverNormalised:
        return checkRange
                   ? MagnitudeLoop<V, kSquarePower, kNormalisedPower, true>(n, d, offsetDb, r, out)
                   : MagnitudeLoop<V, kSquarePower, kNormalisedPower, false>(n, d, offsetDb, r, out);
    case PowerForms::General:
        break;
    }
    return checkRange
               ? MagnitudeLoop<V, kGeneralPower, kGeneralPower, true>(n, d, offsetDb, r, out)
               : MagnitudeLoop<V, kGeneralPower, kGeneralPower, false>(n, d, offsetDb, r, out);
}

// Arc tangent of y/x folded into +-pi/2, as of the quotient (0/0 and inf/inf
// give NaN). The reduced argument is formed from y and x directly so that a
// point costs one division; the polynomial is the minimax one of the classic
// freely distributed libm arc tangent. Plain products and sums in a fixed
// order: every path gives the same bits.
template <class V>
TIRO_POINT_STEP typename V::D AtanRatio(typename V::D y, typename V::D x)
{
    using D = typename V::D;
    using M = typename V::M;
    const D a = V::Abs(y);
    const D b = V::Abs(x);
    // With t = a/b: above tan(3 pi/8), atan t = pi/2 - atan(b/a); above
    // tan(pi/8), atan t = pi/4 + atan((a - b)/(a + b)); so |u| <= tan(pi/8).
    const M large = V::Greater(a, V::Mul(V::Set(2.41421356237309504880), b));
    const M middle = V::AndNot(V::Greater(a, V::Mul(V::Set(0.41421356237309504880), b)), large);
    const D num = V::Select(large, V::Negate(b), V::Select(middle, V::Sub(a, b), a));
    const D den = V::Select(large, a, V::Select(middle, V::Add(a, b), b));
    const D u = V::Div(num, den);
    // pi/2 and pi/4, each as a double and the part of it that a double misses.
    const D baseHi = V::Select(large, V::Set(1.57079632679489655800e+00),
                               V::Select(middle, V::Set(7.85398163397448278999e-01), V::Set(0.0)));
    const D baseLo = V::Select(large, V::Set(6.12323399573676603587e-17),
                               V::Select(middle, V::Set(3.06161699786838301793e-17), V::Set(0.0)));
    const D z = V::Mul(u, u);
    const D w = V::Mul(z, z);
    D s1 = V::Mul(w, V::Set(1.62858201153657823623e-02));
    s1 = V::Mul(w, V::Add(V::Set(4.97687799461593236017e-02), s1));
    s1 = V::Mul(w, V::Add(V::Set(6.66107313738753120669e-02), s1));
    s1 = V::Mul(w, V::Add(V::Set(9.09088713343650656196e-02), s1));
    s1 = V::Mul(w, V::Add(V::Set(1.42857142725034663711e-01), s1));
    s1 = V::Mul(z, V::Add(V::Set(3.33333333333329318027e-01), s1));
    D s2 = V::Mul(w, V::Set(-3.65315727442169155270e-02));
    s2 = V::Mul(w, V::Add(V::Set(-5.83357013379057348645e-02), s2));
    s2 = V::Mul(w, V::Add(V::Set(-7.69187620504482999495e-02), s2));
    s2 = V::Mul(w, V::Add(V::Set(-1.11111104054623557880e-01), s2));
    s2 = V::Mul(w, V::Add(V::Set(-1.99999999998764832476e-01), s2));
    const D r = V::Add(baseHi, V::Add(V::Sub(u, V::Mul(u, V::Add(s1, s2))), baseLo));
    // The quotient's sign is that of y times x, signed zeros included.
    return V::FlipSignWhereSignsDiffer(r, y, x);
}

template <class V, bool SecondOrder>
void PhaseKernel(const PhaseInputs& in, const double* __restrict cos1,
                 const double* __restrict sin1, const double* __restrict cos2,
                 const double* __restrict sin2, const double* __restrict freqBack,
                 double* __restrict out)
{
    using D = typename V::D;
    const D b0 = V::Set(in.b0), b1 = V::Set(in.b1), b2 = V::Set(in.b2);
    const D a0 = V::Set(in.a0), a1 = V::Set(in.a1), a2 = V::Set(in.a2);
    const D belowZero = V::Set(in.belowZero), aboveZero = V::Set(in.aboveZero);
    const D stepFreq = V::Set(in.stepFreq), step = V::Set(in.step);
    const D scale = V::Set(in.scale);
    const D zero = V::Set(0.0);
    for (int i = 0; i < kGridPoints; i += V::kWidth) {
        const D c1 = V::Load(cos1 + i);
        const D s1 = V::Load(sin1 + i);
        D nRe = V::Add(b0, V::Mul(b1, c1));
        D nIm = V::Mul(b1, s1);
        D dRe = V::Add(a0, V::Mul(a1, c1));
        D dIm = V::Mul(a1, s1);
        if constexpr (SecondOrder) {
            const D c2 = V::Load(cos2 + i);
            const D s2 = V::Load(sin2 + i);
            nRe = V::Add(nRe, V::Mul(b2, c2));
            nIm = V::Add(nIm, V::Mul(b2, s2));
            dRe = V::Add(dRe, V::Mul(a2, c2));
            dIm = V::Add(dIm, V::Mul(a2, s2));
        }
        const D y = V::Sub(V::Mul(dRe, nIm), V::Mul(dIm, nRe));
        const D x = V::Add(V::Mul(dRe, nRe), V::Mul(dIm, nIm));
        D p = V::Mul(AtanRatio<V>(y, x), scale);
        p = V::Select(V::Less(p, zero), V::Add(p, belowZero), p);
        p = V::Select(V::Greater(p, zero), V::Add(p, aboveZero), p);
        p = V::Select(V::Greater(V::Load(freqBack + i), stepFreq), V::Add(p, step), p);
        // 0/0 where N vanishes shows as 0.
        V::Store(out + i, V::Select(V::Ordered(p), p, zero));
    }
}

template <class V>
void Phase(const PhaseInputs& in, const double* cos1, const double* sin1, const double* cos2,
           const double* sin2, const double* freqBack, double* out)
{
    if (in.secondOrder)
        PhaseKernel<V, true>(in, cos1, sin1, cos2, sin2, freqBack, out);
    else
        PhaseKernel<V, false>(in, cos1, sin1, cos2, sin2, freqBack, out);
}

// Above 18 a total loses 36, and 36 again if still above; below -18 likewise
// upwards. Each step is taken from the previous one, as the plain
// evaluation rounds it.
template <class V>
TIRO_POINT_STEP typename V::D WrapPhase(typename V::D v)
{
    using D = typename V::D;
    const D half = V::Set(18.0), turn = V::Set(36.0), minusHalf = V::Set(-18.0);
    const D down = V::Sub(v, turn);
    const D down2 = V::Select(V::Greater(down, half), V::Sub(down, turn), down);
    const D up = V::Add(v, turn);
    const D up2 = V::Select(V::Less(up, minusHalf), V::Add(up, turn), up);
    return V::Select(V::Greater(v, half), down2, V::Select(V::Less(v, minusHalf), up2, v));
}

// Four vectors of the total at a time, each added up in a register over all
// curves, so that every curve is read once and the total written once.
template <class V>
void SumCurves(const double* const* curves, int count, double* __restrict out, bool wrapPhase)
{
    using D = typename V::D;
    constexpr int kStep = 4 * V::kWidth;
    static_assert(kGridPoints % kStep == 0);
    for (int i = 0; i < kGridPoints; i += kStep) {
        const double* first = curves[0] + i;
        D t0 = V::Load(first), t1 = V::Load(first + V::kWidth);
        D t2 = V::Load(first + 2 * V::kWidth), t3 = V::Load(first + 3 * V::kWidth);
        for (int k = 1; k < count; ++k) {
            const double* c = curves[k] + i;
            t0 = V::Add(t0, V::Load(c));
            t1 = V::Add(t1, V::Load(c + V::kWidth));
            t2 = V::Add(t2, V::Load(c + 2 * V::kWidth));
            t3 = V::Add(t3, V::Load(c + 3 * V::kWidth));
        }
        if (wrapPhase) {
            t0 = WrapPhase<V>(t0);
            t1 = WrapPhase<V>(t1);
            t2 = WrapPhase<V>(t2);
            t3 = WrapPhase<V>(t3);
        }
        V::Store(out + i, t0);
        V::Store(out + i + V::kWidth, t1);
        V::Store(out + i + 2 * V::kWidth, t2);
        V::Store(out + i + 3 * V::kWidth, t3);
    }
}

template <class V>
constexpr CurveKernels MakeKernels(CurvePath path)
{
    return {path, MagnitudeKernel<V>, Phase<V>, SumCurves<V>};
}

#undef TIRO_POINT_STEP

} // namespace
} // namespace dsp

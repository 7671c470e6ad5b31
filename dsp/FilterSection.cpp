#include "dsp/FilterSection.h"

#include "dsp/FastMath.h"
#include "dsp/GridLoop.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace dsp {

int BandSectionKind(int peqBandType, bool bypassed)
{
    if (bypassed)
        return kUnity;
    if (peqBandType < 0 || peqBandType >= static_cast<int>(BandKindMap.size()))
        return 0;
    return BandKindMap[peqBandType];
}

Complex ComplexAdd(Complex x, Complex y)
{
    return {x.re + y.re, x.im + y.im};
}

double ComplexAbs(double re, double im)
{
    return std::sqrt(re * re + im * im);
}

namespace {

// The atan of the phase formula only sees -90..+90 degrees; each kind moves
// the folded value by 180 degrees where its true phase lies outside.
double CorrectPhase(const FilterSection& s, double p, double freqBack)
{
    switch (s.Kind) {
    case kHighPass2:
    case kProtoHighPass2:
    case kProtoHighPass2General:
        if (p < 0)
            p += 18;
        break;
    case kLowPass2:
    case kAllPass1Inverted:
    case kProtoLowPass2:
    case kProtoLowPass2General:
        if (p > 0)
            p -= 18;
        break;
    case kAllPass2:
        if (p > 0)
            p -= 18;
        if (freqBack > s.Freq)
            p += 18;
        break;
    case kLowShelf:
        if (s.Gain > 0 && p > 0)
            p -= 18;
        else if (s.Gain < 0 && p < 0)
            p += 18;
        break;
    case kHighShelf:
        if (s.Gain > 0 && p < 0)
            p += 18;
        else if (s.Gain < 0 && p > 0)
            p -= 18;
        break;
    default:
        break;
    }
    return p;
}

void MakeFlat(FilterSection& s)
{
    if (!s.Flat)
        s.Curve.fill(0.0);
    s.Flat = true;
}

// Equal numerator and denominator make the curve 0 everywhere, in either
// mode, for every kind whose phase correction leaves 0 alone.
bool IsFlatDesign(const FilterSection& s, const BiquadCoefficients& c)
{
    if (s.Kind == kUnity)
        return true;
    return s.Kind != kAllPass2 && c.b0 == c.a0 && c.b1 == c.a1 && c.b2 == c.a2;
}

} // namespace

void ComputeSectionCurveDirect(FilterSection& s)
{
    s.ComputedFrom.reset();
    BiquadCoefficients c;
    if (!DesignBiquad(s, c)) {
        s.Curve.fill(0.0);
        s.Flat = true;
        return;
    }
    for (int i = 0; i < kGridPoints; ++i) {
        const double w = std::numbers::pi * GridFrequency(i) / kNyquistHz;
        const Complex e1{std::cos(-1 * w), std::sin(-1 * w)};
        const Complex e2{std::cos(-2 * w), std::sin(-2 * w)};
        Complex n{c.b0, 0.0};
        n = ComplexAdd(n, {c.b1 * e1.re, c.b1 * e1.im});
        n = ComplexAdd(n, {c.b2 * e2.re, c.b2 * e2.im});
        Complex d{c.a0, 0.0};
        d = ComplexAdd(d, {c.a1 * e1.re, c.a1 * e1.im});
        d = ComplexAdd(d, {c.a2 * e2.re, c.a2 * e2.im});
        double v;
        if (!s.PhaseMode) {
            v = -20 * std::log10(ComplexAbs(d.re, d.im) / ComplexAbs(n.re, n.im));
        } else {
            const double p = std::atan((d.re * n.im - d.im * n.re) / (d.re * n.re + d.im * n.im))
                             * PhaseScale;
            v = CorrectPhase(s, p, w * kNyquistHz / std::numbers::pi);
        }
        s.Curve[i] = BoundedCurveValue(v);
    }
    s.Flat = false;
}

namespace {

// 10 / ln(10): dB of a power ratio from its natural logarithm.
constexpr double kDbPerNeper = 4.342944819032518276511;

// The loops below read the coefficients as locals and the grid and the curve
// through restrict pointers. Read through references, the compiler has to
// assume that storing a curve point may change a coefficient or a grid
// value, and would vectorise only behind run-time overlap checks, which it
// does not generate at -O2: the loops then ran one point at a time.
//
// N and D are summed term by term in the order of the plain evaluation, so
// both paths see the same bits and differ only in the logarithm or arc
// tangent at the end.
struct Terms {
    double b0, b1, b2, a0, a1, a2;
};

template <bool SecondOrder>
struct PointResponse {
    double nRe, nIm, dRe, dIm;
    PointResponse(const Terms& c, double cos1, double sin1, double cos2, double sin2)
    {
        nRe = c.b0 + c.b1 * cos1;
        nIm = c.b1 * sin1;
        dRe = c.a0 + c.a1 * cos1;
        dIm = c.a1 * sin1;
        if constexpr (SecondOrder) {
            nRe += c.b2 * cos2;
            nIm += c.b2 * sin2;
            dRe += c.a2 * cos2;
            dIm += c.a2 * sin2;
        }
    }
};

// |N/D| in dB as 10 log10 of the power ratio |N|^2/|D|^2. Where both powers
// lie inside the fast logarithm's range the result is within +-6166 dB, so
// these points need no bound. Returns false when some power lies outside
// that range (a zero or pole on the grid, an overflow); those points then
// still hold the logarithm of 1.
template <bool SecondOrder>
TIRO_GRID_LOOP bool MagnitudeCurve(const Terms c, const double* __restrict cos1,
                                   const double* __restrict sin1, const double* __restrict cos2,
                                   const double* __restrict sin2, double* __restrict out)
{
    // A 64-bit flag with a non-short-circuit test: in this form the
    // vectoriser keeps the flag in the lanes of the doubles.
    std::int64_t outside = 0;
    for (int i = 0; i < kGridPoints; ++i) {
        const PointResponse<SecondOrder> r(c, cos1[i], sin1[i], cos2[i], sin2[i]);
        const double n = r.nRe * r.nRe + r.nIm * r.nIm;
        const double d = r.dRe * r.dRe + r.dIm * r.dIm;
        const bool covered = fastmath::LnCoreCovers(n) & fastmath::LnCoreCovers(d);
        outside |= covered ? 0 : 1;
        out[i] = kDbPerNeper * fastmath::LnRatioCore(covered ? n : 1.0, covered ? d : 1.0);
    }
    return outside == 0;
}

// The rare points MagnitudeCurve left out, with the library logarithm and
// the bound the plain evaluation applies. The two logarithms are taken
// apart: n/d itself may overflow or vanish (n near the top of the range, d
// subnormal) where the plain evaluation's |D|/|N|, of square roots, does not.
template <bool SecondOrder>
void MagnitudeCurveOutsidePoints(const Terms c, const GridTables& g, double* out)
{
    for (int i = 0; i < kGridPoints; ++i) {
        const PointResponse<SecondOrder> r(c, g.cos1[i], g.sin1[i], g.cos2[i], g.sin2[i]);
        const double n = r.nRe * r.nRe + r.nIm * r.nIm;
        const double d = r.dRe * r.dRe + r.dIm * r.dIm;
        if (!fastmath::LnCoreCovers(n) || !fastmath::LnCoreCovers(d))
            out[i] = BoundedCurveValue(kDbPerNeper * (std::log(n) - std::log(d)));
    }
}

// CorrectPhase as numbers the phase loop applies to every point: add
// `belowZero` where p < 0, then `aboveZero` where p > 0, then `step` where
// the grid frequency lies above `stepFreq`. Adding 0 leaves a nonzero p as
// it is, so a kind uses only the moves it has.
struct PhaseMoves {
    double belowZero = 0.0;
    double aboveZero = 0.0;
    double stepFreq = HUGE_VAL;
    double step = 0.0;
};

PhaseMoves PhaseMovesOf(const FilterSection& s)
{
    PhaseMoves m;
    switch (s.Kind) {
    case kHighPass2:
    case kProtoHighPass2:
    case kProtoHighPass2General:
        m.belowZero = 18.0;
        break;
    case kLowPass2:
    case kAllPass1Inverted:
    case kProtoLowPass2:
    case kProtoLowPass2General:
        m.aboveZero = -18.0;
        break;
    case kAllPass2:
        m.aboveZero = -18.0;
        m.stepFreq = s.Freq;
        m.step = 18.0;
        break;
    case kLowShelf:
        if (s.Gain > 0)
            m.aboveZero = -18.0;
        else if (s.Gain < 0)
            m.belowZero = 18.0;
        break;
    case kHighShelf:
        if (s.Gain > 0)
            m.belowZero = 18.0;
        else if (s.Gain < 0)
            m.aboveZero = -18.0;
        break;
    default:
        break;
    }
    return m;
}

// The folded phase of N/D with the kind's moves. Phase values cannot leave
// +-36, so only a NaN (0/0 where N vanishes) needs the bound: it shows as 0.
template <bool SecondOrder>
TIRO_GRID_LOOP void PhaseCurve(const Terms c, const PhaseMoves m, const double scale,
                               const double* __restrict cos1, const double* __restrict sin1,
                               const double* __restrict cos2, const double* __restrict sin2,
                               const double* __restrict freqBack, double* __restrict out)
{
    for (int i = 0; i < kGridPoints; ++i) {
        const PointResponse<SecondOrder> r(c, cos1[i], sin1[i], cos2[i], sin2[i]);
        double p = fastmath::AtanRatio(r.dRe * r.nIm - r.dIm * r.nRe,
                                       r.dRe * r.nRe + r.dIm * r.nIm) * scale;
        p = p < 0 ? p + m.belowZero : p;
        p = p > 0 ? p + m.aboveZero : p;
        p = freqBack[i] > m.stepFreq ? p + m.step : p;
        out[i] = p == p ? p : 0.0;
    }
}

CurveInputs InputsOf(const FilterSection& s)
{
    return {s.Kind, s.Freq, s.Gain, s.Q, s.A, s.B, s.PhaseMode};
}

// Bit for bit, so that -0 and 0, or two NaNs, never stand for each other.
bool SameInputs(const CurveInputs& x, const CurveInputs& y)
{
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    const auto bitsF = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    return x.Kind == y.Kind && bits(x.Freq) == bits(y.Freq) && bits(x.Gain) == bits(y.Gain) &&
           bits(x.Q) == bits(y.Q) && bitsF(x.A) == bitsF(y.A) && bitsF(x.B) == bitsF(y.B) &&
           x.PhaseMode == y.PhaseMode;
}

} // namespace

void ComputeSectionCurve(FilterSection& s)
{
    if (s.Direct) {
        ComputeSectionCurveDirect(s);
        return;
    }
    const CurveInputs inputs = InputsOf(s);
    if (s.ComputedFrom && SameInputs(*s.ComputedFrom, inputs))
        return;
    s.ComputedFrom = inputs;
    BiquadCoefficients c;
    if (!DesignBiquad(s, c) || IsFlatDesign(s, c)) {
        MakeFlat(s);
        return;
    }
    const GridTables& g = Grid();
    const Terms t{c.b0, c.b1, c.b2, c.a0, c.a1, c.a2};
    const bool secondOrder = c.b2 != 0.0 || c.a2 != 0.0;
    const double *cos1 = g.cos1.data(), *sin1 = g.sin1.data();
    const double *cos2 = g.cos2.data(), *sin2 = g.sin2.data();
    double* out = s.Curve.data();
    if (!s.PhaseMode) {
        const bool covered = secondOrder
                                 ? MagnitudeCurve<true>(t, cos1, sin1, cos2, sin2, out)
                                 : MagnitudeCurve<false>(t, cos1, sin1, cos2, sin2, out);
        if (!covered) {
            if (secondOrder)
                MagnitudeCurveOutsidePoints<true>(t, g, out);
            else
                MagnitudeCurveOutsidePoints<false>(t, g, out);
        }
    } else {
        const PhaseMoves m = PhaseMovesOf(s);
        const double* freqBack = g.freqBack.data();
        if (secondOrder)
            PhaseCurve<true>(t, m, PhaseScale, cos1, sin1, cos2, sin2, freqBack, out);
        else
            PhaseCurve<false>(t, m, PhaseScale, cos1, sin1, cos2, sin2, freqBack, out);
    }
    s.Flat = false;
}

void SetSection(FilterSection& s, double gain, double freq, double q, int kind)
{
    s.Gain = gain;
    s.Freq = freq;
    s.Q = q;
    s.Kind = kind;
    ComputeSectionCurve(s);
}

void SetPrototypeSection(FilterSection& s, double gain, double freq, double q, int kind,
                         float a, float b)
{
    s.A = a;
    s.B = b;
    SetSection(s, gain, freq, q, kind);
}

} // namespace dsp

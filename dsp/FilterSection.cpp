#include "dsp/FilterSection.h"

#include "dsp/FastMath.h"

#include <cfloat>
#include <cmath>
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

double Bounded(double v)
{
    if (std::isnan(v))
        return 0.0;
    if (v > kCurveLimit)
        return kCurveLimit;
    if (v < -kCurveLimit)
        return -kCurveLimit;
    return v;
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
        s.Curve[i] = Bounded(v);
    }
    s.Flat = false;
}

namespace {

// 10 / ln(10): dB of a power ratio from its natural logarithm.
constexpr double kDbPerNeper = 4.342944819032518276511;

// The grid loops are built twice where the compiler can: for the vector
// units of current x86-64 processors and for the baseline, picked at load time.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define TIRO_GRID_LOOP __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define TIRO_GRID_LOOP
#endif

// Numerator N and denominator D of the section at grid point i.
template <bool SecondOrder>
struct PointResponse {
    double nRe, nIm, dRe, dIm;
    PointResponse(const BiquadCoefficients& c, const GridTables& g, int i)
    {
        nRe = c.b0 + c.b1 * g.cos1[i];
        nIm = c.b1 * g.sin1[i];
        dRe = c.a0 + c.a1 * g.cos1[i];
        dIm = c.a1 * g.sin1[i];
        if constexpr (SecondOrder) {
            nRe += c.b2 * g.cos2[i];
            nIm += c.b2 * g.sin2[i];
            dRe += c.a2 * g.cos2[i];
            dIm += c.a2 * g.sin2[i];
        }
    }
};

// |N/D| in dB as 10 log10 of the power ratio. Returns false when some ratio
// lies outside the fast logarithm's range (a zero or pole on the grid, an
// overflow); those points then still hold the logarithm of 1.
template <bool SecondOrder>
TIRO_GRID_LOOP bool MagnitudeCurve(const BiquadCoefficients& c, const GridTables& g, double* out)
{
    int outside = 0;
    for (int i = 0; i < kGridPoints; ++i) {
        const PointResponse<SecondOrder> r(c, g, i);
        const double ratio = (r.nRe * r.nRe + r.nIm * r.nIm) / (r.dRe * r.dRe + r.dIm * r.dIm);
        const bool covered = fastmath::LnCoreCovers(ratio);
        outside |= !covered;
        out[i] = kDbPerNeper * fastmath::LnCore(covered ? ratio : 1.0);
    }
    return outside == 0;
}

template <bool SecondOrder>
void MagnitudeCurveOutsidePoints(const BiquadCoefficients& c, const GridTables& g, double* out)
{
    for (int i = 0; i < kGridPoints; ++i) {
        const PointResponse<SecondOrder> r(c, g, i);
        const double ratio = (r.nRe * r.nRe + r.nIm * r.nIm) / (r.dRe * r.dRe + r.dIm * r.dIm);
        if (!fastmath::LnCoreCovers(ratio))
            out[i] = kDbPerNeper * std::log(ratio);
    }
}

// The folded phase of N/D, before the kind's corrections.
template <bool SecondOrder>
TIRO_GRID_LOOP void PhaseCurve(const BiquadCoefficients& c, const GridTables& g, double* out)
{
    for (int i = 0; i < kGridPoints; ++i) {
        const PointResponse<SecondOrder> r(c, g, i);
        const double t = (r.dRe * r.nIm - r.dIm * r.nRe) / (r.dRe * r.nRe + r.dIm * r.nIm);
        out[i] = fastmath::Atan(t) * PhaseScale;
    }
}

TIRO_GRID_LOOP void AddWhere(double* p, bool below, double limit, double step)
{
    if (below) {
        for (int i = 0; i < kGridPoints; ++i)
            p[i] = p[i] < limit ? p[i] + step : p[i];
    } else {
        for (int i = 0; i < kGridPoints; ++i)
            p[i] = p[i] > limit ? p[i] + step : p[i];
    }
}

// The same corrections as CorrectPhase, one kind at a time over the grid.
void CorrectPhaseCurve(const FilterSection& s, double* p, const GridTables& g)
{
    switch (s.Kind) {
    case kHighPass2:
    case kProtoHighPass2:
    case kProtoHighPass2General:
        AddWhere(p, true, 0.0, 18.0);
        break;
    case kLowPass2:
    case kAllPass1Inverted:
    case kProtoLowPass2:
    case kProtoLowPass2General:
        AddWhere(p, false, 0.0, -18.0);
        break;
    case kAllPass2:
        AddWhere(p, false, 0.0, -18.0);
        for (int i = 0; i < kGridPoints; ++i)
            p[i] = g.freqBack[i] > s.Freq ? p[i] + 18 : p[i];
        break;
    case kLowShelf:
        if (s.Gain > 0)
            AddWhere(p, false, 0.0, -18.0);
        else if (s.Gain < 0)
            AddWhere(p, true, 0.0, 18.0);
        break;
    case kHighShelf:
        if (s.Gain > 0)
            AddWhere(p, true, 0.0, 18.0);
        else if (s.Gain < 0)
            AddWhere(p, false, 0.0, -18.0);
        break;
    default:
        break;
    }
}

TIRO_GRID_LOOP void BoundCurve(double* v)
{
    for (int i = 0; i < kGridPoints; ++i) {
        double x = v[i];
        x = x > kCurveLimit ? kCurveLimit : x;
        x = x < -kCurveLimit ? -kCurveLimit : x;
        v[i] = x == x ? x : 0.0;
    }
}

} // namespace

void ComputeSectionCurve(FilterSection& s)
{
    if (s.Direct) {
        ComputeSectionCurveDirect(s);
        return;
    }
    BiquadCoefficients c;
    if (!DesignBiquad(s, c) || IsFlatDesign(s, c)) {
        MakeFlat(s);
        return;
    }
    const GridTables& g = Grid();
    const bool secondOrder = c.b2 != 0.0 || c.a2 != 0.0;
    double* out = s.Curve.data();
    if (!s.PhaseMode) {
        const bool covered =
            secondOrder ? MagnitudeCurve<true>(c, g, out) : MagnitudeCurve<false>(c, g, out);
        if (!covered) {
            if (secondOrder)
                MagnitudeCurveOutsidePoints<true>(c, g, out);
            else
                MagnitudeCurveOutsidePoints<false>(c, g, out);
        }
    } else {
        if (secondOrder)
            PhaseCurve<true>(c, g, out);
        else
            PhaseCurve<false>(c, g, out);
        CorrectPhaseCurve(s, out, g);
    }
    BoundCurve(out);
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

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

namespace {

bool UsesQ(int kind)
{
    return (kind >= kPeak && kind <= kBandPass2) || kind == kAllPass2;
}

bool UsesPrototype(int kind)
{
    return kind >= kProtoLowPass1 && kind <= kProtoHighPass2General;
}

bool HasDesign(const FilterSection& s)
{
    if (s.Kind < kPeak || s.Kind > kAllPass2)
        return false;
    if (s.Kind == kUnity)
        return true;
    if (!(s.Freq > 0.0 && s.Freq < kNyquistHz))
        return false;
    if (UsesQ(s.Kind) && !(s.Q > 0.0 && std::isfinite(s.Q)))
        return false;
    if (s.Kind <= kHighShelf && !std::isfinite(s.Gain))
        return false;
    if (UsesPrototype(s.Kind) && !(std::isfinite(s.A) && std::isfinite(s.B)))
        return false;
    if (s.Kind == kProtoLowPass1 && s.A == 0.0f)
        return false;
    if (s.Kind == kProtoLowPass2General && s.B == 0.0f)
        return false;
    return true;
}

} // namespace

bool DesignBiquad(const FilterSection& s, BiquadCoefficients& c)
{
    if (!HasDesign(s))
        return false;
    const double K = std::tan(std::numbers::pi * s.Freq / kSampleRateHz);
    const double Q = s.Q;
    const double G = s.Gain;
    const double A = s.A;
    const double B = s.B;
    double D = 1.0;
    BiquadCoefficients r;
    switch (s.Kind) {
    case kPeak:
        if (G >= 0) {
            const double V = std::pow(10.0, 0.05 * G);
            D = 1 + K / Q + K * K;
            r.b0 = (1 + V * K / Q + K * K) / D;
            r.b1 = 2 * (K * K - 1) / D;
            r.b2 = (1 - V * K / Q + K * K) / D;
            r.a1 = r.b1;
            r.a2 = (1 - K / Q + K * K) / D;
        } else {
            const double V = std::pow(10.0, -0.05 * G);
            D = 1 + V * K / Q + K * K;
            r.b0 = (1 + K / Q + K * K) / D;
            r.b1 = 2 * (K * K - 1) / D;
            r.b2 = (1 - K / Q + K * K) / D;
            r.a1 = r.b1;
            r.a2 = (1 - V * K / Q + K * K) / D;
        }
        break;
    case kLowShelf:
        if (G >= 0) {
            const double V = std::pow(10.0, 0.05 * G);
            D = 1 + K / Q + K * K;
            r.b0 = (1 + std::sqrt(V) * K / Q + V * K * K) / D;
            r.b1 = 2 * (V * K * K - 1) / D;
            r.b2 = (1 - std::sqrt(V) * K / Q + V * K * K) / D;
            r.a1 = 2 * (K * K - 1) / D;
            r.a2 = (1 - K / Q + K * K) / D;
        } else {
            const double V = std::pow(10.0, -0.05 * G);
            D = 1 + std::sqrt(V) * K / Q + V * K * K;
            r.b0 = (1 + K / Q + K * K) / D;
            r.b1 = 2 * (K * K - 1) / D;
            r.b2 = (1 - K / Q + K * K) / D;
            r.a1 = 2 * (V * K * K - 1) / D;
            r.a2 = (1 - std::sqrt(V) * K / Q + V * K * K) / D;
        }
        break;
    case kHighShelf:
        if (G >= 0) {
            const double V = std::pow(10.0, 0.05 * G);
            D = 1 + K / Q + K * K;
            r.b0 = (V + std::sqrt(V) * K / Q + K * K) / D;
            r.b1 = 2 * (K * K - V) / D;
            r.b2 = (V - std::sqrt(V) * K / Q + K * K) / D;
            r.a1 = 2 * (K * K - 1) / D;
            r.a2 = (1 - K / Q + K * K) / D;
        } else {
            // The cut form scales numerator and denominator by different
            // divisors; their ratio is 1/V, so the shelf still ends at -G dB.
            const double V = std::pow(10.0, -0.05 * G);
            const double Db = V + std::sqrt(V) * K / Q + K * K;
            const double Da = 1 + std::sqrt(1 / V) * K / Q + K * K / V;
            r.b0 = (1 + K / Q + K * K) / Db;
            r.b1 = 2 * (K * K - 1) / Db;
            r.b2 = (1 - K / Q + K * K) / Db;
            r.a1 = 2 * (K * K / V - 1) / Da;
            r.a2 = (1 - std::sqrt(1 / V) * K / Q + K * K / V) / Da;
        }
        break;
    case kHighPass2:
        D = 1 + K / Q + K * K;
        r.b0 = 1 / D;
        r.b1 = -2 / D;
        r.b2 = 1 / D;
        r.a1 = 2 * (K * K - 1) / D;
        r.a2 = (1 - K / Q + K * K) / D;
        break;
    case kLowPass2:
        D = 1 + K / Q + K * K;
        r.b0 = K * K / D;
        r.b1 = 2 * K * K / D;
        r.b2 = K * K / D;
        r.a1 = 2 * (K * K - 1) / D;
        r.a2 = (1 - K / Q + K * K) / D;
        break;
    case kBandPass2:
        D = Q + K + Q * K * K;
        r.b0 = 2 * K / D;
        r.b1 = 0;
        r.b2 = -2 * K / D;
        r.a1 = 2 * Q * (K * K - 1) / D;
        r.a2 = (Q - K + Q * K * K) / D;
        break;
    case kAllPass1Inverted: {
        D = 1 + K;
        const double t = (1 - K) / D;
        r.b0 = t;
        r.b1 = -1;
        r.b2 = 0;
        r.a1 = -t;
        r.a2 = 0;
        break;
    }
    case kLowPass1:
        D = 1 + K;
        r.b0 = K / D;
        r.b1 = K / D;
        r.b2 = 0;
        r.a1 = (K - 1) / D;
        r.a2 = 0;
        break;
    case kAllPass1: {
        D = K + 1;
        const double t = (K - 1) / D;
        r.b0 = t;
        r.b1 = 1;
        r.b2 = 0;
        r.a1 = t;
        r.a2 = 0;
        break;
    }
    case kUnity:
        break;
    case kProtoLowPass1:
        D = 1 + K / A;
        r.b0 = (K / A) / D;
        r.b1 = (K / A) / D;
        r.b2 = 0;
        r.a1 = (K / A - 1) / D;
        r.a2 = 0;
        break;
    case kProtoLowPass2:
        D = 1 + A * K + K * K;
        r.b0 = K * K / D;
        r.b1 = 2 * K * K / D;
        r.b2 = K * K / D;
        r.a1 = 2 * (K * K - 1) / D;
        r.a2 = (1 - A * K + K * K) / D;
        break;
    case kProtoLowPass2General:
        D = 1 + (A / B) * K + K * K / B;
        r.b0 = (K * K / B) / D;
        r.b1 = (2 * K * K / B) / D;
        r.b2 = (K * K / B) / D;
        r.a1 = 2 * (K * K / B - 1) / D;
        r.a2 = (1 - (A / B) * K + K * K / B) / D;
        break;
    case kProtoHighPass1:
        D = 1 + A * K;
        r.b0 = 1 / D;
        r.b1 = -1 / D;
        r.b2 = 0;
        r.a1 = (A * K - 1) / D;
        r.a2 = 0;
        break;
    case kProtoHighPass2:
        D = 1 + A * K + K * K;
        r.b0 = 1 / D;
        r.b1 = -2 / D;
        r.b2 = 1 / D;
        r.a1 = 2 * (K * K - 1) / D;
        r.a2 = (1 - A * K + K * K) / D;
        break;
    case kProtoHighPass2General:
        D = 1 + A * K + B * K * K;
        r.b0 = 1 / D;
        r.b1 = -2 / D;
        r.b2 = 1 / D;
        r.a1 = 2 * (B * K * K - 1) / D;
        r.a2 = (1 - A * K + B * K * K) / D;
        break;
    case kAllPass2:
        D = 1 + K / Q + K * K;
        r.b0 = (1 - K / Q + K * K) / D;
        r.b1 = 2 * (K * K - 1) / D;
        r.b2 = (1 + K / Q + K * K) / D;
        r.a1 = r.b1;
        r.a2 = r.b0;
        break;
    }
    c = r;
    return true;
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

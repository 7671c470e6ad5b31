#include "dsp/FilterSection.h"

#include "dsp/CurveKernels.h"
#include "dsp/CurveKernelsScalar.h"

#include <atomic>
#include <bit>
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

std::uint64_t NewStamp()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

void CurveWritten(FilterSection& s)
{
    s.ComputedFrom.reset();
    s.Stamp = NewStamp();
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
    CurveWritten(s);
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

// The terms of a numerator or denominator p0 + p1 z^-1 + p2 z^-2 (see
// PowerTerms). s = p0 + p1 + p2 and t = p0 - p1 + p2 cancel to small values
// where the section has a zero or pole near 0 Hz or 48 kHz (every high-pass
// and low-pass does); p0 + p2 is carried with its rounding error so that
// each of them is rounded once, not after a cancellation.
PowerTerms PowerTermsOf(double p0, double p1, double p2)
{
    const double outer = p0 + p2;
    const double part = outer - p0;
    const double outerError = (p0 - (outer - part)) + (p2 - part);
    const double a = p0 - p2;
    return {(outer + p1) + outerError, (outer - p1) + outerError, 4 * a * a};
}

// The terms of PowerTermsOf divided by sqrt(a4) = 2 |p0 - p2|, for the
// normalised power (s - t r)^2 + r (see PowerForms), and log10 sqrt(a4) in
// `log10Root` (of the root rounded to double: off by 1e-15 dB at most, and
// a numerator and denominator swapped still give exact opposites). s and t are carried in extended precision to the division,
// so each is rounded once, as PowerTermsOf rounds them. False, and nothing
// set, for p0 = p2 (no a4) or terms the loop cannot take.
bool NormalisedTermsOf(double p0, double p1, double p2, PowerTerms& terms, double& log10Root)
{
    const long double root = 2 * std::fabs(static_cast<long double>(p0) - p2);
    if (!(root > 0) || !std::isfinite(root))
        return false;
    const double outer = p0 + p2;
    const double part = outer - p0;
    const double outerError = (p0 - (outer - part)) + (p2 - part);
    const long double s = (static_cast<long double>(outer) + p1) + outerError;
    const long double t = (static_cast<long double>(outer) - p1) + outerError;
    const PowerTerms scaled{static_cast<double>(s / root), static_cast<double>(t / root), 1.0};
    const auto fits = [](double v) { return std::fabs(v) <= kLargestPowerTerm; };
    if (!fits(scaled.s) || !fits(scaled.t))
        return false;
    terms = scaled;
    log10Root = std::log10(static_cast<double>(root));
    return true;
}

bool FitsTheLoop(const PowerTerms& t)
{
    const auto fits = [](double v) { return std::fabs(v) <= kLargestPowerTerm; };
    return fits(t.s) && fits(t.t) && fits(t.a4);
}

// Whether the power (s - t r)^2 + a4 r, as the loop forms it, stays normal
// at every r >= rLow, known from the terms alone. Both of its parts are
// never negative, so either one alone bounds it from below: a4 r, or the
// square where s and t have no common sign and so cannot cancel. A power
// that may vanish (a zero close to the grid) is checked point by point.
// The factor 2 leaves room for the rounding of the products.
bool PowerStaysNormal(const PowerTerms& t, double rLow)
{
    constexpr double kFloor = 2 * kSmallestPower;
    if (t.a4 * rLow >= kFloor)
        return true;
    if (!(t.s * t.t <= 0.0))
        return false;
    const double low = std::fabs(t.s) + std::fabs(t.t) * rLow;
    return low * low >= kFloor;
}

// The curve of a section the magnitude loop could not take whole: some
// |N|^2 or |D|^2 lies outside the normal range (a zero or pole on the grid),
// or the terms are too large for the loop (designs far beyond the unit's
// range). Point by point, the powers are formed as the loop forms them where
// the terms are finite; where a power is still out of range (or a term is
// not finite) the point is evaluated as the plain evaluation does, with the
// library logarithm and its bound. Those logarithms are taken apart, since
// n/d itself may overflow or vanish where |D|/|N|, of square roots, does not.
void MagnitudeOutsidePoints(const BiquadCoefficients& c, const PowerTerms& n, const PowerTerms& d,
                            double* out)
{
    const auto finite = [](const PowerTerms& t) {
        return std::isfinite(t.s) && std::isfinite(t.t) && std::isfinite(t.a4);
    };
    const bool termsFinite = finite(n) && finite(d);
    // The range the logarithm of the loops takes.
    const auto inRange = [](double p) { return p >= kSmallestPower && p <= 1e300; };
    const GridTables& g = Grid();
    for (int i = 0; i < kGridPoints; ++i) {
        if (termsFinite) {
            const double pn = Power<Scalar>(n, g.tanHalfSq[i]);
            const double pd = Power<Scalar>(d, g.tanHalfSq[i]);
            if (inRange(pn) && inRange(pd)) {
                out[i] = DbOfRatio<Scalar>(pn, pd);
                continue;
            }
        }
        const double nRe = c.b0 + c.b1 * g.cos1[i] + c.b2 * g.cos2[i];
        const double nIm = c.b1 * g.sin1[i] + c.b2 * g.sin2[i];
        const double dRe = c.a0 + c.a1 * g.cos1[i] + c.a2 * g.cos2[i];
        const double dIm = c.a1 * g.sin1[i] + c.a2 * g.sin2[i];
        const double pn = nRe * nRe + nIm * nIm;
        const double pd = dRe * dRe + dIm * dIm;
        out[i] = BoundedCurveValue(kDbPerNeper * (std::log(pn) - std::log(pd)));
    }
}

// CorrectPhase as numbers the phase loop applies to every point: add
// `belowZero` where p < 0, then `aboveZero` where p > 0, then `step` where
// the grid frequency lies above `stepFreq`. Adding 0 leaves a nonzero p as
// it is, so a kind uses only the moves it has.
void SetPhaseMoves(const FilterSection& s, PhaseInputs& m)
{
    m.belowZero = 0.0;
    m.aboveZero = 0.0;
    m.stepFreq = HUGE_VAL;
    m.step = 0.0;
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
    s.Stamp = NewStamp();
    BiquadCoefficients c;
    if (!DesignBiquad(s, c) || IsFlatDesign(s, c)) {
        MakeFlat(s);
        return;
    }
    const GridTables& g = Grid();
    double* out = s.Curve.data();
    if (!s.PhaseMode) {
        // The phase of a section never needs these terms, so they are made
        // here; a curve whose points all lie in range costs one loop.
        const PowerTerms n = PowerTermsOf(c.b0, c.b1, c.b2);
        const PowerTerms d = PowerTermsOf(c.a0, c.a1, c.a2);
        const double* r = g.tanHalfSq.data();
        const double rLow = g.tanHalfSq[0];
        const bool fit = FitsTheLoop(n) && FitsTheLoop(d);
        const bool nNormal = PowerStaysNormal(n, rLow);
        const bool dNormal = PowerStaysNormal(d, rLow);
        // Divided by their a4s where the powers as they are would stay in
        // range too (the values then differ by a rounding only): every band;
        // the high-passes and low-passes of second order have a numerator
        // that is a square.
        PowerTerms nDivided, dDivided;
        double nRoot = 0, dRoot = 0;
        bool inRange = false;
        if (fit && dNormal && NormalisedTermsOf(c.a0, c.a1, c.a2, dDivided, dRoot) &&
            nNormal && NormalisedTermsOf(c.b0, c.b1, c.b2, nDivided, nRoot)) {
            const double offset = 20 * (nRoot - dRoot);
            inRange = Kernels().magnitude(nDivided, dDivided, offset, r, out,
                                          PowerForms::Normalised, false);
        } else if (fit && dNormal && n.a4 == 0.0 &&
                   NormalisedTermsOf(c.a0, c.a1, c.a2, dDivided, dRoot)) {
            const double offset = -20 * dRoot;
            inRange = Kernels().magnitude(n, dDivided, offset, r, out,
                                          PowerForms::SquareOverNormalised, !nNormal);
        } else if (fit) {
            inRange = Kernels().magnitude(n, d, 0.0, r, out, PowerForms::General,
                                          !nNormal || !dNormal);
        }
        if (!inRange)
            MagnitudeOutsidePoints(c, n, d, out);
    } else {
        // The folded phase of N/D: the atan of the phase formula only sees
        // -90..+90 degrees, and the kind's moves bring it into view. Phase
        // values cannot leave +-36, so only a NaN (0/0 where N vanishes)
        // needs the bound: it shows as 0.
        PhaseInputs in{c.b0, c.b1, c.b2, c.a0, c.a1, c.a2, c.b2 != 0.0 || c.a2 != 0.0,
                       0.0, 0.0, 0.0, 0.0, PhaseScale};
        SetPhaseMoves(s, in);
        Kernels().phase(in, g.cos1.data(), g.sin1.data(), g.cos2.data(), g.sin2.data(),
                        g.freqBack.data(), out);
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

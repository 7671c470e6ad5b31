#pragma once

#include "dsp/FrequencyGrid.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace dsp {

// Section kinds: how a section is designed.
enum SectionKind : int {
    kPeak = 1,
    kLowShelf = 2,
    kHighShelf = 3,
    kHighPass2 = 4,
    kLowPass2 = 5,
    kBandPass2 = 6,
    kAllPass1Inverted = 7,
    kLowPass1 = 8,
    kAllPass1 = 9,
    kUnity = 10,
    kProtoLowPass1 = 11,          // 1/(A s + 1)
    kProtoLowPass2 = 12,          // 1/(s^2 + A s + 1)
    kProtoLowPass2General = 13,   // 1/(B s^2 + A s + 1)
    kProtoHighPass1 = 14,         // s/(s + A)
    kProtoHighPass2 = 15,         // s^2/(s^2 + A s + 1)
    kProtoHighPass2General = 16,  // s^2/(s^2 + A s + B)
    kAllPass2 = 17,
};

// Section kind of an equaliser band by its band type (0 Peak, 1 Low Shelf,
// 2 High Shelf, 3 Low Pass, 4 High Pass, 5 Allpass 1, 6 Allpass 2).
inline constexpr std::array<int, 7> BandKindMap = {1, 2, 3, 5, 4, 7, 17};

// The kind a band is designed with. A band type that the unit or a file got
// wrong gives 0, a kind that evaluates as flat.
int BandSectionKind(int peqBandType, bool bypassed);

// What a section's curve is computed from.
struct CurveInputs {
    int Kind;
    double Freq, Gain, Q;
    float A, B;
    bool PhaseMode;
};

// One designed filter and its curve on the frequency grid: dB in magnitude
// mode, tens of degrees in phase mode.
struct FilterSection {
    float A = 0.0f; // analog prototype coefficients (kinds 11 to 16)
    float B = 0.0f;
    bool PhaseMode = false;
    int Kind = kUnity;
    double Freq = 1000.0;
    double Gain = 0.0;
    double Q = 0.4;
    alignas(64) std::array<double, kGridPoints> Curve{};

    // The curve is known to be 0 at every point, so a sum may skip it.
    bool Flat = true;
    // Evaluate point by point with the section's own trigonometry instead of
    // the grid tables; kept to check and measure the fast path against.
    bool Direct = false;
    // The inputs of the fast computation that produced Curve. The windows
    // set all five bands after a change of one, and a refresh sets every
    // band of every window: a section set to exactly what it already has
    // keeps its curve. Empty when Curve came from anywhere else; code that
    // writes Curve directly must call CurveWritten.
    std::optional<CurveInputs> ComputedFrom;
    // Changes whenever Curve does, to a value no curve had before (a copy
    // of the section keeps it, with the curve): a sum may keep what it added
    // from curves whose stamps it has seen.
    std::uint64_t Stamp = 0;
};

// For code that wrote the curve itself: empties ComputedFrom and takes a new
// stamp.
void CurveWritten(FilterSection& s);

struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
};

// Designs the section by the bilinear transform at 96 kHz. Returns false and
// leaves c alone for a kind outside 1..17, and for parameters the design has
// no answer for: a frequency that is not inside (0, 48000) Hz, a Q that is
// not a positive number where the kind uses Q, a gain or prototype
// coefficient that is not finite, or a zero divisor coefficient.
bool DesignBiquad(const FilterSection& s, BiquadCoefficients& c);

// Stores the parameters (A and B keep their values) and computes the curve.
void SetSection(FilterSection& s, double gain, double freq, double q, int kind);
// As SetSection, and stores A and B as well.
void SetPrototypeSection(FilterSection& s, double gain, double freq, double q, int kind,
                         float a, float b);

// Designs the section and fills Curve. A section that cannot be designed is
// flat. Curve values are always finite and within +-kCurveLimit. Outside
// the plain mode, a section whose Curve was computed from the same inputs
// (compared bit for bit) is left as it is.
void ComputeSectionCurve(FilterSection& s);

// The plain evaluation: trigonometry, absolute values and logarithm per point,
// exactly as the curve is defined. ComputeSectionCurve gives its phase to the
// last bits, and its magnitude within the plain evaluation's own rounding
// (1e-6 dB above -60 dB, 1e-3 dB in deep stop bands; the grid loops are the
// closer of the two to the exact value).
void ComputeSectionCurveDirect(FilterSection& s);

// A bound on curve values, so that a pole or zero on the grid or a design
// beyond its range cannot hand an infinity or NaN to the plot.
inline constexpr double kCurveLimit = 10000.0;

// A value made fit for a curve, a pixel position or a printed number: NaN
// becomes 0, anything beyond +-kCurveLimit (infinities too) is held there.
inline double BoundedCurveValue(double v)
{
    if (std::isnan(v))
        return 0.0;
    if (v > kCurveLimit)
        return kCurveLimit;
    if (v < -kCurveLimit)
        return -kCurveLimit;
    return v;
}

// A frequency made fit for a handle's position or a printed annotation: NaN
// and anything below 0 become 0, anything above the Nyquist frequency
// (infinity too) is held there. The curve bound would hold every frequency
// from 10 kHz up at 10 kHz.
inline double BoundedFrequency(double hz)
{
    if (!(hz > 0.0))
        return 0.0;
    return hz < kNyquistHz ? hz : kNyquistHz;
}

struct Complex {
    double re = 0.0;
    double im = 0.0;
};

Complex ComplexAdd(Complex x, Complex y);
double ComplexAbs(double re, double im);

} // namespace dsp

#pragma once

// The loops over the grid, built once for each instruction set the editor
// runs on and chosen when first used: the baseline of every x86-64 processor
// (SSE2, two doubles at a time), AVX2 with fused multiply-add (four) and
// AVX-512 (eight). Other processors get the same loops one point at a time.

#include <cfloat>

namespace dsp {

enum class CurvePath { Baseline, Avx2, Avx512 };

// |N|^2 / cos^4(w/2) of a section's numerator, a polynomial in
// r = tan^2(w/2): (s - t r)^2 + a4 r, with s = N(1), t = N(-1) and a4 the
// square of twice the difference of the outer coefficients. The same for the
// denominator. A sum of two squares, unlike the expanded polynomial, loses
// no more to rounding near a resonance than N itself does.
struct PowerTerms {
    double s, t, a4;
};

// How the magnitude loop forms the two powers. Divided by its a4, a power
// is (s - t r)^2 + r with the terms divided by sqrt(a4): one product fewer a
// point, and never below r, so never out of range; the loop then adds
// 10 log10 of the ratio of the a4s, given as offsetDb.
enum class PowerForms {
    General,              // both (s - t r)^2 + a4 r
    SquareOverNormalised, // numerator (s - t r)^2 (a4 = 0), denominator divided
    Normalised,           // both divided by their a4 (the loop ignores a4)
};

// The smallest power the magnitude loop takes: its logarithm moves the
// denominator to the numerator's binary order, which may lie one below.
inline constexpr double kSmallestPower = 2 * DBL_MIN;

// The magnitude loop takes terms up to this size (in magnitude): r stays
// below 10^5 on the grid, so no power can overflow.
inline constexpr double kLargestPowerTerm = 1e100;

// The coefficients of one section and what its phase curve moves (see
// PhaseMovesOf in FilterSection.cpp).
struct PhaseInputs {
    double b0, b1, b2, a0, a1, a2;
    bool secondOrder;
    double belowZero, aboveZero, stepFreq, step;
    double scale;
};

struct CurveKernels {
    CurvePath path;
    // dB of |N|^2/|D|^2 plus offsetDb at every grid point, from the grid's
    // r, for terms within kLargestPowerTerm, the powers formed as `forms`
    // says. With checkRange, returns false when some power lies below
    // kSmallestPower (zero or nearly); the values written for those points
    // mean nothing and the caller computes them. Without, the caller knows
    // that none does (normalised powers never do).
    bool (*magnitude)(const PowerTerms& n, const PowerTerms& d, double offsetDb, const double* r,
                      double* out, PowerForms forms, bool checkRange);
    // The folded phase of N/D with the moves, from the grid's e^(-jkw)
    // tables (the same arithmetic, operation for operation, on every path).
    void (*phase)(const PhaseInputs& in, const double* cos1, const double* sin1,
                  const double* cos2, const double* sin2, const double* freqBack,
                  double* out);
    // out = ((c0 + c1) + c2) ... at every point, for count >= 1 curves (out
    // may not be one of them); with wrapPhase each total then wrapped
    // towards -18 .. 18 as the phase total is (see SumCurves in CurveSum.h).
    void (*sum)(const double* const* curves, int count, double* out, bool wrapPhase);
};

// The loops of the path in use: the widest this processor runs, unless a
// test or bench forced another.
const CurveKernels& Kernels();

// For tests and benches only: computes every later curve on `path`. Returns
// false, and changes nothing, when this processor cannot run it.
bool ForceCurvePath(CurvePath path);
// The widest path this processor runs, and the paths it runs.
CurvePath NativeCurvePath();
bool CurvePathRuns(CurvePath path);
const char* CurvePathName(CurvePath path);
inline constexpr CurvePath kAllCurvePaths[] = {CurvePath::Baseline, CurvePath::Avx2,
                                               CurvePath::Avx512};

} // namespace dsp

#pragma once

#include <array>

namespace dsp {

// Every curve has one point per grid frequency: 4096 logarithmic steps from
// 1 Hz up to (not including) the 48 kHz Nyquist frequency of the unit's 96 kHz
// processing.
inline constexpr int kGridPoints = 4096;
inline constexpr double kNyquistHz = 48000.0;
inline constexpr double kSampleRateHz = 96000.0;

// Tens of degrees per radian: phase curves are in tens of degrees so that
// they share the dB axis range (-18 .. 18 is -180 .. 180 degrees).
extern const double PhaseScale;

// Frequency of grid point i (i may lie outside the grid).
double GridFrequency(int i);

// Grid position of a frequency, always finite: a frequency that is not a
// positive number sits at 0, an infinite one at the end of the grid.
double GridX(double freqHz);

// Per-point values that depend only on the grid, computed once. The
// trigonometric terms are e^(-jkw) for k = 1, 2 at w = pi * f / 48000, and
// tan^2(w/2), the squared frequency of the analog prototype that the bilinear
// transform maps to w: the magnitude of a section is a ratio of two
// polynomials in it.
struct GridTables {
    alignas(64) std::array<double, kGridPoints> freq;     // f(i)
    alignas(64) std::array<double, kGridPoints> omega;    // w(i)
    alignas(64) std::array<double, kGridPoints> freqBack; // w(i) * 48000 / pi
    alignas(64) std::array<double, kGridPoints> cos1;     // cos(-w)
    alignas(64) std::array<double, kGridPoints> sin1;     // sin(-w)
    alignas(64) std::array<double, kGridPoints> cos2;     // cos(-2w)
    alignas(64) std::array<double, kGridPoints> sin2;     // sin(-2w)
    alignas(64) std::array<double, kGridPoints> tanHalfSq; // tan^2(w/2)
};

const GridTables& Grid();

} // namespace dsp

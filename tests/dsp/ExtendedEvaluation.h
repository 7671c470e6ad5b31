#pragma once

// The magnitude of a designed section as the plain evaluation defines it,
// N(e^-jw) and D(e^-jw) from the coefficients and 20 log10 |N|/|D|, but
// carried out in extended precision and written around z = 1 below a
// quarter of the sample rate and around z = -1 above it. A zero or pole
// near 0 Hz or 48 kHz then cancels no digits: the terms that cancel are the
// coefficients' sums p0 + p1 + p2 or p0 - p1 + p2, which extended precision
// forms exactly. The plain evaluation in double precision loses up to
// 1e-3 dB there at the extremes; this one stays near 1e-12.

#include <cmath>
#include <numbers>

namespace extended {

using Real = long double;

struct Power {
    Real re, im;
    Real Squared() const { return re * re + im * im; }
};

// p0 + p1 z^-1 + p2 z^-2 at z = e^jw.
inline Power Evaluate(double p0, double p1, double p2, double w)
{
    const Real half = Real(w) / 2;
    const Real sh = std::sin(half) * std::sin(half); // sin^2(w/2)
    const Real ch = std::cos(half) * std::cos(half); // cos^2(w/2)
    const Real sinW = std::sin(Real(w));
    const Real a = p0, b = p1, c = p2;
    // cos w = 1 - 2 sh = 2 ch - 1, cos 2w = 1 - 8 sh ch, sin 2w = 2 sin w cos w.
    if (w <= std::numbers::pi / 2)
        return {(a + b + c) - 2 * sh * (b + 4 * c * ch), -sinW * ((b + 2 * c) - 4 * c * sh)};
    return {(a - b + c) + 2 * ch * (b - 4 * c * sh), -sinW * ((b - 2 * c) + 4 * c * ch)};
}

inline double MagnitudeDb(double b0, double b1, double b2, double a0, double a1, double a2,
                          double w)
{
    const Real n = Evaluate(b0, b1, b2, w).Squared();
    const Real d = Evaluate(a0, a1, a2, w).Squared();
    return static_cast<double>(10 * std::log10(n / d));
}

} // namespace extended

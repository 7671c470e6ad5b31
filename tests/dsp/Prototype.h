#pragma once

// An evaluation of each section kind that shares nothing with the engine's
// coefficient algebra: the analog prototype H(s) of the kind at
// s = j tan(pi f / 96000) / tan(pi F / 96000), which is where the bilinear
// transform maps grid frequency f for a section designed at F.

#include <cmath>
#include <complex>
#include <numbers>

namespace proto {

using C = std::complex<double>;

struct Params {
    int kind;
    double freq;
    double gain = 0;
    double q = 1;
    double a = 0;
    double b = 0;
};

inline C Response(const Params& p, double f)
{
    const double pi = std::numbers::pi;
    const C s(0.0, std::tan(pi * f / 96000.0) / std::tan(pi * p.freq / 96000.0));
    const double q = p.q;
    const double gv = std::pow(10.0, std::fabs(p.gain) / 20.0);
    const double rv = std::sqrt(gv);
    const bool boost = p.gain >= 0;
    switch (p.kind) {
    case 1: {
        const C lo = s * s + s / q + 1.0;
        const C hi = s * s + gv * s / q + 1.0;
        return boost ? hi / lo : lo / hi;
    }
    case 2: {
        const C flat = s * s + s / q + 1.0;
        const C shelf = s * s + rv * s / q + gv;
        return boost ? shelf / flat : flat / shelf;
    }
    case 3: {
        const C flat = s * s + s / q + 1.0;
        const C shelf = gv * s * s + rv * s / q + 1.0;
        return boost ? shelf / flat : flat / shelf;
    }
    case 4: return s * s / (s * s + s / q + 1.0);
    case 5: return 1.0 / (s * s + s / q + 1.0);
    case 6: return 2.0 * s / (q * s * s + s + q);
    case 7: return (s - 1.0) / (s + 1.0);
    case 8: return 1.0 / (s + 1.0);
    case 9: return (1.0 - s) / (1.0 + s);
    case 10: return 1.0;
    case 11: return 1.0 / (p.a * s + 1.0);
    case 12: return 1.0 / (s * s + p.a * s + 1.0);
    case 13: return 1.0 / (p.b * s * s + p.a * s + 1.0);
    case 14: return s / (s + p.a);
    case 15: return s * s / (s * s + p.a * s + 1.0);
    case 16: return s * s / (s * s + p.a * s + p.b);
    case 17: return (s * s - s / q + 1.0) / (s * s + s / q + 1.0);
    default: return 1.0;
    }
}

inline double MagnitudeDb(const Params& p, double f)
{
    return 20.0 * std::log10(std::abs(Response(p, f)));
}

// The true phase angle folded into -90..+90 degrees, in tens of degrees.
inline double FoldedPhase(const Params& p, double f)
{
    double deg = std::arg(Response(p, f)) * 180.0 / std::numbers::pi;
    while (deg > 90.0)
        deg -= 180.0;
    while (deg < -90.0)
        deg += 180.0;
    return deg / 10.0;
}

} // namespace proto

/*
 * Lays out the logarithmic frequency axis and, on first use, tabulates the per-point trigonometry
 * that the fast curve loops read.
 */
#include "dsp/FrequencyGrid.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace dsp {

const double PhaseScale = 18.0 / 180.0 * 180.0 / std::numbers::pi;

double GridFrequency(int i)
{
    return std::pow(10.0, i * std::log10(kNyquistHz) / kGridPoints);
}

double GridX(double freqHz)
{
    // Written as a negation so that NaN lands here too.
    if (!(freqHz > 0.0))
        return 0.0;
    if (std::isinf(freqHz))
        return kGridPoints;
    // Not clamped: 0.1 Hz gives about -875.
    return kGridPoints * std::log10(freqHz) / std::log10(kNyquistHz);
}

namespace {

std::unique_ptr<GridTables> MakeGrid()
{
    auto g = std::make_unique<GridTables>();
    for (int i = 0; i < kGridPoints; ++i) {
        const double f = GridFrequency(i);
        const double w = std::numbers::pi * f / kNyquistHz;
        g->freq[i] = f;
        g->omega[i] = w;
        // Same steps as the direct evaluation, so both compare an identically rounded frequency
        // with an all-pass section's Freq.
        g->freqBack[i] = w * kNyquistHz / std::numbers::pi;
        g->cos1[i] = std::cos(-1 * w);
        g->sin1[i] = std::sin(-1 * w);
        g->cos2[i] = std::cos(-2 * w);
        g->sin2[i] = std::sin(-2 * w);
        // The grid ends short of w = pi, where this tangent would blow up.
        const double t = std::tan(w / 2);
        g->tanHalfSq[i] = t * t;
    }
    return g;
}

} // namespace

const GridTables& Grid()
{
    static const std::unique_ptr<GridTables> grid = MakeGrid();
    return *grid;
}

} // namespace dsp

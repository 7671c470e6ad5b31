#include "dsp/CurveSum.h"

#include "dsp/FrequencyGrid.h"
#include "dsp/GridLoop.h"

#include <algorithm>

namespace dsp {

namespace {

// Blocks of 512 points (4 KiB) stay in the first-level cache while every
// curve is added to them, instead of the whole total making a round trip
// through the cache for each curve.
constexpr int kBlock = 512;

TIRO_GRID_LOOP void CopyBlock(double* __restrict out, const double* __restrict c)
{
    for (int i = 0; i < kBlock; ++i)
        out[i] = c[i];
}

TIRO_GRID_LOOP void AddBlock(double* __restrict out, const double* __restrict c)
{
    for (int i = 0; i < kBlock; ++i)
        out[i] += c[i];
}

TIRO_GRID_LOOP void WrapBlock(double* __restrict t)
{
    // Both ways are computed for every point so that the loop has no
    // branches; each step is taken from the previous one, as the plain
    // evaluation rounds it.
    for (int i = 0; i < kBlock; ++i) {
        const double v = t[i];
        const double down = v - 36;
        const double down2 = down > 18 ? down - 36 : down;
        const double up = v + 36;
        const double up2 = up < -18 ? up + 36 : up;
        t[i] = v > 18 ? down2 : (v < -18 ? up2 : v);
    }
}

static_assert(kGridPoints % kBlock == 0);

} // namespace

void SumCurves(std::span<const double* const> curves, double* out, bool wrapPhase)
{
    if (curves.empty()) {
        std::fill(out, out + kGridPoints, 0.0);
        return;
    }
    for (int start = 0; start < kGridPoints; start += kBlock) {
        double* block = out + start;
        CopyBlock(block, curves[0] + start);
        for (std::size_t k = 1; k < curves.size(); ++k)
            AddBlock(block, curves[k] + start);
        if (wrapPhase)
            WrapBlock(block);
    }
}

} // namespace dsp

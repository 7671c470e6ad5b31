#include "dsp/CurveSum.h"

#include "dsp/FrequencyGrid.h"
#include "dsp/CurveKernels.h"

#include <algorithm>

namespace dsp {

namespace {

// Blocks of 512 points (4 KiB) stay in the first-level cache while every
// curve is added to them, instead of the whole total making a round trip
// through the cache for each curve.
constexpr int kBlock = 512;

static_assert(kGridPoints % kBlock == 0);

} // namespace

void SumCurves(std::span<const double* const> curves, double* out, bool wrapPhase)
{
    if (curves.empty()) {
        std::fill(out, out + kGridPoints, 0.0);
        return;
    }
    const CurveKernels& kernels = Kernels();
    for (int start = 0; start < kGridPoints; start += kBlock) {
        double* block = out + start;
        kernels.copy(block, curves[0] + start, kBlock);
        for (std::size_t k = 1; k < curves.size(); ++k)
            kernels.add(block, curves[k] + start, kBlock);
        if (wrapPhase)
            kernels.wrap(block, kBlock);
    }
}

} // namespace dsp

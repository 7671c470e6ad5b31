/*
 * Adds curves through the sum kernel of the table Kernels() returns.
 */
#include "dsp/CurveSum.h"

#include "dsp/CurveKernels.h"
#include "dsp/FrequencyGrid.h"

#include <algorithm>

namespace dsp {

void SumCurves(std::span<const double* const> curves, double* out, bool wrapPhase)
{
    // The kernel loads curves[0] whatever the count, so an empty span must stop here.
    if (curves.empty()) {
        std::fill(out, out + kGridPoints, 0.0);
        return;
    }
    Kernels().sum(curves.data(), static_cast<int>(curves.size()), out, wrapPhase);
}

} // namespace dsp

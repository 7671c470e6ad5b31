#pragma once

#include <span>

namespace dsp {

// Point-by-point sum of grid curves into `out` (kGridPoints values), added
// in the order given, starting from the first curve: ((c0 + c1) + c2) ...,
// which is the order the plain evaluation adds them in after its 0. No
// curves give 0 everywhere. `out` must not be one of the curves.
//
// With `wrapPhase`, each sum is then brought towards -18 .. 18 (tens of
// degrees) as the phase total is: above 18 it loses 36, and 36 again if
// still above; below -18 likewise upwards; never more than two steps.
void SumCurves(std::span<const double* const> curves, double* out, bool wrapPhase);

} // namespace dsp

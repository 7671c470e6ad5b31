#pragma once
// The transfer-curve plot of the gate and compressor windows: one look for
// both, and the one way its two channels are filled. Channel 0 holds the
// three points of the curve, channel 1 the threshold dot.

#include "platform/ui/XYPlot.h"
#include "windows/common/TransferCurve.h"

namespace transfer {

// Both axes from -100 to +20 dB with white labels and grey grid lines on
// black; the curve a solid teal line, the dot a filled circle.
TiXYPlot::Props PlotProps();

// Fills the empty channels with a window's first content.
void Seed(TiXYPlot* plot, const Points& points);

// Replaces the curve's three points and the dot.
void Draw(TiXYPlot* plot, const Points& points);

} // namespace transfer

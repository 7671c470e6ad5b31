#pragma once
// A two-pixel antialiased line drawn straight into a raster image's pixels,
// for the response curves: each pixel's coverage of the band is found once
// and the pen colour blended in once, where Qt's stroker would rasterise
// several hairlines per curve.

#include "platform/ui/Graphics.h"

#include <QPainter>

#include <vector>

namespace bandstroke {

// Whether the painter draws on a 32-bit raster image (opaque or
// premultiplied) under a whole-pixel translation, plainly (source over, full
// opacity), with its device at a known place on the image, so that the band
// may be written into its scanlines.
bool Applies(const QPainter& p);

// Draws the polyline as a band two pixels wide (square to the line) of the
// opaque `colour`, antialiased across the line: the pixel the line passes
// through takes the full colour, its neighbours the part of them the band
// covers. Joins overlap without darkening twice. Honours the
// painter's origin and clip, and keeps to a widget's place in its window and
// to the part of it being painted (paintarea::Writable). Returns
// false, having drawn nothing, when the painter does not apply.
bool Stroke(QPainter& p, const std::vector<TPointF>& points, TColor colour);

} // namespace bandstroke

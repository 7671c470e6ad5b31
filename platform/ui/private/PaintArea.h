#pragma once
// Where a painter's drawing lands in the raster image behind it. A widget is
// painted into its window's image (or a grab's) at its place there, wherever
// it sits among its parents; Qt keeps the paint to that place and to the part
// to be painted again, and a shortcut that writes the image's pixels itself,
// or bounds an area by itself, must keep to the same pixels.

#include <QPainter>
#include <QRegion>

#include <optional>

namespace paintarea {

// A move by whole pixels alone (no scale, turn or shear), within reach of
// any image.
bool WholePixelMove(const QTransform& t);

// The pixels of the painter's raster image that a paint through `p` may
// change, in the image's coordinates: the image, the painted device's own
// rectangle on it (a widget's place in its window), the system clip of a
// widget's paint and the painter's clip. Nothing when the painter does not
// draw on a raster image, or when the painted device does not lie on it at
// whole pixels unscaled: the drawing is then left to Qt.
std::optional<QRegion> Writable(const QPainter& p);

} // namespace paintarea

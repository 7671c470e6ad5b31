#pragma once
// Geometry of the signal-flow diagram, kept free of controls so that the row
// placement and the routing lines can be checked from route masks alone.

#include "platform/ui/Graphics.h"

#include <array>
#include <cstdint>
#include <vector>

namespace diagram {

// Sources 0..7 analog inputs, 8..15 Dante inputs, 16 AUX, 17 EFF: the bit
// positions of a route mask.
inline constexpr int kSources = 18;
// Output rows 0..7 analog outputs (channels 18..25), 8..15 Dante outputs.
inline constexpr int kOutputs = 16;

// Spare height shared out between the rows: the stretch of the window plus,
// without Dante rows, the height those rows would take.
struct RowSpacing {
    float A;
    float Ein;
    float Eout;
};
RowSpacing Spacing(int stretch, bool dante);

// Row number on the input side (0..7 inputs, 8 AUX, 9 EFF and first Dante
// input, up to 16) of a source.
int SourceRow(int source);
int InputRowTop(const RowSpacing& s, int row);
int OutputRowTop(const RowSpacing& s, int output);

struct RouteSegment {
    int source;
    int output;
    TColor color;
    TPoint from;
    TPoint to;
    bool operator==(const RouteSegment&) const = default;
};

// The line of one source to one output on a routing area `width` pixels wide.
RouteSegment Line(const RowSpacing& s, int source, int output, int width, TColor color);

// Every line to draw, in drawing order: for each source, each output whose
// mask (masks[j] = route mask of output 18 + j) routes it. Without Dante no
// line starts at a Dante source or ends at a Dante output.
std::vector<RouteSegment> RoutedLines(const std::array<std::uint32_t, kOutputs>& masks, bool dante, int stretch,
                                      int width);

} // namespace diagram

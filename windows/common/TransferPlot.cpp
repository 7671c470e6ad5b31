/*
 * Puts computed transfer points on a plot of two channels. Seed only appends, so it belongs on
 * empty channels; Draw removes what an earlier Seed or Draw left before it appends, which keeps
 * the channels at three points and one.
 */
#include "windows/common/TransferPlot.h"

namespace transfer {

namespace {
constexpr TColor kCurveColour = RGBColor(0, 109, 136);
constexpr TColor kDotColour = RGBColor(0, 140, 175);

void add(TiPlotChannel* channel, const Point& p) { channel->AddXY(p.X, p.Y); }
} // namespace

TiXYPlot::Props PlotProps() {
    return {.Color = clBlack,
            .XAxis = {.Min = kAxisMin, .Span = kAxisSpan, .MajorLength = 9, .MinorLength = 13, .MinorCount = 4,
                      .LabelColor = clWhite},
            .YAxis = {.Min = kAxisMin, .Span = kAxisSpan, .MajorLength = 7, .MinorLength = 8, .MinorCount = 1,
                      .LabelColor = clWhite},
            .GridColor = RGBColor(105, 105, 105),
            .MarginLeft = 0,
            .MarginTop = 10,
            .MarginRight = 10,
            .MarginBottom = 0,
            .Channels = {{.Name = "Channel 1", .Color = kCurveColour, .LineWidth = 2},
                         // A single point draws no trace; the marker is the dot.
                         {.Name = "Channel 2", .Color = kDotColour, .LineWidth = 5, .TraceDotted = true,
                          .MarkersVisible = true, .MarkerSize = 5, .MarkerPenWidth = 3, .MarkerFilled = true}}};
}

void Seed(TiXYPlot* plot, const Points& points) {
    // The array's order is the order of the trace: a gate at -90 dB goes in as (20, 20), (-90,
    // -90), (-90, -100), a diagonal and then a vertical drop.
    for (const Point& p : points.Curve) add(plot->Channel(0), p);
    add(plot->Channel(1), points.Dot);
}

void Draw(TiXYPlot* plot, const Points& points) {
    TiPlotChannel* curve = plot->Channel(0);
    // Must match the size of Points::Curve, or old points would stay in the trace.
    curve->DeletePoints(3);
    for (const Point& p : points.Curve) add(curve, p);
    TiPlotChannel* dot = plot->Channel(1);
    dot->DeletePoints(1);
    add(dot, points.Dot);
}

} // namespace transfer

#pragma once
// A plot of channels of (x, y) points on fixed linear axes: the transfer
// curves of the gate and compressor windows. It only displays: no title,
// legend, toolbar, data cursor or user input.

#include "platform/ui/Controls.h"

#include <string>
#include <vector>

// One axis: a fixed scale from Min to Min + Span, never following the data.
struct TiPlotAxis {
    double Min = 0;
    double Span = 100;
    double Increment = 0;  // between major ticks; 0: chosen from the span
    int MajorLength = 7;   // tick lengths in pixels
    int MinorLength = 3;
    int MinorCount = 1;    // minor ticks per major interval
    TColor LabelColor = clWhite;
    bool GridLines = true;  // at the major ticks
};

// How a channel draws: a trace joining its points in order, and optional
// circle markers at the points. A channel is not clipped to the axes.
struct TiPlotChannelStyle {
    std::string Name;
    TColor Color = clLime;
    int LineWidth = 1;
    bool TraceVisible = true;
    bool TraceDotted = false;
    bool MarkersVisible = false;
    int MarkerSize = 3;      // radius in pixels
    int MarkerPenWidth = 1;
    bool MarkerFilled = true;
};

class TiXYPlot;

class TiPlotChannel {
public:
    // Appends a point after the last one; returns its index.
    int AddXY(double x, double y);
    // Removes the first `count` points (all of them when count reaches the number held).
    void DeletePoints(int count);
    void Clear();
    int Count() const { return static_cast<int>(FPoints.size()); }
    TPointF Point(int i) const { return FPoints.at(static_cast<size_t>(i)); }
    const TiPlotChannelStyle& Style() const { return FStyle; }

private:
    friend class TiXYPlot;
    friend struct XYPlotPainter;
    TiPlotChannel(TiXYPlot* plot, TiPlotChannelStyle style) : FPlot(plot), FStyle(std::move(style)) {}
    TiXYPlot* FPlot;
    TiPlotChannelStyle FStyle;
    std::vector<TPointF> FPoints;
};

class TiXYPlot : public TControl {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS  // Color: the ground, black unless set
        TiPlotAxis XAxis;
        TiPlotAxis YAxis;
        TColor GridColor = RGBColor(105, 105, 105);
        // Outer margins around the axes and their labels.
        int MarginLeft = 0, MarginTop = 10, MarginRight = 10, MarginBottom = 0;
        std::vector<TiPlotChannelStyle> Channels;
        TIRO_CONTROL_EVENTS
    };
    TiXYPlot(TComponent* owner, TWinControl* parent);
    ~TiXYPlot() override;
    void Apply(const Props& p);

    // The channel of that index, or null.
    TiPlotChannel* Channel(int index) const;
    int ChannelCount() const { return static_cast<int>(FChannels.size()); }

    // Where a data point lands in the control, in pixels (for hit tests and checks).
    TPointF PixelOf(double x, double y) const;

private:
    friend class TiPlotChannel;
    friend struct XYPlotPainter;
    void PointsChanged();
    std::vector<std::vector<TPointF>> Points() const;
    Props FProps;
    std::vector<std::unique_ptr<TiPlotChannel>> FChannels;
    // The points of the last paint, and a check of them already posted.
    std::vector<std::vector<TPointF>> FPainted;
    bool FCheckPosted = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

#include "windows/common/PlotPointer.h"

#include "controls/LMyFFTDrawPhase.h"
#include "platform/ui/Forms.h"
#include "values/Conversions.h"

#include <algorithm>
#include <cmath>

namespace plotpointer {

namespace {
constexpr double kLog48k = 4.681241237375587;  // log10(48000)
}

bool HitsHandle(const LMyFFTDrawPhase& draw, int slot, double handleDb, int X, int Y, double columnScale) {
    const TRect area = draw.PlotRect();
    const int W = draw.GetPlotWidth(), H = draw.GetPlotHeight();
    if (W <= 0 || H <= 0) return false;
    const double yMin = draw.YMin(), yMax = draw.YMax();
    // The pointer's column in the plot area: the x value's column taken back
    // exactly, so that a handle's zone is the same few pixels wherever it lies.
    const int px = static_cast<int>(std::trunc(columnScale * (X - area.Left)));
    const int hx = static_cast<int>(std::trunc(columnScale * draw.GetBlockPos(slot).X));
    // The row's value counts down the plot (the level negated); a handle
    // below 0 dB has its band one row value over.
    int p = static_cast<int>(std::trunc(double(Y - area.Top) / H * (yMax - yMin)) + yMin);
    if (handleDb < 0) p += 1;
    return std::abs(px - hx) < 5 && std::fabs(p + handleDb) < 2;
}

void ShowHoverCursor(LMyFFTDrawPhase& draw, const std::function<bool(double columnScale)>& hits) {
    const double hoverScale = ScreenPixelsPerInch() == 96 ? 1.5 : 1.0;
    draw.SetCursor(hits(hoverScale) ? crCross : crDefault);
}

double GridFrequencyAt(const LMyFFTDrawPhase& draw, int X) {
    const TRect area = draw.PlotRect();
    const int W = draw.GetPlotWidth();
    const double xMin = draw.XMin(), xMax = draw.XMax();
    const double v = W > 0 ? xMin + double(X - area.Left) / W * (xMax - xMin) : xMin;
    // The index is held before it becomes an integer: far beyond the edges
    // the frequency would leave the int range.
    const double exact = std::pow(10.0, v * kLog48k / 4096.0);
    double hz = conv::IndexToFreq(conv::FreqToIndex(std::clamp(exact, 1.0, 1.0e6)));
    if (hz < 19.6) hz = 19.7;
    if (hz > 20160.0) hz = 20160.0;
    return hz;
}

} // namespace plotpointer

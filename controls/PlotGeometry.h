#pragma once
// Geometry of the response plot: value-to-pixel mappings, ranges, grid and
// label positions, the page layout, navigation ranges, handle hit-testing and
// the per-column reduction of curves. Pure functions, no drawing.

#include <string>
#include <vector>

namespace plotgeo {

enum class AxisFormat { Linear, Log };
enum class FloatFormat { General, Exponent, Fixed, Number, Currency };

// One axis: its range and, for a logarithmic axis, the logarithms of its ends.
struct Axis {
    double Min = 0.0;
    double Max = 1.0;
    AxisFormat Format = AxisFormat::Linear;
    double LogMin = 0.0;
    double LogMax = 0.0;
};

// Position of frequency f on the plot's frequency scale: N units span 1 Hz to
// the reference frequency. fftNumber 0..4 gives N = 256 .. 4096, sampleRate
// 0..2 the reference 24000, 48000, 72000 Hz.
double FrequencyToX(double freqHz, int fftNumber, int sampleRate);
int ScalePoints(int fftNumber);
double ReferenceFrequency(int sampleRate);

// Plot-page pixel of a value, before truncation; `size` is the page's width
// (x) or height (y). A non-positive value on a log axis maps to a tenth of
// the lower range end.
double ToScreenX(const Axis& a, int width, double x);
double ToScreenY(const Axis& a, int height, double y);
// The inverse: plot value of a page pixel.
double FromScreenX(const Axis& a, int width, double px);
double FromScreenY(const Axis& a, int height, double py);

// An empty range is widened: by 1 (linear) or a factor 10 (log).
void CompareMaxMin(Axis& a);
// Repairs non-positive ends of a log axis and computes its logarithms; the
// y axis takes a hundredth of its top as its bottom, the x axis a tenth.
void CalculateLogMaxMin(Axis& a, bool isY);

// Values at which horizontal (y) grid lines are drawn.
std::vector<double> HorizontalGridValues(const Axis& y, int numHorzGrid);
// Vertical grid lines of a linear x axis: the frequencies j * 10^i
// (i 1..14, j 1..10) on the frequency scale; `major` for j = 1.
struct GridLine {
    double Value = 0.0;
    bool Major = false;
};
std::vector<GridLine> VerticalGridLines(const Axis& x, int numVertGrid, int fftNumber, int sampleRate);

// Number formatting of the labels, after the platform's float-to-text kinds.
std::string FormatFloat(double v, FloatFormat format, int precision, int digits);

struct LabelFormat {
    FloatFormat Format = FloatFormat::General;
    int Precision = 4;
    int Digits = 4;
};

// A frequency label, centred on Centre (plot-page pixels).
struct XLabel {
    std::string Text;
    double Centre = 0.0;
};
std::vector<XLabel> FrequencyLabels(const Axis& x, int plotWidth, int controlWidth, const LabelFormat& fmt,
                                    int fftNumber, int sampleRate);

// A value label with the y where it stands: Top for the top label, Bottom
// for the bottom label (the text's bottom edge), Centre for the others.
enum class YAnchor { Top, Bottom, Centre };
struct YLabel {
    std::string Text;
    double Y = 0.0;
    YAnchor Anchor = YAnchor::Centre;
};
std::vector<YLabel> ValueLabels(const Axis& y, int plotHeight, int numHorzGrid, double labelScale,
                                const std::string& unit, const LabelFormat& fmt);

struct Rect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const Rect&) const = default;
};

// What the layout needs to know of the texts and which parts are shown.
struct LayoutInput {
    int Width = 0, Height = 0;
    bool ShowXLabel = true, ShowXTitle = false, ShowYLabel = true, ShowYTitle = false;
    bool ShowPlotTitle = false, ShowCoordinates = true;
    int XLabelTextHeight = 13;
    int XTitleTextHeight = 13;
    int YLabelMaxWidth = 40;
    int YTitleTextHeight = 13;
    int PlotTitleTextHeight = 13;
    int CoordMaxWidth = 60;
    int CoordTextHeight = 13;
};
struct Layout {
    Rect Plot, XLabels, XTitle, YLabels, YTitle, Title, Margin, Coord;
    // The parts still shown: the layout switches off what leaves no room.
    bool ShowXLabel = true, ShowXTitle = false, ShowYLabel = true, ShowYTitle = false, ShowPlotTitle = false;
};
// Places the pages. Always terminates: when even without labels and titles
// the control is too low for the plot's top margin, the margin shrinks.
Layout ComputeLayout(const LayoutInput& in);

// Navigation. Motion of the mouse in plot units (decades on a log axis).
struct Motion {
    double Ux = 0.0;
    double Uy = 0.0;
};
Motion MotionUnits(const Axis& x, const Axis& y, int plotWidth, int plotHeight, int dx, int dy);
// New ranges for a pan (content follows the mouse) and a zoom.
void PanAxes(Axis& x, Axis& y, const Motion& m);
void ZoomAxes(Axis& x, Axis& y, const Motion& m);

// Handle hit-testing: a handle is drawn as a 7-pixel box with a 5-pixel
// pen, so it covers 5 pixels around its position.
inline constexpr int kHandleReach = 5;
bool HitsHandle(int handleX, int handleY, int px, int py);

// The lines of a band's annotation next to its handle at (sx, sy): which
// of Q, frequency and gain a type shows, written where. `selected` is the
// yellow annotation of the selected band, which shows Q and frequency for
// types the others leave blank.
struct TextLine {
    std::string Text;
    int X = 0;
    int Y = 0;
};
std::vector<TextLine> AnnotationLines(int type, double gain, double freqHz, double q, double sx, double sy,
                                      bool selected);

// A curve reduced to what the pixel columns can show: per column the values
// met in it, as first/min/max/last in their order, at the column's centre.
struct PointF {
    double X = 0.0;
    double Y = 0.0;
};
// xs, ys: curve in plot values; the result is in plot-page pixels, points
// outside [-2W, 3W) x [-2H, 3H) break the line (a new run starts).
std::vector<std::vector<PointF>> ReduceToColumns(const double* xs, const double* ys, int n, const Axis& x,
                                                 const Axis& y, int width, int height);

} // namespace plotgeo

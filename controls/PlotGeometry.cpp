/*
 * Turns axis ranges, curve samples and control sizes into the pixel positions, grid lines, label
 * texts and rectangles of a plot, without drawing anything itself. The functions share no state
 * beyond the Axis passed to them, whose LogMin and LogMax hold the base-10 logarithms of Min and
 * Max on a log axis. Call CompareMaxMin and then CalculateLogMaxMin before mapping a log axis, and
 * CalculateLogMaxMin again after PanAxes or ZoomAxes, which move only Min and Max. Frequencies
 * pass through FrequencyToX first, and ToScreenX places the result.
 */
#include "controls/PlotGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plotgeo {

int ScalePoints(int fftNumber)
{
    // The results run from 256 to 4096, doubling at each step; the clamp also keeps the shift
    // count valid.
    return 256 << std::clamp(fftNumber, 0, 4);
}

double ReferenceFrequency(int sampleRate)
{
    return 24000.0 * (std::clamp(sampleRate, 0, 2) + 1);
}

// Logarithmic in frequency, so the result can be drawn on a linear axis: 1 Hz gives 0 and the
// reference frequency gives ScalePoints. With both numbers 0, 24000 Hz lands at 256.
double FrequencyToX(double freqHz, int fftNumber, int sampleRate)
{
    // Written as a negated test so that NaN is caught too; the result lies far to the left of the
    // plot.
    if (!(freqHz > 0.0))
        return -1e9;
    return ScalePoints(fftNumber) * std::log10(freqHz) / std::log10(ReferenceFrequency(sampleRate));
}

// Min maps to pixel 0 and Max to width, and values outside the range map outside the plot. The two
// ends must differ, or the division has no meaningful result.
double ToScreenX(const Axis& a, int width, double x)
{
    if (a.Format == AxisFormat::Linear)
        return width * (x - a.Min) / (a.Max - a.Min);
    // Zero and negative values have no logarithm, so they are placed as a tenth of Min, one decade
    // before the left edge.
    const double lx = x > 0.0 ? std::log10(x) : std::log10(a.Min * 0.1);
    return width * (lx - a.LogMin) / (a.LogMax - a.LogMin);
}

// Screen rows grow downwards, hence the subtraction from height: Max is at row 0 and Min at
// height.
double ToScreenY(const Axis& a, int height, double y)
{
    if (a.Format == AxisFormat::Linear)
        return height - height * (y - a.Min) / (a.Max - a.Min);
    const double ly = y > 0.0 ? std::log10(y) : std::log10(a.Min * 0.1);
    return height - height * (ly - a.LogMin) / (a.LogMax - a.LogMin);
}

// The inverse of ToScreenX for the same axis and width; width must not be 0.
double FromScreenX(const Axis& a, int width, double px)
{
    if (a.Format == AxisFormat::Linear)
        return a.Min + px * (a.Max - a.Min) / width;
    return std::pow(10.0, a.LogMin + px * (a.LogMax - a.LogMin) / width);
}

double FromScreenY(const Axis& a, int height, double py)
{
    if (a.Format == AxisFormat::Linear)
        return a.Min + (height - py) * (a.Max - a.Min) / height;
    return std::pow(10.0, a.LogMin + (height - py) * (a.LogMax - a.LogMin) / height);
}

void CompareMaxMin(Axis& a)
{
    // Widens an empty range so that later divisions by it work: 5 to 5 becomes 5 to 6 on a linear
    // axis and 5 to 50 on a log axis.
    if (a.Max == a.Min)
        a.Max = a.Format == AxisFormat::Log ? a.Min * 10.0 : a.Max + 1.0;
    // A log axis at 0 stays empty after the factor; the log repair widens it.
}

void CalculateLogMaxMin(Axis& a, bool isY)
{
    if (a.Format != AxisFormat::Log)
        return;
    // Max is repaired before Min because Min may be derived from it. A y axis of 0 to 0 becomes
    // 0.1 to 10, with logarithms -1 and 1; an x axis becomes 1 to 10.
    if (a.Max <= 0.0)
        a.Max = 10.0;
    if (a.Min <= 0.0)
        a.Min = a.Max * (isY ? 0.01 : 0.1);
    a.LogMax = std::log10(a.Max);
    a.LogMin = std::log10(a.Min);
}

namespace {

// Lines of one logarithmic axis: each decade's start and n lines inside it.
std::vector<double> LogGridValues(const Axis& a, int n)
{
    std::vector<double> values;
    // An empty, reversed or NaN range gives no lines, and the limit of 400 decades bounds the loop
    // below.
    if (!(a.LogMax > a.LogMin) || a.LogMax - a.LogMin > 400)
        return values;
    // Starting at the decade at or below Min means that the first values can lie outside the axis.
    for (double e = std::floor(a.LogMin); e < a.LogMax; e += 1.0) {
        const double lo = std::pow(10.0, e);
        const double hi = std::pow(10.0, e + 1);
        values.push_back(lo);
        // The inner lines are evenly spaced in value, not in pixels: with n = 8 the decade from 10
        // to 100 gets 20, 30 and so on up to 90.
        for (int j = 1; j <= n; ++j)
            values.push_back(lo + j * (hi - lo) / (n + 1));
    }
    return values;
}

// A label value that is zero but for rounding shows as 0, not as 1E-15.
double Snap(double v, double range)
{
    return std::fabs(v) < std::fabs(range) * 1e-9 ? 0.0 : v;
}

} // namespace

std::vector<double> HorizontalGridValues(const Axis& y, int numHorzGrid)
{
    const int n = std::max(0, numHorzGrid);
    if (y.Format == AxisFormat::Log)
        return LogGridValues(y, n);
    std::vector<double> values;
    // Lines fall strictly between the ends: -20 to 20 with n = 3 gives -10, 0 and 10.
    for (int i = 1; i <= n; ++i)
        values.push_back(y.Min + i * (y.Max - y.Min) / (n + 1));
    return values;
}

// On a linear axis numVertGrid has no effect: the lines stand at 1 to 10 times each power of ten
// from 10 up, converted by FrequencyToX, and many can lie beyond Max. The flag marks the start of
// a decade there and stays false on a log axis.
std::vector<GridLine> VerticalGridLines(const Axis& x, int numVertGrid, int fftNumber, int sampleRate)
{
    std::vector<GridLine> lines;
    if (x.Format == AxisFormat::Log) {
        for (double v : LogGridValues(x, std::max(0, numVertGrid)))
            lines.push_back({v, false});
        return lines;
    }
    for (int i = 1; i <= 14; ++i)
        for (int j = 1; j <= 10; ++j)
            lines.push_back({FrequencyToX(j * std::pow(10.0, i), fftNumber, sampleRate), j == 1});
    return lines;
}

namespace {

std::string TrimZeros(std::string s)
{
    // Without a point the zeros are part of the whole number, so "100" must stay as it is while
    // "2.50" becomes "2.5".
    if (s.find('.') == std::string::npos)
        return s;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

// Precision counts significant digits, one of them before the point, and digits is the least width
// of the exponent. 12345 with precision 3 and digits 2 gives "1.23E+04"; with digits 0 it gives
// "1.23E+4".
std::string Scientific(double v, int precision, int digits, bool trim)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", std::max(0, precision - 1), v);
    std::string s = buf;
    const auto e = s.find('e');
    std::string mantissa = s.substr(0, e);
    int exponent = std::atoi(s.c_str() + e + 1);
    if (trim)
        mantissa = TrimZeros(mantissa);
    std::snprintf(buf, sizeof buf, "%0*d", std::clamp(digits, 0, 4), std::abs(exponent));
    return mantissa + "E" + (exponent < 0 ? "-" : "+") + buf;
}

} // namespace

std::string FormatFloat(double v, FloatFormat format, int precision, int digits)
{
    precision = std::clamp(precision, 1, 18);
    if (!std::isfinite(v))
        return std::isnan(v) ? "NAN" : (v > 0 ? "INF" : "-INF");
    char buf[512];
    switch (format) {
    case FloatFormat::Exponent:
        return Scientific(v, precision, digits, false);
    case FloatFormat::Fixed:
    case FloatFormat::Number:
    case FloatFormat::Currency:
        // Values with more whole digits than the precision switch to scientific form, which also
        // bounds the text that has to fit in buf.
        if (std::fabs(v) >= std::pow(10.0, precision))
            return Scientific(v, precision, 0, true);
        std::snprintf(buf, sizeof buf, "%.*f", std::clamp(digits, 0, 18), v);
        return buf;
    case FloatFormat::General:
        break;
    }
    if (v == 0.0)
        return "0";
    // Fixed while the whole part has at most `precision` digits and the value
    // is not tiny; scientific otherwise; trailing zeros go either way.
    const double a = std::fabs(v);
    // Counts the digits before the point: 1234.6 has four, so precision 4 leaves no decimals and
    // gives "1235", while precision 6 gives "1234.6".
    int whole = a < 1.0 ? 0 : static_cast<int>(std::floor(std::log10(a))) + 1;
    if (whole <= precision && a >= 0.00001) {
        const int decimals = std::max(0, precision - whole);
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        std::string s = buf;
        // Rounding may add a digit (9999.5 with 4 digits): go scientific.
        const std::string digitsOnly = TrimZeros(s);
        const auto dot = digitsOnly.find('.');
        // The minus sign is not a digit and is left out of the count.
        const size_t wholeLen = (dot == std::string::npos ? digitsOnly.size() : dot) - (v < 0 ? 1 : 0);
        if (static_cast<int>(wholeLen) <= precision)
            return digitsOnly;
    }
    return Scientific(v, precision, digits, true);
}

std::vector<XLabel> FrequencyLabels(const Axis& x, int plotWidth, int controlWidth, const LabelFormat& fmt,
                                    int fftNumber, int sampleRate)
{
    // Base-10 logarithms of 20, 100, 1000, 10000, 20000, 50, 200, 500, 2000 and 5000 Hz. The order
    // matters, because a control narrower than 800 pixels takes only the first four.
    static constexpr double kLogFreqs[10] = {1.301029996, 2.0, 3.0, 4.0, 4.301029996,
                                             1.698970004, 2.301029996, 2.698970004, 3.301029996, 3.698970004};
    const int count = controlWidth >= 800 ? 10 : 4;
    std::vector<XLabel> labels;
    for (int k = 0; k < count; ++k) {
        const double f = std::pow(10.0, kLogFreqs[k]);
        std::string text = f < 1000.0 ? FormatFloat(f, fmt.Format, fmt.Precision, fmt.Digits) + "Hz"
                                      : FormatFloat(f / 1000.0, fmt.Format, fmt.Precision, fmt.Digits) + "KHz";
        // The position goes through FrequencyToX, as the linear grid lines do, so label and line
        // of one frequency coincide on a linear axis.
        labels.push_back({std::move(text), ToScreenX(x, plotWidth, FrequencyToX(f, fftNumber, sampleRate))});
    }
    return labels;
}

std::vector<YLabel> ValueLabels(const Axis& y, int plotHeight, int numHorzGrid, double labelScale,
                                const std::string& unit, const LabelFormat& fmt)
{
    std::vector<YLabel> labels;
    auto text = [&](double v, bool plus) {
        std::string s = plus ? "+" : "";
        s += FormatFloat(v, fmt.Format, fmt.Precision, fmt.Digits);
        s += unit;
        return s;
    };
    if (y.Format == AxisFormat::Log) {
        if (!(y.LogMax > y.LogMin) || y.LogMax - y.LogMin > 400)
            return labels;
        // Labels the decades strictly between the ends of the axis. labelScale multiplies the
        // exponent here, so it changes the text but not the position.
        for (double e = std::floor(y.LogMin) + 1; e < y.LogMax; e += 1.0)
            labels.push_back({text(std::pow(10.0, e * labelScale), false),
                              ToScreenY(y, plotHeight, std::pow(10.0, e)), YAnchor::Centre});
        return labels;
    }
    const double range = y.Max - y.Min;
    // The two ends are anchored inwards, by their top and bottom, and the labels between them are
    // centred on their line. Only the text is scaled; positions use the axis values.
    labels.push_back({text(Snap(y.Max * labelScale, range * labelScale), y.Max > 0), 0.0, YAnchor::Top});
    labels.push_back({text(Snap(y.Min * labelScale, range * labelScale), false),
                      ToScreenY(y, plotHeight, y.Min), YAnchor::Bottom});
    const int n = std::max(0, numHorzGrid);
    const double s = range / (n + 1);
    // Every second grid line gets a label. With -20 to 20 and three lines the step is 10, so only
    // i = 2 is labelled, at 0.
    for (int i = 2; i <= n; i += 2) {
        // Snapping before the sign test keeps a rounding remainder at zero from being shown with a
        // plus.
        const double v = Snap(y.Min + i * s, range);
        labels.push_back({text(Snap(y.Min * labelScale + i * s * labelScale, range * labelScale), v > 0),
                          ToScreenY(y, plotHeight, v), YAnchor::Centre});
    }
    return labels;
}

// Reserves margins around the plot for the requested titles and labels and gives the plot what
// remains. The returned Show flags can be false where the input asked for a part, so draw by the
// result and not by the request.
Layout ComputeLayout(const LayoutInput& in)
{
    Layout out;
    out.ShowXLabel = in.ShowXLabel;
    out.ShowXTitle = in.ShowXTitle;
    out.ShowYLabel = in.ShowYLabel;
    out.ShowYTitle = in.ShowYTitle;
    out.ShowPlotTitle = in.ShowPlotTitle;
    const int wc = in.Width, hc = in.Height;
    // Each pass may switch parts off; the third pass has nothing left to
    // switch off, so the loop is bounded.
    for (int pass = 0; pass < 3; ++pass) {
        int left = -30, top = 0, bottom = hc, titleTop = hc, yTitleRight = 0;
        if (out.ShowXLabel)
            bottom = static_cast<int>(bottom - 1.2 * in.XLabelTextHeight);
        if (out.ShowXTitle) {
            bottom -= 2 * in.XTitleTextHeight;
            titleTop -= 2 * in.XTitleTextHeight;
        }
        if (out.ShowYLabel)
            left += in.YLabelMaxWidth + 4;
        if (out.ShowYTitle) {
            left += 2 * in.YTitleTextHeight;
            yTitleRight += 2 * in.YTitleTextHeight;
        }
        top = out.ShowPlotTitle ? 2 * in.PlotTitleTextHeight : 10;
        if (in.ShowCoordinates) {
            const int hb = 2 * in.CoordTextHeight + 10;
            // The box is set against the right side of the control and is computed anew in each
            // pass, since its top follows the plot title.
            out.Coord = {wc - in.CoordMaxWidth - 5, top + 4, wc - 5, top + hb + 2};
        }
        const bool tooLow = top > bottom;
        const bool tooNarrow = left > wc;
        const bool anyVertical = out.ShowPlotTitle || out.ShowXLabel || out.ShowXTitle;
        const bool anyHorizontal = out.ShowYLabel || out.ShowYTitle;
        // Parts are dropped by direction: lack of height removes the plot title and both X texts,
        // lack of width both Y texts. The next pass then measures again with the smaller margins.
        if ((tooLow && anyVertical) || (tooNarrow && anyHorizontal)) {
            if (tooLow)
                out.ShowPlotTitle = out.ShowXLabel = out.ShowXTitle = false;
            if (tooNarrow)
                out.ShowYLabel = out.ShowYTitle = false;
            continue;
        }
        // Nothing left to switch off and still no room: the top margin gives
        // way, so a control only a few pixels high keeps a plot row.
        if (top >= bottom)
            top = std::max(0, bottom - 1);
        // The max calls here and below keep each rectangle from turning inside out when the
        // control is smaller than its margins.
        const int right = std::max(left, wc - 10);
        out.Plot = {left, top, right, std::max(top, bottom)};
        out.XLabels = {left, bottom, right, std::max(bottom, titleTop)};
        out.XTitle = {left, titleTop, right, std::max(titleTop, hc)};
        out.YLabels = {yTitleRight, top, std::max(yTitleRight, left), std::max(top, hc)};
        out.YTitle = {0, top, std::max(0, yTitleRight), std::max(top, hc)};
        out.Title = {0, 0, std::max(0, wc - 10), top};
        out.Margin = {std::max(0, wc - 10), 0, std::max(0, wc), std::max(0, hc)};
        break;
    }
    return out;
}

// Converts a drag in pixels into axis units, or into decades on a log axis. Dragging 50 pixels
// over a plot 500 wide with a range of 0 to 256 gives 25.6.
Motion MotionUnits(const Axis& x, const Axis& y, int plotWidth, int plotHeight, int dx, int dy)
{
    Motion m;
    const int w = std::max(1, plotWidth), h = std::max(1, plotHeight);
    m.Ux = x.Format == AxisFormat::Linear ? dx * (x.Max - x.Min) / w : dx * (x.LogMax - x.LogMin) / w;
    m.Uy = y.Format == AxisFormat::Linear ? dy * (y.Max - y.Min) / h : dy * (y.LogMax - y.LogMin) / h;
    return m;
}

// Both ends move by the same amount, so the span is kept and the content follows the pointer. The
// y signs are opposite because dy grows downwards. On a log axis, dividing by a power of ten
// shifts by that many decades.
void PanAxes(Axis& x, Axis& y, const Motion& m)
{
    if (x.Format == AxisFormat::Linear) {
        x.Min -= m.Ux;
        x.Max -= m.Ux;
    } else {
        x.Min /= std::pow(10.0, m.Ux);
        x.Max /= std::pow(10.0, m.Ux);
    }
    if (y.Format == AxisFormat::Linear) {
        y.Min += m.Uy;
        y.Max += m.Uy;
    } else {
        y.Min *= std::pow(10.0, m.Uy);
        y.Max *= std::pow(10.0, m.Uy);
    }
}

// The ends move in opposite directions, so the span changes by twice the motion. Dragging right
// narrows the x range and dragging down widens the y range.
void ZoomAxes(Axis& x, Axis& y, const Motion& m)
{
    if (x.Format == AxisFormat::Linear) {
        x.Min += m.Ux;
        x.Max -= m.Ux;
    } else {
        x.Min *= std::pow(10.0, m.Ux);
        x.Max /= std::pow(10.0, m.Ux);
    }
    if (y.Format == AxisFormat::Linear) {
        y.Min -= m.Uy;
        y.Max += m.Uy;
    } else {
        y.Min /= std::pow(10.0, m.Uy);
        y.Max *= std::pow(10.0, m.Uy);
    }
}

std::vector<TextLine> AnnotationLines(int type, double gain, double freqHz, double q, double sx, double sy,
                                      bool selected)
{
    bool showQ = false, showFreq = false, showGain = false;
    // Types up to 2 show all three values, types 3, 4 and 6 leave out the gain, and types 5, 10
    // and 11 show the frequency alone. Other types show Q and frequency, and only while selected.
    if (type <= 2)
        showQ = showFreq = showGain = true;
    else if (type == 3 || type == 4 || type == 6)
        showQ = showFreq = true;
    else if (type == 5 || type == 10 || type == 11)
        showFreq = true;
    else if (selected)
        showQ = showFreq = true;
    std::vector<TextLine> lines;
    if (!showFreq)
        return lines;
    // Clamped before the cast, because converting a double beyond the range of int is undefined.
    auto cut = [](double v) { return static_cast<int>(std::clamp(std::trunc(v), -1e6, 1e6)); };
    // A cut or flat band sits at 0 dB or below: its values stand above it.
    const bool above = gain <= 0;
    const bool freqOnly = !showQ && !showGain;
    const int left = cut(sx - 20);
    char buf[64];
    if (showQ) {
        std::snprintf(buf, sizeof buf, "Q:%4.2f", std::clamp(q, -1e9, 1e9));
        lines.push_back({buf, left, cut(above ? sy - 69 : sy + 20)});
    }
    const double f = std::clamp(freqHz, -1e9, 1e9);
    if (f >= 1000)
        std::snprintf(buf, sizeof buf, "%4.2fKHz", f / 1000);
    else
        std::snprintf(buf, sizeof buf, "%4.1fHz", f);
    // The lines are 13 pixels apart, from top to bottom Q, frequency and gain. A frequency shown
    // alone takes the place nearest the handle: -43 above it or +20 below.
    lines.push_back({buf, left, cut(freqOnly ? (above ? sy - 43 : sy + 20) : (above ? sy - 56 : sy + 33))});
    if (showGain) {
        std::snprintf(buf, sizeof buf, "%4.1fdB", std::clamp(gain, -1e9, 1e9));
        lines.push_back({buf, left, cut(above ? sy - 43 : sy + 46)});
    }
    return lines;
}

// The target is a square around the handle, and its border counts as a hit.
bool HitsHandle(int handleX, int handleY, int px, int py)
{
    return std::abs(px - handleX) <= kHandleReach && std::abs(py - handleY) <= kHandleReach;
}

namespace {

// ToScreenX (flip false) or ToScreenY (flip true) of n values, bit for bit.
void MapToScreen(const Axis& a, double size, const double* in, double* out, int n, bool flip)
{
    // Keep the order of operations the same as in ToScreenX and ToScreenY; regrouping them can
    // change the last bits of the result.
    if (a.Format == AxisFormat::Linear) {
        const double min = a.Min, span = a.Max - a.Min;
        if (flip)
            for (int i = 0; i < n; ++i)
                out[i] = size - size * (in[i] - min) / span;
        else
            for (int i = 0; i < n; ++i)
                out[i] = size * (in[i] - min) / span;
        return;
    }
    const int whole = static_cast<int>(size);
    for (int i = 0; i < n; ++i)
        out[i] = flip ? ToScreenY(a, whole, in[i]) : ToScreenX(a, whole, in[i]);
}

} // namespace

// Thins a curve to at most four points for each visit to a pixel column, keeping the column's
// first, lowest, highest and last y so that peaks survive. Each returned run is one unbroken line.
// Samples are taken in the given order, and only neighbouring ones are merged.
std::vector<std::vector<PointF>> ReduceToColumns(const double* xs, const double* ys, int n, const Axis& x,
                                                 const Axis& y, int width, int height)
{
    std::vector<std::vector<PointF>> runs;
    std::vector<PointF> run;
    const double w = width, h = height;
    bool open = false;
    long column = 0;
    double first = 0, last = 0, lo = 0, hi = 0;
    bool loFirst = true;
    auto flush = [&] {
        if (!open)
            return;
        const double cx = column + 0.5;
        auto push = [&](double v) {
            // Skips a point equal to the previous one, for instance when the first sample is also
            // the lowest.
            if (run.empty() || run.back().X != cx || run.back().Y != v)
                run.push_back({cx, v});
        };
        // Less than a pixel of height needs one point: 10.2 and 10.6 become 10.4.
        if (hi - lo < 1.0) {
            push((first + last) * 0.5);
        } else {
            push(first);
            // The extremes go out in the order in which they occurred, so the line does not double
            // back: 10, 14, 8, 11 is kept as just that.
            push(loFirst ? lo : hi);
            push(loFirst ? hi : lo);
            push(last);
        }
        open = false;
    };
    auto endRun = [&] {
        flush();
        // A single point makes no line and is dropped.
        if (run.size() >= 2)
            runs.push_back(std::move(run));
        // Also puts the vector back into a known empty state after the move.
        run.clear();
    };
    // The pixels are mapped in one pass first: the same arithmetic as
    // ToScreenX/ToScreenY, but with the axis format decided once, so the
    // linear case (every curve of the equaliser plots) runs as a vector loop.
    std::vector<double> pxs(std::max(n, 0)), pys(std::max(n, 0));
    MapToScreen(x, w, xs, pxs.data(), n, false);
    MapToScreen(y, h, ys, pys.data(), n, true);
    for (int i = 0; i < n; ++i) {
        const double px = pxs[i];
        const double py = pys[i];
        // A gap starts at a NaN or a point far outside the plot. The margin of two plot sizes lets
        // lines run off the edge at their true slope, and the bounds keep the cast below in range.
        if (!(px >= -2 * w && px < 3 * w && py >= -2 * h && py < 3 * h)) {
            endRun();
            continue;
        }
        const long col = static_cast<long>(std::floor(px));
        if (open && col != column)
            flush();
        if (!open) {
            open = true;
            column = col;
            first = last = lo = hi = py;
            loFirst = true;
            continue;
        }
        last = py;
        if (py < lo) {
            lo = py;
            loFirst = false;  // the minimum came after the maximum so far
        }
        if (py > hi) {
            hi = py;
            loFirst = true;
        }
    }
    // The last column is still open when the samples end and would be lost without this call.
    endRun();
    return runs;
}

} // namespace plotgeo

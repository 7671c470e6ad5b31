// Plot geometry as tables: no widget involved.
#include "controls/PlotGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

using namespace plotgeo;

namespace {

// The equaliser windows' plot: n4096 points, 96000 setting, 966..3940, -18..18.
constexpr int kFft = 4, kRate = 1;
// The axis runs in curve point units, not in hertz. By the table below, 966 lies near 12.7 Hz and
// 3940 near 31.8 kHz, and the span of 2974 is what the pixel tests divide by.
const Axis kWindowX{966.0, 3940.0};
const Axis kWindowY{-18.0, 18.0};

// The scale is logarithmic: 1 Hz lies at 0 and half the sample rate at the point count, so x =
// 4096 * ln(hz) / ln(48000). For 1000 Hz that is 4096 * 6.907755 / 10.778956 = 2624.94.
TEST(PlotGeometry, FrequencyScaleMatchesTheCurvePointIndex)
{
    struct Case { double hz; double x; };
    const Case cases[] = {{1.0, 0.0}, {48000.0, 4096.0}, {1000.0, 2624.944833}, {20.0, 1138.377322},
                          {20000.0, 3763.322155}, {12.7, 965.807958}, {31800.0, 3939.540935}};
    for (const auto& c : cases)
        EXPECT_NEAR(FrequencyToX(c.hz, kFft, kRate), c.x, 1e-5) << c.hz;
    // The 48000 setting puts its reference at 24 kHz.
    EXPECT_NEAR(FrequencyToX(24000.0, kFft, 0), 4096.0, 1e-9);
    // Zero has no logarithm. The result only has to lie far left of any plot, so the test sets a
    // bound instead of an exact value.
    EXPECT_LT(FrequencyToX(0.0, kFft, kRate), -1e6);
}

TEST(PlotGeometry, FrequencyAndLevelToPixel)
{
    const int w = 518, h = 280;
    struct Case { double x; double px; };
    // A pixel is (x - 966) / 2974 * 518, so 2624.94 gives 1658.94 / 2974 * 518 = 288.95. The last
    // case shows that nothing is clamped: a point left of the axis gets a negative pixel.
    const Case xs[] = {{966.0, 0.0}, {3940.0, 518.0}, {2624.944833411093, 288.948697},
                       {1138.3773217436747, 30.024026}, {0.0, -168.254203}};
    for (const auto& c : xs) {
        EXPECT_NEAR(ToScreenX(kWindowX, w, c.x), c.px, 1e-5) << c.x;
        // The way back must undo the mapping for points outside the plot too, which a clamp in
        // either direction would break.
        EXPECT_NEAR(FromScreenX(kWindowX, w, ToScreenX(kWindowX, w, c.x)), c.x, 1e-9) << c.x;
    }
    struct YCase { double db; double py; };
    // Pixels count downwards from the upper end of the range: (18 - db) / 36 * 280, so 6 dB gives
    // 12 / 36 * 280 = 93.33.
    const YCase ys[] = {{18.0, 0.0}, {-18.0, 280.0}, {0.0, 140.0}, {6.0, 93.333333}, {-3.0, 163.333333}};
    for (const auto& c : ys) {
        EXPECT_NEAR(ToScreenY(kWindowY, h, c.db), c.py, 1e-5) << c.db;
        EXPECT_NEAR(FromScreenY(kWindowY, h, ToScreenY(kWindowY, h, c.db)), c.db, 1e-9) << c.db;
    }
}

TEST(PlotGeometry, LogAxesMapDecadesEvenly)
{
    Axis a{10.0, 10000.0, AxisFormat::Log};
    // The range is checked before anything is mapped with it. From 10 to 10000 are three decades,
    // so 300 pixels give 100 to each.
    CalculateLogMaxMin(a, false);
    EXPECT_DOUBLE_EQ(ToScreenX(a, 300, 10.0), 0.0);
    EXPECT_DOUBLE_EQ(ToScreenX(a, 300, 100.0), 100.0);
    EXPECT_DOUBLE_EQ(ToScreenX(a, 300, 10000.0), 300.0);
    // A value that has no logarithm lies at a tenth of the lower end.
    EXPECT_DOUBLE_EQ(ToScreenX(a, 300, -5.0), -100.0);
    // 200 pixels are two decades, and two decades above 10 is 1000.
    EXPECT_NEAR(FromScreenX(a, 300, 200.0), 1000.0, 1e-9);
}

TEST(PlotGeometry, RangesAreRepairedBeforeTheyMap)
{
    Axis lin{5.0, 5.0};
    // Equal ends would leave a span of zero to divide by, so the upper end moves up by one.
    CompareMaxMin(lin);
    EXPECT_EQ(lin.Max, 6.0);
    Axis logY{0.5, -3.0, AxisFormat::Log};
    // A logarithmic axis needs both ends above zero. Here only the upper end is replaced and the
    // valid 0.5 stays.
    CalculateLogMaxMin(logY, true);
    EXPECT_EQ(logY.Max, 10.0);
    EXPECT_EQ(logY.Min, 0.5);
    Axis logX{-1.0, 100.0, AxisFormat::Log};
    // Now the lower end is the unusable one. The stored logarithm belongs to the upper end:
    // log10(100) = 2.
    CalculateLogMaxMin(logX, false);
    EXPECT_DOUBLE_EQ(logX.Min, 10.0);
    EXPECT_DOUBLE_EQ(logX.LogMax, 2.0);
}

TEST(PlotGeometry, HandleHitTestAtItsEdges)
{
    // Handle at (100, 50): the box with its 5-pixel pen reaches 5 pixels out.
    struct Case { int x, y; bool hit; };
    // Five pixels away still hits and six misses, alike on all four sides. The corner (105, 55)
    // hits as well, so the area is a square and not a circle.
    const Case cases[] = {{100, 50, true},  {105, 50, true},  {106, 50, false}, {95, 50, true},  {94, 50, false},
                          {100, 55, true},  {100, 56, false}, {100, 45, true},  {100, 44, false}, {105, 55, true},
                          {95, 44, false}, {106, 56, false}};
    for (const auto& c : cases)
        EXPECT_EQ(HitsHandle(100, 50, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(PlotGeometry, GridLinesEveryThreeDecibelsAndEveryFourAndAHalfInPhase)
{
    // The lines lie strictly inside the range, so n lines cut it into n + 1 steps: 36 / 12 = 3 dB
    // for eleven lines, the first at -15. Seven lines give 36 / 8 = 4.5 and start at -13.5.
    const auto mag = HorizontalGridValues(kWindowY, 11);
    ASSERT_EQ(mag.size(), 11u);
    for (size_t i = 0; i < mag.size(); ++i)
        EXPECT_NEAR(mag[i], -15.0 + 3.0 * i, 1e-12);
    const auto phase = HorizontalGridValues(kWindowY, 7);
    ASSERT_EQ(phase.size(), 7u);
    EXPECT_NEAR(phase.front(), -13.5, 1e-12);
    EXPECT_NEAR(phase.back(), 13.5, 1e-12);
    // A negative count must give an empty list and not wrap into a huge size.
    EXPECT_TRUE(HorizontalGridValues(kWindowY, -4).empty());
}

TEST(PlotGeometry, VerticalGridMarksDecadesInTheAxisColour)
{
    const auto lines = VerticalGridLines(kWindowX, 10, kFft, kRate);
    ASSERT_EQ(lines.size(), 140u);
    std::vector<double> majorsInView;
    // The loop does its own clipping to the axis. 10 Hz lies at about 875 and 100 kHz at about
    // 4375, both outside 966..3940, which leaves three decades.
    for (const auto& l : lines)
        if (l.Major && l.Value >= kWindowX.Min && l.Value <= kWindowX.Max)
            majorsInView.push_back(l.Value);
    ASSERT_EQ(majorsInView.size(), 3u);  // 100 Hz, 1 kHz, 10 kHz
    EXPECT_NEAR(majorsInView[1], FrequencyToX(1000.0, kFft, kRate), 1e-9);
}

TEST(PlotGeometry, ValueLabelsOfTheMagnitudeAndThePhaseView)
{
    const LabelFormat general{FloatFormat::General, 5, 4};
    struct Expect { const char* text; YAnchor anchor; double y; };
    // The size is asserted first because the loop indexes both lists by the expected count. A
    // failed ASSERT leaves only this lambda, so the second check still runs.
    auto check = [](const std::vector<YLabel>& got, const std::vector<Expect>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].Text, want[i].text);
            EXPECT_EQ(got[i].Anchor, want[i].anchor);
            EXPECT_NEAR(got[i].Y, want[i].y, 1e-9) << want[i].text;
        }
    };
    // The two ends come first, anchored to stay inside the plot, then every second grid line from
    // the bottom up: of -15, -12, -9 and so on, -12 is the first with a label. Its height is 30 /
    // 36 * 288 = 240.
    check(ValueLabels(kWindowY, 288, 11, 1.0, "dB", general),
          {{"+18dB", YAnchor::Top, 0},
           {"-18dB", YAnchor::Bottom, 288},
           {"-12dB", YAnchor::Centre, 240},
           {"-6dB", YAnchor::Centre, 192},
           {"0dB", YAnchor::Centre, 144},
           {"+6dB", YAnchor::Centre, 96},
           {"+12dB", YAnchor::Centre, 48}});
    // The scale changes only the text. The label -90 stands at -9 on the axis, which is 27 / 36 *
    // 288 = 216 pixels down.
    check(ValueLabels(kWindowY, 288, 7, 10.0, "", general),
          {{"+180", YAnchor::Top, 0},
           {"-180", YAnchor::Bottom, 288},
           {"-90", YAnchor::Centre, 216},
           {"0", YAnchor::Centre, 144},
           {"+90", YAnchor::Centre, 72}});
}

TEST(PlotGeometry, FrequencyLabelsByControlWidth)
{
    const LabelFormat general{FloatFormat::General, 4, 4};
    // Only the control width varies while the plot stays 518 wide, so a change in the list comes
    // from the control width alone.
    auto texts = [&](int controlWidth) {
        std::vector<std::string> t;
        for (const auto& l : FrequencyLabels(kWindowX, 518, controlWidth, general, kFft, kRate))
            t.push_back(l.Text);
        return t;
    };
    EXPECT_EQ(texts(570), (std::vector<std::string>{"20Hz", "100Hz", "1KHz", "10KHz"}));
    // The wider control keeps the first four labels and appends the others after them, so the list
    // is not sorted by frequency.
    EXPECT_EQ(texts(800), (std::vector<std::string>{"20Hz", "100Hz", "1KHz", "10KHz", "20KHz", "50Hz", "200Hz",
                                                    "500Hz", "2KHz", "5KHz"}));
    const auto labels = FrequencyLabels(kWindowX, 518, 570, general, kFft, kRate);
    EXPECT_NEAR(labels[2].Centre, 288.948697, 1e-5);
}

TEST(PlotGeometry, GeneralNumberFormat)
{
    struct Case { double v; int precision; const char* text; };
    // The precision counts significant digits: 12346 needs five, so with four it turns to an
    // exponent and rounds to 1.235E+04, while 99999 just fits into five.
    const Case cases[] = {{20.0000000155, 4, "20"}, {1000 * 0.001, 4, "1"}, {0.0, 4, "0"},
                          {-18.0, 5, "-18"},        {3.14159265, 4, "3.142"}, {12346.0, 4, "1.235E+04"},
                          {0.000001, 4, "1E-06"},   {99999.0, 5, "99999"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.v, FloatFormat::General, c.precision, 2), c.text) << c.v;
    // The fixed format takes the last argument as its number of decimals and leaves the precision
    // of 4 aside.
    EXPECT_EQ(FormatFloat(2.5, FloatFormat::Fixed, 4, 2), "2.50");
}

TEST(PlotGeometry, LayoutOfTheWindowsPlot)
{
    LayoutInput in;
    in.Width = 570;
    in.Height = 315;
    in.XLabelTextHeight = 13;
    in.YLabelMaxWidth = 68;
    // The strips share their edges: the plot begins where the value labels end (42) and ends where
    // the margin begins (560). This gives the 518 columns the other tests use.
    const Layout l = ComputeLayout(in);
    EXPECT_EQ(l.Plot, (Rect{42, 10, 560, 299}));  // trunc(315 - 1.2 * 13)
    EXPECT_EQ(l.XLabels, (Rect{42, 299, 560, 315}));
    EXPECT_EQ(l.YLabels, (Rect{0, 10, 42, 315}));
    EXPECT_EQ(l.Margin, (Rect{560, 0, 570, 315}));
    EXPECT_TRUE(l.ShowXLabel);
    EXPECT_TRUE(l.ShowYLabel);
}

TEST(PlotGeometry, LayoutEndsForControlsWithoutRoom)
{
    // Heights under the top margin once looped for ever; every size now
    // ends with a plot row inside the control and the labels switched off.
    for (int h : {0, 1, 5, 9, 10, 11, 20}) {
        LayoutInput in;
        in.Width = 570;
        in.Height = h;
        // Both titles are asked for, so the checks below prove that the layout itself turned them
        // off.
        in.ShowXTitle = in.ShowPlotTitle = true;
        const Layout l = ComputeLayout(in);
        EXPECT_GE(l.Plot.Height(), 0) << h;
        EXPECT_GE(l.Plot.Top, 0) << h;
        EXPECT_LE(l.Plot.Bottom, std::max(h, 0)) << h;
        if (h < 26) {
            EXPECT_FALSE(l.ShowXLabel) << h;
            EXPECT_FALSE(l.ShowPlotTitle) << h;
        }
        // Height 0 may leave an empty plot, but any positive height must keep at least one row.
        if (h > 0) {
            EXPECT_GE(l.Plot.Height(), 1) << h;
        }
    }
    // The same for the width: labels of 68 pixels cannot fit a control of 30, so they go and the
    // plot width must not turn negative.
    LayoutInput narrow;
    narrow.Width = 30;
    narrow.Height = 100;
    narrow.YLabelMaxWidth = 68;
    const Layout n = ComputeLayout(narrow);
    EXPECT_FALSE(n.ShowYLabel);
    EXPECT_GE(n.Plot.Width(), 0);
}

TEST(PlotGeometry, PanFollowsTheMouseAndZoomNarrows)
{
    Axis x = kWindowX, y = kWindowY;
    // Dragging the plot width to the right moves the range down by its span.
    PanAxes(x, y, MotionUnits(x, y, 518, 280, 518, 0));
    EXPECT_DOUBLE_EQ(x.Min, 966.0 - 2974.0);
    EXPECT_DOUBLE_EQ(x.Max, 3940.0 - 2974.0);
    EXPECT_DOUBLE_EQ(y.Min, -18.0);
    Axis zx = kWindowX, zy = kWindowY;
    // Ten pixels to the right narrow X, while 28 pixels down widen Y at both ends by 28 / 280 * 36
    // = 3.6.
    ZoomAxes(zx, zy, MotionUnits(zx, zy, 518, 280, 10, 28));
    EXPECT_GT(zx.Min, 966.0);
    EXPECT_LT(zx.Max, 3940.0);
    EXPECT_DOUBLE_EQ(zy.Min, -18.0 - 3.6);
    EXPECT_DOUBLE_EQ(zy.Max, 18.0 + 3.6);
    Axis lx{10.0, 1000.0, AxisFormat::Log}, ly = kWindowY;
    CalculateLogMaxMin(lx, false);
    // Two decades over 200 pixels make 100 pixels one decade, so panning divides both ends by ten
    // instead of subtracting a span.
    PanAxes(lx, ly, MotionUnits(lx, ly, 200, 100, 100, 0));  // one decade
    EXPECT_NEAR(lx.Min, 1.0, 1e-12);
    EXPECT_NEAR(lx.Max, 100.0, 1e-12);
}

TEST(PlotGeometry, AnnotationLinesAboveAndBelowTheHandle)
{
    // Q and the handle position (200, 100) are fixed here, so the expected coordinates can be read
    // as distances from the handle.
    auto at = [](int type, double gain, double hz, bool selected) {
        return AnnotationLines(type, gain, hz, 1.41, 200.0, 100.0, selected);
    };
    // A positive gain puts the text below the handle, starting 20 pixels down with 13 pixels
    // between lines. Otherwise it stands above, in the same order of Q, frequency and gain.
    auto below = at(0, 3.0, 1000.0, false);
    ASSERT_EQ(below.size(), 3u);
    EXPECT_EQ(below[0].Text, "Q:1.41");
    EXPECT_EQ(below[0].Y, 120);
    EXPECT_EQ(below[1].Text, "1.00KHz");
    EXPECT_EQ(below[1].Y, 133);
    EXPECT_EQ(below[2].Text, " 3.0dB");
    EXPECT_EQ(below[2].Y, 146);
    EXPECT_EQ(below[0].X, 180);
    auto above = at(0, -3.0, 999.9, false);
    ASSERT_EQ(above.size(), 3u);
    EXPECT_EQ(above[0].Y, 31);
    EXPECT_EQ(above[1].Text, "999.9Hz");
    EXPECT_EQ(above[1].Y, 44);
    EXPECT_EQ(above[2].Text, "-3.0dB");
    EXPECT_EQ(above[2].Y, 57);
    EXPECT_EQ(at(0, 0.0, 1000.0, false)[0].Y, 31);  // 0 dB counts as not positive
    // Frequency-only types: above in the gain line's place, below in Q's.
    auto hpf = at(10, 0.0, 80.0, false);
    ASSERT_EQ(hpf.size(), 1u);
    EXPECT_EQ(hpf[0].Y, 57);
    EXPECT_EQ(at(5, 2.0, 80.0, false)[0].Y, 120);
    EXPECT_EQ(at(4, 0.0, 80.0, false).size(), 2u);
    // A bypassed band (type 9) shows nothing but the selected band shows Q and frequency.
    EXPECT_TRUE(at(9, 0.0, 80.0, false).empty());
    EXPECT_EQ(at(9, 0.0, 80.0, true).size(), 2u);
}

TEST(PlotGeometry, CurvesAreReducedToWhatTheColumnsShow)
{
    // 4096 points over 518 columns, with a one-point spike that must survive.
    std::vector<double> xs(4096), ys(4096);
    for (int i = 0; i < 4096; ++i) {
        xs[i] = i;
        ys[i] = 6.0 * std::sin(i / 300.0);
    }
    // The spike stays inside -18..18. A value far outside would break the line, as the next test
    // shows, and there would be two runs.
    ys[2000] = 17.0;
    const auto runs = ReduceToColumns(xs.data(), ys.data(), 4096, kWindowX, kWindowY, 518, 280);
    ASSERT_EQ(runs.size(), 1u);
    // The points cover about 713 columns, those outside the plot included, so up to four points a
    // column stay below this bound and below the 4096 given.
    EXPECT_LT(runs[0].size(), 4u * 800u);
    // Reduced points sit at the middle of their column. Point 2000 maps to 180.1, so its column is
    // 180 and its X is 180.5, a value that can be compared exactly.
    const double spikeColumn = std::floor(ToScreenX(kWindowX, 518, 2000.0)) + 0.5;
    const double spikeY = ToScreenY(kWindowY, 280, 17.0);
    bool found = false;
    for (const auto& p : runs[0])
        found = found || (p.X == spikeColumn && std::fabs(p.Y - spikeY) < 1e-9);
    EXPECT_TRUE(found);
    // Every point lies within the span of the original points of its column.
    std::map<long, std::pair<double, double>> span;
    for (int i = 0; i < 4096; ++i) {
        // Floor and not a plain cast: points left of the axis have negative pixels, and a cast
        // would put -0.5 into column 0.
        const long col = static_cast<long>(std::floor(ToScreenX(kWindowX, 518, xs[i])));
        const double py = ToScreenY(kWindowY, 280, ys[i]);
        // A new column starts with this point as both its lowest and highest value. For a known
        // column nothing is inserted and the two lines below widen the span.
        auto [it, fresh] = span.try_emplace(col, py, py);
        it->second.first = std::min(it->second.first, py);
        it->second.second = std::max(it->second.second, py);
    }
    for (const auto& p : runs[0]) {
        // A column without any original point makes at() throw, so an invented column fails the
        // test too.
        const auto& s = span.at(static_cast<long>(std::floor(p.X)));
        EXPECT_GE(p.Y, s.first - 1e-9);
        EXPECT_LE(p.Y, s.second + 1e-9);
    }
}

TEST(PlotGeometry, PointsFarOutsideBreakTheLine)
{
    // The points are 100 units or about 17 pixels apart, so each has a column of its own and none
    // is merged. The value 5000 is dropped, leaving two points before it and three after.
    std::vector<double> xs = {1000, 1100, 1200, 1300, 1400, 1500};
    std::vector<double> ys = {0, 1, 5000, 2, 3, 4};
    const auto runs = ReduceToColumns(xs.data(), ys.data(), 6, kWindowX, kWindowY, 518, 280);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].size(), 2u);
    EXPECT_EQ(runs[1].size(), 3u);
}

} // namespace

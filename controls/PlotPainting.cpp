// Painting of the response plot: the cached pages and the overlays laid over
// them at every update.
#include "controls/LMyFFTDrawPhase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Font height in pixels of a point size at the forms' 96 dots per inch.
int HeightOfSize(int points)
{
    // A point is 1/72 inch: 8 points are 10.67 pixels and give -11, 11 points are 14.67 and give
    // -15.
    return -static_cast<int>(std::lround(points * 96.0 / 72.0));
}

// Truncates towards zero, so 0.9 and -0.9 both land on pixel 0. The clamp to a million either way
// comes before the cast because converting a double beyond int's range is undefined.
int Cut(double v)
{
    return static_cast<int>(std::clamp(std::trunc(v), -1e6, 1e6));
}

std::vector<TPointF> ToCanvas(const std::vector<plotgeo::PointF>& run)
{
    std::vector<TPointF> points;
    points.reserve(run.size());
    for (const auto& p : run)
        points.push_back({p.X, p.Y});
    return points;
}

// Sizes a page to at least 1 x 1 and calls SetSize only on a real change. The page builders paint
// over the whole page afterwards, so they do not rely on its old content.
void EnsureSize(TBitmap& page, int w, int h)
{
    w = std::max(1, w);
    h = std::max(1, h);
    if (page.Width() != w || page.Height() != h)
        page.SetSize(w, h);
}

// The selected band's area: grey, translucent. It is painted once per update
// at the density a band shows after a change, so it no longer grows denser
// with every repaint.
constexpr TColor kFillColour = RGBColor(128, 128, 128);
constexpr int kFillAlpha = 72;
constexpr int kFillOutlineAlpha = 110;

} // namespace

// Runs layout, pages, live curves and overlays in that order, since each step uses what the one
// before it left: the pages take their sizes from the layout, and the overlays must lie above the
// curves.
void LMyFFTDrawPhase::PaintTo(TCanvas& screen)
{
    if (FLayoutDirty || Width() != FLastWidth || Height() != FLastHeight)
        Layout();
    BuildDirtyPages();
    // The frame around the plot area, then the plot area: each pixel once.
    const auto& p = FLayout.Plot;
    const int w = FFramePage->Width(), h = FFramePage->Height();
    // Clamping to the frame page, with left as the lower bound of right, keeps the strips below
    // from getting a negative size. With Left 50, a curve page 400 wide and a frame 500 wide, the
    // strips meet the plot at 50 and 450.
    const int left = std::clamp(p.Left, 0, w), right = std::clamp(p.Left + FCurvePage->Width(), left, w);
    const int top = std::clamp(p.Top, 0, h), bottom = std::clamp(p.Top + FCurvePage->Height(), top, h);
    // The left and right strips take the full height, so the top and bottom ones span just the
    // columns between them.
    screen.DrawPart(0, 0, *FFramePage, {0, 0, left, h});
    screen.DrawPart(right, 0, *FFramePage, {right, 0, w, h});
    screen.DrawPart(left, 0, *FFramePage, {left, 0, right, top});
    screen.DrawPart(left, bottom, *FFramePage, {left, bottom, right, h});
    screen.Draw(p.Left, p.Top, *FCurvePage);
    // The changed curves and the overlays go straight onto the screen,
    // inside the plot area.
    screen.SetOrigin(p.Left, p.Top);
    screen.SetClip({0, 0, FCurvePage->Width(), FCurvePage->Height()});
    PaintLiveCurves(screen);
    PaintOverlays(screen);
    // Clip and origin are undone before the mouse overlays, because the coordinate box is placed
    // in control pixels, like the parts of the frame page, and not relative to the plot area.
    screen.ClearClip();
    screen.ResetOrigin();
    PaintMouseOverlays(screen);
    FPaintDue = false;
    // Remembers what the screen now shows, as the reference for telling whether a later change
    // needs a repaint. The test spares copying the data of curves that stayed the same.
    for (auto& c : FCurves)
        if (c->PaintedColour != c->Colour || c->PaintedX != c->X || c->PaintedY != c->Y) {
            c->PaintedColour = c->Colour;
            c->PaintedX = c->X;
            c->PaintedY = c->Y;
        }
    FPaintedOverlays = CurrentOverlays();
    FPaintedCurve = FCurve;
}

// Brings the cached pages up to date, cheapest case last. The order of the tests matters:
// BuildGridPage sets FCurvesDirty, so a new grid reaches the curve page in the same pass.
void LMyFFTDrawPhase::BuildDirtyPages()
{
    if (FFrameDirty)
        BuildFramePage();
    if (FGridDirty)
        BuildGridPage();
    // A full rebuild puts every curve on the page and clears the Live and Fresh marks, so nothing
    // is left for the steps below.
    if (FCurvesDirty) {
        BuildCurvePage();
        return;
    }
    if (!FFreshCurves)
        return;
    // Curves with new data are drawn over the page of the others; the page
    // is made again only when a curve joins those drawn over it.
    bool joins = false;
    // If A is live and fresh again, the page stays as it is. If B turns fresh without being live,
    // Live is reset to Fresh for all curves: B leaves the page, and a live curve without new data
    // goes back onto it.
    for (auto& c : FCurves)
        joins = joins || (c->Fresh && !c->Live);
    if (joins) {
        for (auto& c : FCurves)
            c->Live = c->Fresh;
        BuildCurvePage(false);
    }
    // Fresh is cleared only here, after Live was taken from it; BuildCurvePage(false) leaves both
    // marks alone.
    for (auto& c : FCurves)
        c->Fresh = false;
    FFreshCurves = false;
}

// Live curves are missing from the curve page, so they have to be drawn at every update. They lie
// above the curves on the page, whatever their place in FCurves.
void LMyFFTDrawPhase::PaintLiveCurves(TCanvas& c)
{
    for (auto& curve : FCurves)
        if (curve->Live)
            DrawCurve(c, *curve);
}

void LMyFFTDrawPhase::BuildFramePage()
{
    EnsureSize(*FFramePage, Width(), Height());
    TCanvas& c = FFramePage->Canvas();
    c.Brush = {Color(), bsSolid};
    c.FillRect({0, 0, FFramePage->Width(), FFramePage->Height()});
    c.Brush.Style = bsClear;
    const auto& lay = FLayout;
    if (FShowXLabel && lay.XLabels.Height() > 0) {
        // The clip keeps a label near the end of the axis from running into the neighbouring parts
        // of the frame.
        c.SetClip({lay.XLabels.Left, lay.XLabels.Top, lay.XLabels.Right, lay.XLabels.Bottom});
        c.Font = FAxisLabelFont;
        // Centre counts from the plot's left edge, so the label area's Left is added. Centre 100
        // with a text 30 wide starts the text 85 pixels into the area.
        for (const auto& l : FrequencyLabelTexts())
            c.TextOut(lay.XLabels.Left + Cut(l.Centre - c.TextWidth(l.Text) * 0.5), lay.XLabels.Top + 1, l.Text);
        c.ClearClip();
    }
    if (FShowYLabel && lay.YLabels.Width() > 0) {
        c.SetClip({lay.YLabels.Left, lay.YLabels.Top, lay.YLabels.Right, lay.YLabels.Bottom});
        c.Font = FAxisLabelFont;
        const int th = c.TextHeight("0");
        for (const auto& l : ValueLabelTexts()) {
            int top = 0;
            // With a text height of 13, a bottom label at Y 200 starts at 187 and a centred one at
            // 194, as th / 2 is the integer 6. The top label ignores Y and starts at the area's
            // upper edge.
            switch (l.Anchor) {
            case plotgeo::YAnchor::Top: top = 0; break;
            case plotgeo::YAnchor::Bottom: top = Cut(l.Y - th); break;
            case plotgeo::YAnchor::Centre: top = Cut(l.Y - th / 2); break;
            }
            c.TextOut(lay.YLabels.Right - c.TextWidth(l.Text) - 2, lay.YLabels.Top + top, l.Text);
        }
        c.ClearClip();
    }
    if (FShowPlotTitle) {
        c.Font = FPlotTitleFont;
        const int th = c.TextHeight(FPlotTitle);
        // Centred over the plot area, not over the control. The text starts one and a half text
        // heights above the end of the title area, which leaves half a height free below it.
        c.TextOut((lay.Plot.Width() - c.TextWidth(FPlotTitle)) / 2 + lay.Plot.Left, lay.Title.Height() - (3 * th) / 2,
                  FPlotTitle);
    }
    if (FShowXTitle) {
        c.Font = FAxisTitleFont;
        const int th = c.TextHeight(FXTitle);
        c.TextOut(lay.XTitle.Left + (lay.XTitle.Width() - c.TextWidth(FXTitle)) / 2,
                  lay.XTitle.Top + lay.XTitle.Height() - (3 * th) / 2, FXTitle);
    }
    if (FShowYTitle) {
        c.Font = FAxisTitleFont;
        const int th = c.TextHeight(FYTitle);
        c.TextOut(lay.YTitle.Left + th / 2, lay.YTitle.Top + (lay.Plot.Height() - c.TextWidth(FYTitle)) / 2, FYTitle);
    }
    FFrameDirty = false;
}

// Paints from back to front: background, grid lines, ticks, then the axis lines, so that an axis
// line covers a grid line at the same pixel.
void LMyFFTDrawPhase::BuildGridPage()
{
    const int w = GetPlotWidth(), h = GetPlotHeight();
    EnsureSize(*FGridPage, w, h);
    TCanvas& c = FGridPage->Canvas();
    c.Brush = {Color(), bsSolid};
    c.FillRect({0, 0, w, h});
    const auto hLines = plotgeo::HorizontalGridValues(FY, FNumHorzGrid);
    const auto vLines = plotgeo::VerticalGridLines(FX, FNumVertGrid, FFTNuimber, SampleRate);
    c.Pen = {FGridColor, 1, psSolid};
    if (FShowHorzGrid)
        for (double v : hLines) {
            const int y = Cut(ScreenY(v));
            c.MoveTo(0, y);
            c.LineTo(w, y);
        }
    if (FShowVertGrid) {
        // Lines of the axis colour go last, so a decade line is never hidden
        // under the last line of the decade before.
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& l : vLines) {
                const bool major = l.Major && FX.Format == TMyAxisFormat::Linear;
                if (major != (pass == 1))
                    continue;
                const int x = Cut(ScreenX(l.Value));
                if (x < 0 || x >= w)
                    continue;
                c.Pen = {major ? FAxisColor : FGridColor, 1, psSolid};
                c.MoveTo(x, 0);
                c.LineTo(x, h);
            }
    }
    c.Pen = {FAxisColor, 1, psSolid};
    if (FShowHorzTicks && FHorzTickLength > 0)
        for (double v : hLines) {
            const int y = Cut(ScreenY(v));
            c.MoveTo(0, y);
            c.LineTo(FHorzTickLength, y);
        }
    if (FShowVertTicks) {
        // Ticks on a linear axis are 2 pixels longer, so a tick length of 0 still gives short
        // ticks there but none on a logarithmic axis.
        const int len = FX.Format == TMyAxisFormat::Linear ? FVertTickLength + 2 : FVertTickLength;
        if (len > 0)
            for (const auto& l : vLines) {
                const int x = Cut(ScreenX(l.Value));
                if (x < 0 || x >= w)
                    continue;
                c.MoveTo(x, h);
                c.LineTo(x, h - len);
            }
    }
    // The clear brush lets Rectangle draw the frame without filling over the grid.
    c.Brush = {FAxisColor, bsClear};
    // CenteredBox satisfies both tests and gets the frame as well as the zero lines.
    const bool frame = FAxisStyle == Box || FAxisStyle == CenteredBox;
    const bool centre = FAxisStyle == Centered || FAxisStyle == CenteredBox;
    if (frame)
        c.Rectangle(0, 0, w, h);
    if (centre) {
        if (FY.Max != FY.Min) {
            const int y = Cut(ScreenY(0));
            c.MoveTo(0, y);
            c.LineTo(w, y);
        }
        if (FX.Max != FX.Min) {
            const int x = Cut(ScreenX(0));
            c.MoveTo(x, 0);
            c.LineTo(x, h);
        }
    }
    // Draws an L down the left edge and along the bottom. Row h - 1 is the last one on the page; a
    // line at h would not show.
    if (FAxisStyle == LB) {
        c.MoveTo(0, 0);
        c.LineTo(0, h - 1);
        c.LineTo(w, h - 1);
    }
    FGridDirty = false;
    // The curve page begins as a copy of this page, so it is out of date as soon as the grid
    // changes.
    FCurvesDirty = true;
}

// With whole set, all curves go onto the page and lose their Live and Fresh marks. Otherwise the
// live ones are left out for PaintLiveCurves. The grid page must be up to date, as it is copied in
// first and wipes the old curves.
void LMyFFTDrawPhase::BuildCurvePage(bool whole)
{
    const int w = GetPlotWidth(), h = GetPlotHeight();
    EnsureSize(*FCurvePage, w, h);
    TCanvas& c = FCurvePage->Canvas();
    c.Draw(0, 0, *FGridPage);
    for (auto& curve : FCurves) {
        // Has to come before the test of Live, or a curve that was live until now would be missing
        // from both the page and the screen.
        if (whole)
            curve->Live = curve->Fresh = false;
        if (!curve->Live)
            DrawCurve(c, *curve);
    }
    if (whole)
        FFreshCurves = false;
    FCurvesDirty = false;
}

// Styles 0, 3 and 4 draw the line, styles 1 to 4 the point markers, so 3 and 4 have both. Markers
// are filled with the curve's colour for 1 and 3 and with the background colour for 2 and 4.
void LMyFFTDrawPhase::DrawCurve(TCanvas& c, Curve& curve)
{
    const int w = GetPlotWidth(), h = GetPlotHeight();
    c.Pen = {curve.Colour, 2, psSolid};
    if (curve.Style == 0 || curve.Style == 3 || curve.Style == 4) {
        // Runs holds page pixels, not plot values. Whatever changes the data, an axis or the page
        // size must clear Reduced, or the old line is drawn again.
        if (!curve.Reduced) {
            curve.Runs = plotgeo::ReduceToColumns(curve.X.data(), curve.Y.data(), static_cast<int>(curve.X.size()),
                                                  FX, FY, w, h);
            curve.Reduced = true;
        }
        for (const auto& run : curve.Runs)
            c.PolylineSmooth(ToCanvas(run));
    }
    if (curve.Style >= 1 && curve.Style <= 4) {
        const bool filled = curve.Style == 1 || curve.Style == 3;
        c.Brush = {filled ? curve.Colour : Color(), bsSolid};
        const int p = FPointSize;
        for (size_t i = 0; i < curve.X.size(); ++i) {
            const double px = ScreenX(curve.X[i]), py = ScreenY(curve.Y[i]);
            // The margin of p keeps markers that are partly visible: with p = 3 and w = 400,
            // centres from -3 to just below 403 are drawn.
            if (px < -p || px >= w + p || py < -p || py >= h + p)
                continue;
            c.Rectangle(Cut(px) - p, Cut(py) - p, Cut(px) + p, Cut(py) + p);
        }
    }
}

void LMyFFTDrawPhase::PaintOverlays(TCanvas& c)
{
    // The area goes under the handles, so that they keep their colours.
    if (FCurveDisplay)
        PaintFill(c);
    BlockPaint(c);
    if (FLineShown) {
        const double sx = ScreenX(FLineX);
        c.Pen = {clRed, 1, psDot};
        c.MoveTo(Cut(sx), 0);
        // Height() is that of the whole control; where the plot area ends earlier, the clip set in
        // PaintTo cuts the line.
        c.LineTo(Cut(sx), Height() - 10);
        if (FLineBox) {
            // The box is centred where the line crosses the value -3 on the y axis.
            const double sy = ScreenY(-3.0);
            c.Pen = {clYellow, 1, psSolid};
            c.Brush.Style = bsClear;
            c.Rectangle(Cut(sx - 4), Cut(sy - 4), Cut(sx + 4), Cut(sy + 4));
        }
        FLineScreenX = Cut(sx);
    }
    if (!FText.empty()) {
        c.Font = TFont{.Name = FTextFont, .Height = HeightOfSize(FTextSize), .Color = FTextColor};
        c.Brush.Style = bsClear;
        c.TextOut(FTextX, FTextY, FText);
    }
    // The selected band's values come last, so no handle or other text covers them. BlockPaint
    // leaves them out for that band.
    if (FCurveDisplay)
        ShowParam(c, FParamType, FParamGain, FParamX, FParamFreq, FParamQ, FParamColor, true);
}

void LMyFFTDrawPhase::BlockPaint(TCanvas& c)
{
    for (int i = 0; i < kHandleSlots; ++i) {
        const Slot& s = FSlots[i];
        if (s.Hidden)
            continue;
        const double sx = ScreenX(s.X), sy = ScreenY(s.Y);
        if (sx < -40 || sx > GetPlotWidth() + 40 || sy < -80 || sy > GetPlotHeight() + 80)
            continue;  // nothing of it, nor of its values, would show
        DrawHandle(c, s, i, sx, sy);
        // The selected band is known by its position, not by its index. The comparison is exact,
        // so FParamX and FParamGain must hold the very numbers stored in the slot.
        const bool selected = s.X == FParamX && s.Y == FParamGain;
        if (s.Shape == 1 && FParameterDisplay && !selected) {
            const int kind = static_cast<int>(s.Kind);
            // Kind 1 becomes annotation type 0 and kind 4 type 3; 7 and 17 do not follow that
            // offset and become 5 and 6.
            const int type = kind == 7 ? 5 : kind == 17 ? 6 : static_cast<int>(std::trunc(s.Kind - 1));
            ShowParam(c, type, s.Gain, s.X, s.Freq, s.Q, clWhite, false);
        }
    }
}

void LMyFFTDrawPhase::DrawHandle(TCanvas& c, const Slot& s, int index, double sx, double sy)
{
    c.Pen = {s.Colour, 5, psSolid};
    c.Brush = {Color(), bsSolid};
    // With sx = 100 the box runs from 97 to 103 and the 5-pixel pen adds 2 on each side, covering
    // 95 to 105. This is the reach of kHandleReach, so box, pen and that constant must change
    // together.
    const int x1 = Cut(sx - 3), y1 = Cut(sy - 3), x2 = Cut(sx + 3), y2 = Cut(sy + 3);
    c.SetAntialias(true);
    if (s.Shape == 1)
        c.Ellipse(x1, y1, x2, y2);
    else
        c.Rectangle(x1, y1, x2, y2);
    c.SetAntialias(false);
    c.Brush.Style = bsClear;
    // Shapes 0 and 1 carry the slot number counted from 1, shape 2 reads LPF and any other HPF.
    if (s.Shape == 0 || s.Shape == 1) {
        c.Font = TFont{.Name = "Tahoma", .Height = HeightOfSize(11), .Color = clWhite};
        c.TextOut(Cut(sx - 3), Cut(sy - 23), std::to_string(index + 1));
    } else {
        c.Font = TFont{.Name = "Tahoma", .Height = HeightOfSize(8), .Color = clWhite};
        c.TextOut(Cut(sx - 8), Cut(sy - 20), s.Shape == 2 ? "LPF" : "HPF");
    }
}

// The gain is both a printed value and the height at which the text is anchored. Likewise x places
// the text, while freq is what it says.
void LMyFFTDrawPhase::ShowParam(TCanvas& c, int type, double gain, double x, double freq, double q, TColor colour,
                                bool selected)
{
    const auto lines = plotgeo::AnnotationLines(type, gain, freq, q, ScreenX(x), ScreenY(gain), selected);
    if (lines.empty())
        return;
    c.Font = TFont{.Name = "Tahoma", .Height = HeightOfSize(8), .Color = colour};
    c.Brush.Style = bsClear;
    for (const auto& l : lines)
        c.TextOut(l.X, l.Y, l.Text);
}

void LMyFFTDrawPhase::PaintFill(TCanvas& c)
{
    if (FFillDirty)
        BuildFill();
    if (FFillOutline.size() < 2)
        return;
    // The polygon's own edge has alpha 0, because it would also trace the closing sides. The
    // outline is drawn separately along the curve alone.
    c.PolygonAlpha(FFillArea, kFillColour, kFillAlpha, kFillColour, 0);
    c.PolylineAlpha(FFillOutline, kFillColour, kFillOutlineAlpha, 1);
}

void LMyFFTDrawPhase::BuildFill()
{
    // Cleared before the early returns: too short a curve leaves both lists empty, and PaintFill
    // draws nothing until the fill is marked dirty again.
    FFillDirty = false;
    FFillArea.clear();
    FFillOutline.clear();
    const int n = static_cast<int>(FCurve.size());
    if (n < 2)
        return;
    const int w = GetPlotWidth(), h = GetPlotHeight();
    // The area's curve is placed linearly on both axes, whatever their
    // formats, and kept within reach of the page so the outline stays whole.
    plotgeo::Axis ax{FX.Min, FX.Max}, ay{FY.Min, FY.Max};
    // Values may pass either end by one full range: for -20 to 20 they are kept within -60 to 60.
    // That maps to between -h and 2h, inside the limits where ReduceToColumns would break the
    // line.
    const double span = std::fabs(FY.Max - FY.Min);
    std::vector<double> xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        // The sample's index serves as its plot value on the x axis.
        xs[i] = i;
        ys[i] = std::clamp(FCurve[i], std::min(FY.Min, FY.Max) - span, std::max(FY.Min, FY.Max) + span);
    }
    std::vector<TPointF> curve;
    for (const auto& run : plotgeo::ReduceToColumns(xs.data(), ys.data(), n, ax, ay, w, h))
        for (const auto& p : run)
            curve.push_back({p.X, p.Y});
    if (curve.size() < 2)
        return;
    auto X = [&](double v) { return std::clamp(ScreenX(v), -4.0 * w, 5.0 * w); };
    auto Y = [&](double v) { return std::clamp(ScreenY(v), -4.0 * h, 5.0 * h); };
    std::vector<TPointF> area = curve;
    const double left = X(10), right = X(20000);
    const double zero = Y(0), top = Y(FY.Max), bottom = Y(FY.Min);
    // Types above 3 share case 3. A negative type adds no corners, so the area closes straight
    // from the curve's last point to its first.
    switch (FParamType < 0 ? -1 : std::min(FParamType, 3)) {
    case 0:
        area.push_back({left, zero});
        area.push_back({right, zero});
        break;
    // The curve ends at the right, so the corners lead back along zero to the left, then to the
    // top of the range for a gain of 6 or to its bottom for -6, near the curve's start.
    case 1:
        area.push_back({right, zero});
        area.push_back({left, zero});
        area.push_back({left, FParamGain >= 0 ? top : bottom});
        break;
    // Mirror image of case 1: the step to the top or bottom is at the right end, before the way
    // back along zero.
    case 2:
        area.push_back({right, FParamGain >= 0 ? top : bottom});
        area.push_back({right, zero});
        area.push_back({left, zero});
        break;
    // Closes along the bottom of the range instead of zero, whatever the gain.
    case 3:
        area.push_back({right, zero});
        area.push_back({right, bottom});
        area.push_back({left, bottom});
        break;
    default:
        break;
    }
    FFillArea = std::move(area);
    FFillOutline = std::move(curve);
}

void LMyFFTDrawPhase::PaintMouseOverlays(TCanvas& c)
{
    if (FCoordShown && FShowCoordinates) {
        const auto& r = FLayout.Coord;
        c.Brush = {Color(), bsSolid};
        c.FillRect({r.Left, r.Top, r.Right, r.Bottom});
        c.Font = FMouseCoordFont;
        c.Brush.Style = bsClear;
        const std::string yText = "y = " + plotgeo::FormatFloat(FMouseY, FYLabelFormat, FYLabelPrecision, FYLabelDigits);
        c.TextOut(r.Left, r.Top,
                  "x = " + plotgeo::FormatFloat(FMouseX, FXLabelFormat, FXLabelPrecision, FXLabelDigits));
        // The second line starts 3 pixels below the first: 16 below the top for a text height of
        // 13.
        c.TextOut(r.Left, r.Top + c.TextHeight(yText) + 3, yText);
    }
    if (FRubberBanding && MouseControl) {
        c.Pen = {clWhite, 1, psDot};
        c.Brush.Style = bsClear;
        c.Rectangle(FRubberRect.Left, FRubberRect.Top, FRubberRect.Right, FRubberRect.Bottom);
    }
}

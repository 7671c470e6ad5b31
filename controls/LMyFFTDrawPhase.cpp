/*
 * Holds a list of curves, each under its own key, together with handles, annotations and axis
 * ranges, and tracks which cached bitmap pages no longer match them. New curve data goes into the
 * list, may refit the autoscaled ranges and marks pages dirty. Most such calls only record state;
 * a paint is then asked for through RequestPaint, which compares the present state with what the
 * last paint showed. Conversions between axis values and pixels read the stored layout, so that
 * has to be current before screen positions are used. Mouse handlers pan, zoom or select by
 * writing new ranges, which marks the pages again.
 */
#include "controls/LMyFFTDrawPhase.h"

#include "platform/ui/Forms.h"

#include <algorithm>
#include <cmath>
#include <numeric>


namespace {
TFont MakeFont(TColor colour)
{
    return TFont{.Name = "Tahoma", .Height = -11, .Color = colour};
}
} // namespace

LMyFFTDrawPhase::LMyFFTDrawPhase(TComponent* owner, TWinControl* parent) : TPaintBox(owner, parent)
{
    SetBounds(Left(), Top(), 500, 250);
    TControl::SetColor(clBlack);
    FPlotTitleFont = MakeFont(clLime);
    FAxisTitleFont = MakeFont(clLime);
    FAxisLabelFont = MakeFont(clYellow);
    FMouseCoordFont = MakeFont(clLime);
    FFramePage = std::make_unique<TBitmap>(1, 1);
    FGridPage = std::make_unique<TBitmap>(1, 1);
    FCurvePage = std::make_unique<TBitmap>(1, 1);
    // The handler captures this object, so it must not be handed to another control. The copy
    // constructor delegates here and thereby gives each copy a handler and pages of its own.
    OnPaint = [this](TObject*, TCanvas& canvas) { PaintTo(canvas); };
}

// The copy becomes a further control under the same owner and parent. Curves and plot properties
// are taken over; handles, text, line and bounds are not.
LMyFFTDrawPhase::LMyFFTDrawPhase(const LMyFFTDrawPhase& other) : LMyFFTDrawPhase(other.Owner(), other.Parent())
{
    AssignPlot(other);
}

LMyFFTDrawPhase::~LMyFFTDrawPhase() = default;

// Curves come first and the ranges last, because AfterDataAssigned must fit the new curves under
// the autoscale flags that AssignPlotProperties has just copied. The self check matters: copying
// the list turns its order round.
void LMyFFTDrawPhase::AssignPlot(const LMyFFTDrawPhase& other)
{
    if (&other == this)
        return;
    CopyCurvesFrom(other);
    AssignPlotProperties(other);
    AfterDataAssigned();
}

void LMyFFTDrawPhase::AssignPlotProperties(const LMyFFTDrawPhase& other)
{
    FAutoRedraw = other.FAutoRedraw;
    FAxisColor = other.FAxisColor;
    FAxisStyle = other.FAxisStyle;
    FX = other.FX;
    FY = other.FY;
    FShowXLabel = other.FShowXLabel;
    FShowYLabel = other.FShowYLabel;
    FShowCoordinates = other.FShowCoordinates;
    FXAutoScale = other.FXAutoScale;
    FYAutoScale = other.FYAutoScale;
    FYLabelScale = other.FYLabelScale;
    FYLabelPrecision = other.FYLabelPrecision;
    FXLabelPrecision = other.FXLabelPrecision;
    FYLabelDigits = other.FYLabelDigits;
    FXLabelDigits = other.FXLabelDigits;
    FYLabelFormat = other.FYLabelFormat;
    FXLabelFormat = other.FXLabelFormat;
    FPointSize = other.FPointSize;
    FShowHorzGrid = other.FShowHorzGrid;
    FShowVertGrid = other.FShowVertGrid;
    FShowHorzTicks = other.FShowHorzTicks;
    FShowVertTicks = other.FShowVertTicks;
    FHorzTickLength = other.FHorzTickLength;
    FVertTickLength = other.FVertTickLength;
    FNumHorzGrid = other.FNumHorzGrid;
    FNumVertGrid = other.FNumVertGrid;
    FGridColor = other.FGridColor;
    MouseControl = other.MouseControl;
    FShowXTitle = other.FShowXTitle;
    FShowYTitle = other.FShowYTitle;
    FShowPlotTitle = other.FShowPlotTitle;
    FXTitle = other.FXTitle;
    FYTitle = other.FYTitle;
    FYLabel = other.FYLabel;
    FPlotTitle = other.FPlotTitle;
    FPlotTitleFont = other.FPlotTitleFont;
    FAxisTitleFont = other.FAxisTitleFont;
    FAxisLabelFont = other.FAxisLabelFont;
    FMouseCoordFont = other.FMouseCoordFont;
    FFTNuimber = other.FFTNuimber;
    // The scale's reference goes with its size: without it a copy would
    // put its grid and labels at other frequencies than its curves.
    SampleRate = other.SampleRate;
    // The members above were written directly, past their setters, so the layout, the log limits
    // and the pages are marked here in one go.
    LookChanged(true, false);
    RangesChanged(false);
    if (FAutoRedraw)
        Redraw();
}

// A list with keys 3, 2, 1 arrives as 1, 2, 3, and copying the copy restores the first order. The
// new list is built completely before it replaces the old one.
void LMyFFTDrawPhase::CopyCurvesFrom(const LMyFFTDrawPhase& other)
{
    // The list copies from head to tail, each copy going to the head.
    std::vector<std::unique_ptr<Curve>> copy;
    for (const auto& c : other.FCurves) {
        auto dup = std::make_unique<Curve>(*c);
        // The runs were made for the other control's plot size and ranges, so they are dropped and
        // have to be made again here.
        dup->Reduced = false;
        dup->Runs.clear();
        copy.insert(copy.begin(), std::move(dup));
    }
    FCurves = std::move(copy);
}

// Marks the layout and curve page itself, because the two range searches return without marking
// anything when autoscale is off.
void LMyFFTDrawPhase::AfterDataAssigned()
{
    FindXMaxMin();
    FindYMaxMin();
    FLayoutDirty = true;
    FCurvesDirty = true;
    if (FAutoRedraw)
        Redraw();
}

void LMyFFTDrawPhase::AssignPlotData(const LMyFFTDrawPhase& other)
{
    if (&other == this)
        return;
    CopyCurvesFrom(other);
    AfterDataAssigned();
}

// A key that exists in both plots takes the other's points but keeps its own colour and style;
// unknown keys go to the head of the list. The range search runs once, after the last curve.
void LMyFFTDrawPhase::AppendPlotData(const LMyFFTDrawPhase& other)
{
    if (&other == this)
        return;
    bool replaced = false;
    for (const auto& c : other.FCurves)
        AddOrReplace(c->X.data(), c->Y.data(), static_cast<int>(c->X.size()), c->Key, c->Colour, c->Style, replaced);
    AfterDataAssigned();
}

void LMyFFTDrawPhase::Apply(const Props& p)
{
    ApplyControlProps(p);
    FAxisColor = p.AxisColor;
    FGridColor = p.GridColor;
    FAxisStyle = p.AxisStyle;
    FYLabelScale = p.YLabelScale;
    FXAutoScale = p.XAutoScale;
    FYAutoScale = p.YAutoScale;
    FYLabelPrecision = p.YLabelPrecision;
    FXLabelPrecision = p.XLabelPrecision;
    // Tick lengths are limited by the present size, so any size change made by ApplyControlProps
    // has to come before this. The inner max keeps the upper bound from falling below the lower
    // one, which std::clamp does not allow.
    FVertTickLength = std::clamp(p.VertTickLength, 0, std::max(0, Height()));
    FHorzTickLength = std::clamp(p.HorzTickLength, 0, std::max(0, Width()));
    FNumVertGrid = std::max(0, p.NumVertGrid);
    FNumHorzGrid = std::max(0, p.NumHorzGrid);
    FShowXTitle = p.ShowXTitle;
    FShowYTitle = p.ShowYTitle;
    FShowPlotTitle = p.ShowPlotTitle;
    FXTitle = p.XTitle;
    FYTitle = p.YTitle;
    FYLabel = p.YLabel;
    FPlotTitle = p.PlotTitle;
    // A font that is not given leaves the present one in place.
    if (p.PlotTitleFont) FPlotTitleFont = *p.PlotTitleFont;
    if (p.AxisTitleFont) FAxisTitleFont = *p.AxisTitleFont;
    if (p.AxisLabelFont) FAxisLabelFont = *p.AxisLabelFont;
    if (p.MouseCoordFont) FMouseCoordFont = *p.MouseCoordFont;
    FFTNuimber = p.FFTNuimber;
    SampleRate = p.SampleRate;
    // The autoscale flags were only stored above, so the ranges given here hold until a curve
    // change or another range search refits them.
    SetXYMinMax(p.XMin, p.XMax, p.YMin, p.YMax);
    FLayoutDirty = true;
    InvalidatePages();
}

void LMyFFTDrawPhase::Change()
{
    if (OnChange)
        OnChange(this);
}

// ---- curves

bool LMyFFTDrawPhase::AddOrReplace(const double* x, const double* y, int n, int key, TColor colour, int style,
                                   bool& replaced)
{
    // A negative count is treated as zero and gives an empty curve under the key.
    n = std::max(0, n);
    for (auto& c : FCurves) {
        if (c->Key != key)
            continue;
        replaced = true;
        // A refresh that hands the same curve again changes nothing.
        const bool sameX = c->X.size() == static_cast<size_t>(n) && std::equal(x, x + n, c->X.begin());
        // X and Y always have the same length, so a matching X makes the comparison of Y valid
        // too. A curve containing NaN never compares equal and counts as changed each time.
        if (sameX && std::equal(y, y + n, c->Y.begin()))
            return false;
        if (!sameX)
            c->X.assign(x, x + n);
        // A known curve keeps its place, colour and style; the colour and style passed in are used
        // for a new key only. Fresh lets PaintDue compare the points with the painted ones instead
        // of forcing the whole curve page to be made again.
        c->Y.assign(y, y + n);
        c->Reduced = false;
        c->Fresh = true;
        FFreshCurves = true;
        return true;
    }
    replaced = false;
    auto c = std::make_unique<Curve>();
    c->X.assign(x, x + n);
    c->Y.assign(y, y + n);
    c->Colour = colour;
    c->Style = style;
    c->Key = key;
    // The result tells whether anything changed, while replaced tells whether the key was known.
    // After a new curve the caller has to mark the curve page, since that is not done here.
    FCurves.insert(FCurves.begin(), std::move(c));
    return true;
}

void LMyFFTDrawPhase::AfterCurveListChange(bool wholePage)
{
    // No paint is asked for here or in FFTDraw and RemovePlot. Several curves can thus be handed
    // over before one call of UpdateCurvePage or Redraw.
    FindXMaxMin();
    FindYMaxMin();
    // Only the curve page changes with the list, and for new data of a
    // known curve not even that; a new range redraws the rest by itself.
    if (wholePage)
        FCurvesDirty = true;
}

// Returns true when the key was already there, even if the points were the same. In that case the
// range search over all curves is skipped as well.
bool LMyFFTDrawPhase::FFTDraw(const double* x, const double* y, int n, int key, TColor colour, TMyPlotStyle style)
{
    bool replaced = false;
    if (AddOrReplace(x, y, n, key, colour, style, replaced))
        AfterCurveListChange(!replaced);
    return replaced;
}

bool LMyFFTDrawPhase::FFTDraw(const double* y, int n, int key, dsp::Color colour, int style)
{
    // The grid's indexes as x, kept rather than made anew: the equaliser
    // windows hand their 4096-point total a few times in every load.
    thread_local std::vector<double> indexes;
    // The vector only grows. Entry i holds i, so a shorter curve can use the front part as it is;
    // after 4096 points, a curve of 512 reads 0 to 511.
    if (indexes.size() < static_cast<size_t>(std::max(0, n))) {
        indexes.resize(static_cast<size_t>(n));
        std::iota(indexes.begin(), indexes.end(), 0.0);
    }
    return FFTDraw(indexes.data(), y, n, key, colour, style);
}

// Spreads n points evenly from x0 to x1, both ends included: n = 5 from 0 to 100 gives 0, 25, 50,
// 75, 100. A single point sits at x0, which avoids dividing by n - 1 = 0.
bool LMyFFTDrawPhase::FFTDraw(const double* y, int n, double x0, double x1, int key, TColor colour,
                              TMyPlotStyle style)
{
    std::vector<double> x(static_cast<size_t>(std::max(0, n)));
    for (int i = 0; i < n; ++i)
        x[i] = n > 1 ? x0 + i * (x1 - x0) / (n - 1) : x0;
    return FFTDraw(x.data(), y, n, key, colour, style);
}

// Removing a curve can narrow the autoscaled ranges, as they are searched again over those that
// remain. An unknown key returns false and leaves every page as it was.
bool LMyFFTDrawPhase::RemovePlot(int key)
{
    auto it = std::find_if(FCurves.begin(), FCurves.end(), [key](auto& c) { return c->Key == key; });
    if (it == FCurves.end())
        return false;
    FCurves.erase(it);
    AfterCurveListChange(true);
    return true;
}

namespace {
// A template so that const and non-const methods share one search. The return type is not
// evaluated at run time, so an empty list is fine and gives nullptr.
template <class List>
auto FindCurve(List& curves, int key) -> decltype(curves.front().get())
{
    for (auto& c : curves)
        if (c->Key == key)
            return c.get();
    return nullptr;
}
} // namespace

// As in the other getters, an unknown key returns false and leaves the caller's variable
// untouched.
bool LMyFFTDrawPhase::GetPlotStyle(TMyPlotStyle& style, int key) const
{
    auto* c = FindCurve(FCurves, key);
    if (c) style = c->Style;
    return c;
}

bool LMyFFTDrawPhase::GetPlotColor(TColor& colour, int key) const
{
    auto* c = FindCurve(FCurves, key);
    if (c) colour = c->Colour;
    return c;
}

bool LMyFFTDrawPhase::GetPlotNumPoints(int& n, int key) const
{
    auto* c = FindCurve(FCurves, key);
    if (c) n = static_cast<int>(c->X.size());
    return c;
}

// The caller's array must have room for the count GetPlotNumPoints gives for this key; nothing is
// checked here. GetPlotY writes the same number of values.
bool LMyFFTDrawPhase::GetPlotX(double* x, int key) const
{
    auto* c = FindCurve(FCurves, key);
    if (c) std::copy(c->X.begin(), c->X.end(), x);
    return c;
}

bool LMyFFTDrawPhase::GetPlotY(double* y, int key) const
{
    auto* c = FindCurve(FCurves, key);
    if (c) std::copy(c->Y.begin(), c->Y.end(), y);
    return c;
}

bool LMyFFTDrawPhase::SetPlotStyle(TMyPlotStyle style, int key)
{
    auto* c = FindCurve(FCurves, key);
    if (!c)
        return false;
    if (c->Style != style) {
        c->Style = style;
        // Only marks the page; unlike SetPlotColor, this does not ask for a paint.
        FCurvesDirty = true;
    }
    return true;
}

bool LMyFFTDrawPhase::SetPlotColor(TColor colour, int key)
{
    auto* c = FindCurve(FCurves, key);
    if (!c)
        return false;
    if (c->Colour != colour) {
        // Drawn over the page of the others until the page is made again.
        c->Colour = colour;
        c->Fresh = true;
        FFreshCurves = true;
    }
    // Asked for even when the colour is the same, because PaintDue drops a request that would show
    // nothing new. A colour changed and then set back before the check costs no paint.
    RedrawScreen();
    return true;
}

// The keys come in list order, the latest added first unless the list was copied from another
// plot.
std::vector<int> LMyFFTDrawPhase::PlotKeys() const
{
    std::vector<int> keys;
    for (auto& c : FCurves)
        keys.push_back(c->Key);
    return keys;
}

// ---- handles and annotations

void LMyFFTDrawPhase::DrawBlock(double y, double x, dsp::Color colour, int index, bool hidden, int shape)
{
    if (index < 0 || index >= kHandleSlots)
        return;
    Slot& s = FSlots[index];
    shape = std::clamp(shape, 0, 3);
    // The position is kept in axis values as well as in pixels, so that Layout can place the
    // handle again when the plot area changes.
    s.X = x;
    s.Y = y;
    s.Colour = colour;
    SetBlockPosition(ScreenX(x), ScreenY(y), index);
    s.Shape = shape;
    s.Hidden = hidden;
}

int LMyFFTDrawPhase::SetBlockParameter(int index, double freq, double gain, double q, int kind)
{
    if (index >= 0 && index < kHandleSlots) {
        Slot& s = FSlots[index];
        s.Freq = freq;
        s.Gain = gain;
        s.Q = q;
        s.Kind = kind;
    }
    // The index comes back unchanged even when it is out of range and nothing was stored.
    return index;
}

void LMyFFTDrawPhase::SetBlockPosition(double sx, double sy, int index)
{
    if (index < 0 || index >= kHandleSlots)
        return;
    Slot& s = FSlots[index];
    s.ScreenX = sx;
    s.ScreenY = sy;
    // Cuts toward zero, so 12.9 gives 12 and -3.7 gives -3. The limit comes before the cast
    // because converting a double beyond the range of int is undefined, and a far-off or infinite
    // position can occur on a log axis.
    auto cut = [](double v) { return static_cast<int>(std::clamp(std::trunc(v), -1e9, 1e9)); };
    s.Pos = {cut(sx), cut(sy)};
}

TPoint LMyFFTDrawPhase::GetBlockPos(int index) const
{
    return index >= 0 && index < kHandleSlots ? FSlots[index].Pos : TPoint{};
}

void LMyFFTDrawPhase::DrawParam(int type, double gain, double x, float freq, double q, dsp::Color colour)
{
    // Only another type or gain marks the fill. The remaining values are simply stored and reach
    // the screen through the overlay comparison in PaintDue.
    if (FParamType != type || FParamGain != gain)
        FFillDirty = true;
    FParamType = type;
    FParamGain = gain;
    FParamX = x;
    FParamFreq = freq;
    FParamQ = q;
    FParamColor = colour;
}

void LMyFFTDrawPhase::DrawCurveFill(int, const double* curve, int n)
{
    // Points beyond kCurveCapacity are dropped. The comparison below uses the shortened count, so
    // an overlong curve handed over twice still counts as unchanged.
    n = std::clamp(n, 0, kCurveCapacity);
    if (FCurve.size() == static_cast<size_t>(n) && std::equal(curve, curve + n, FCurve.begin()))
        return;
    FCurve.assign(curve, curve + n);
    FFillDirty = true;
}

bool LMyFFTDrawPhase::SetCurveDisplay(bool on)
{
    FCurveDisplay = on;
    return on;
}

bool LMyFFTDrawPhase::SetParameterDisplay(bool on)
{
    FParameterDisplay = on;
    return on;
}

void LMyFFTDrawPhase::DrawTextA(int x, int y, int size, TColor colour, const std::string& fontName,
                                const std::string& s)
{
    FTextX = x;
    FTextY = y;
    FTextSize = size;
    FTextColor = colour;
    FTextFont = fontName;
    FText = s;
}

void LMyFFTDrawPhase::DrawLine(double x, TColor colour, bool box)
{
    FLineX = x;
    FLineColor = colour;
    FLineBox = box;
    FLineShown = true;
    // The line is not part of the overlays PaintDue compares, so it has to force the next paint
    // itself, even when it is drawn again at the same place.
    FPaintDue = true;
    FLineScreenX = static_cast<int>(std::clamp(ScreenX(x), -1e9, 1e9));
}

void LMyFFTDrawPhase::UpdateCurvePage() { RequestPaint(); }

// Takes the snapshot PaintDue compares with the last painted one. A value that should cause a
// repaint when it changes must be copied here, or its change goes unnoticed. The handles' pixel
// positions are left out because they follow from X, Y and the layout.
LMyFFTDrawPhase::Overlays LMyFFTDrawPhase::CurrentOverlays() const
{
    Overlays o;
    for (int i = 0; i < kHandleSlots; ++i) {
        const Slot& s = FSlots[i];
        o.Slots[i] = {s.X, s.Y, s.Freq, s.Gain, s.Q, s.Kind, s.Colour, s.Hidden, s.Shape};
    }
    o.CurveDisplay = FCurveDisplay;
    o.ParamType = FParamType;
    o.ParamGain = FParamGain;
    o.ParamX = FParamX;
    o.ParamQ = FParamQ;
    o.ParamFreq = FParamFreq;
    o.ParamColor = FParamColor;
    o.ParameterDisplay = FParameterDisplay;
    o.TextX = FTextX;
    o.TextY = FTextY;
    o.TextSize = FTextSize;
    o.TextColor = FTextColor;
    o.TextFont = FTextFont;
    o.Text = FText;
    return o;
}

bool LMyFFTDrawPhase::PaintDue() const
{
    // The overlays are compared with what the last paint showed: a load
    // that selects another item and then the first one again shows nothing new.
    bool curveChanged = false;
    // Comparing whole point vectors is costly, so it happens only when some curve was refreshed,
    // and it stops at the first difference found.
    if (FFreshCurves)
        for (const auto& c : FCurves)
            curveChanged = curveChanged || (c->Fresh && (c->Colour != c->PaintedColour || c->X != c->PaintedX ||
                                                         c->Y != c->PaintedY));
    // FFillDirty is not asked about: what sets it alone is a new type, gain or fill curve, and
    // those show up in the overlay and FCurve comparisons. A value changed and set back therefore
    // causes no paint.
    return FPaintDue || curveChanged || FLayoutDirty || FFrameDirty || FGridDirty || FCurvesDirty ||
           Width() != FLastWidth || Height() != FLastHeight || !(CurrentOverlays() == FPaintedOverlays) ||
           FCurve != FPaintedCurve;
}

void LMyFFTDrawPhase::RequestPaint()
{
    // Decided once the handler that asked has ended: a load selects the
    // corners, then a band, and sums twice before it is done, and what
    // counts is whether the end differs from the screen.
    if (!Application) {
        // Without an application there is no queue to wait in, so the decision is made at once.
        if (PaintDue())
            Invalidate();
        return;
    }
    // One waiting check serves all requests made before it runs, since it looks at the state at
    // that time.
    if (FPaintCheckPosted)
        return;
    FPaintCheckPosted = true;
    // The posted function can outlive the control. It holds only a weak reference to FAlive and
    // must test it before touching any member through this.
    std::weak_ptr<bool> alive = FAlive;
    Application->Post([this, alive] {
        if (alive.expired())
            return;
        // Cleared before the check, so that a request made from here on posts a new one.
        FPaintCheckPosted = false;
        if (PaintDue())
            Invalidate();
    });
}

// ---- pages and coordinates

void LMyFFTDrawPhase::InvalidatePages()
{
    FFrameDirty = FGridDirty = FCurvesDirty = FFillDirty = true;
    for (auto& c : FCurves)
        c->Reduced = false;
}

void LMyFFTDrawPhase::Redraw() { DrawPlotsAndLabels(); }

// Draws nothing by itself: it marks the grid and curve pages, and the frame page stays valid.
void LMyFFTDrawPhase::DrawAllPlots() { FGridDirty = FCurvesDirty = true; }

void LMyFFTDrawPhase::DrawPlotsAndLabelsNoUpdate()
{
    DrawAllPlots();
    FFrameDirty = true;
}

void LMyFFTDrawPhase::DrawPlotsAndLabels()
{
    DrawPlotsAndLabelsNoUpdate();
    UpdatePaintPage(PlotPage);
}

// The window system shows the control only from its paint, which lays the
// overlays over the plot page and copies every page; asking for a page is
// asking for that paint.
void LMyFFTDrawPhase::UpdatePaintPage(TPlotPage) { RequestPaint(); }
void LMyFFTDrawPhase::RedrawScreen() { RequestPaint(); }

void LMyFFTDrawPhase::ClearPlot()
{
    // What is pending is drawn first, so that nothing drawn before the
    // clear comes back at the next paint.
    if (FLayoutDirty || Width() != FLastWidth || Height() != FLastHeight)
        Layout();
    // Pages still marked dirty would be rebuilt after the clear and bring the old picture back, so
    // they are finished first.
    BuildDirtyPages();
    for (TBitmap* page : {FFramePage.get(), FCurvePage.get()}) {
        TCanvas& c = page->Canvas();
        c.Brush = {Color(), bsSolid};
        c.FillRect({0, 0, page->Width(), page->Height()});
    }
    // The curves stay in the list with their data and keys. Only the frame and curve pages were
    // wiped; the grid page is left alone.
    for (auto& curve : FCurves)
        curve->Live = false;
    // The pages changed without any dirty flag being set, so PaintDue would not notice. This makes
    // the next request paint; no request is made here.
    FPaintDue = true;
}

// Brings the layout up to date on demand. The const conversions cannot do this and use the last
// stored layout, so call this first after a resize or a change of labels or fonts.
const plotgeo::Layout& LMyFFTDrawPhase::CurrentLayout()
{
    if (FLayoutDirty || Width() != FLastWidth || Height() != FLastHeight)
        Layout();
    return FLayout;
}

TRect LMyFFTDrawPhase::PlotRect() const
{
    const auto& r = FLayout.Plot;
    return {r.Left, r.Top, r.Right, r.Bottom};
}

// At least 1, so the conversions get a usable size even when the control leaves no room for the
// plot.
int LMyFFTDrawPhase::GetPlotWidth() const { return std::max(1, FLayout.Plot.Width()); }
int LMyFFTDrawPhase::GetPlotHeight() const { return std::max(1, FLayout.Plot.Height()); }

// Moves the right edge only, and lasts until the next Layout, which computes the whole area anew.
bool LMyFFTDrawPhase::SetPlotWidth(int w)
{
    FLayout.Plot.Right = FLayout.Plot.Left + std::max(1, w);
    FGridDirty = FCurvesDirty = FFillDirty = true;
    for (auto& c : FCurves)
        c->Reduced = false;
    return true;
}

// ScreenX and ScreenY count from the corner of the plot area, whereas PlotX and PlotY take
// positions in the control and subtract that corner. With Plot.Left = 40, a ScreenX of 10 belongs
// to PlotX(50).
double LMyFFTDrawPhase::ScreenX(double x) const { return plotgeo::ToScreenX(FX, GetPlotWidth(), x); }
double LMyFFTDrawPhase::ScreenY(double y) const { return plotgeo::ToScreenY(FY, GetPlotHeight(), y); }
double LMyFFTDrawPhase::PlotX(double x) const
{
    return plotgeo::FromScreenX(FX, GetPlotWidth(), x - FLayout.Plot.Left);
}
double LMyFFTDrawPhase::PlotY(double y) const
{
    return plotgeo::FromScreenY(FY, GetPlotHeight(), y - FLayout.Plot.Top);
}

void LMyFFTDrawPhase::Layout()
{
    FLastWidth = Width();
    FLastHeight = Height();
    TBitmap measure(1, 1);
    TCanvas& c = measure.Canvas();
    plotgeo::LayoutInput in;
    in.Width = Width();
    in.Height = Height();
    in.ShowXLabel = FShowXLabel;
    in.ShowXTitle = FShowXTitle;
    in.ShowYLabel = FShowYLabel;
    in.ShowYTitle = FShowYTitle;
    in.ShowPlotTitle = FShowPlotTitle;
    in.ShowCoordinates = FShowCoordinates;
    c.Font = FAxisLabelFont;
    in.XLabelTextHeight = c.TextHeight(plotgeo::FormatFloat(FX.Min, FXLabelFormat, FXLabelPrecision, FXLabelDigits));
    // The value labels get room for the widest number the format can write.
    const int precision = std::max(FXLabelPrecision, FYLabelPrecision);
    const int digits = std::max(FXLabelDigits, FYLabelDigits);
    int widest = 0, widestCoord = 0;
    // Measures pi times each power of ten from -100 to 100. Its digits do not run out, so the
    // texts fill the chosen precision: k = 0 gives 3.14159..., k = 2 gives 314.159... Both fonts
    // are measured in each pass.
    for (int k = -100; k <= 100; ++k) {
        const double v = std::pow(10.0, k) * M_PI;
        c.Font = FAxisLabelFont;
        widest = std::max(widest, c.TextWidth(plotgeo::FormatFloat(v, FXLabelFormat, precision, digits)));
        c.Font = FMouseCoordFont;
        widestCoord = std::max(widestCoord, c.TextWidth("x = " + plotgeo::FormatFloat(v, FYLabelFormat,
                                                                                        FYLabelPrecision, FYLabelDigits)));
    }
    in.YLabelMaxWidth = widest;
    in.CoordMaxWidth = widestCoord;
    // Relies on the loop having left FMouseCoordFont selected; the line has to stay before the
    // next font change.
    in.CoordTextHeight = c.TextHeight("x");
    c.Font = FAxisTitleFont;
    in.XTitleTextHeight = c.TextHeight(FXTitle);
    in.YTitleTextHeight = c.TextHeight(FYTitle);
    c.Font = FPlotTitleFont;
    in.PlotTitleTextHeight = c.TextHeight(FPlotTitle);
    FLayout = plotgeo::ComputeLayout(in);
    // What ComputeLayout decided is written back and is the input of the next layout. A label or
    // title it turned off stays off until its setter turns it on again.
    FShowXLabel = FLayout.ShowXLabel;
    FShowXTitle = FLayout.ShowXTitle;
    FShowYLabel = FLayout.ShowYLabel;
    FShowYTitle = FLayout.ShowYTitle;
    FShowPlotTitle = FLayout.ShowPlotTitle;
    // Must follow the assignment of FLayout, because ScreenX and ScreenY read the plot size from
    // it.
    for (int i = 0; i < kHandleSlots; ++i)
        SetBlockPosition(ScreenX(FSlots[i].X), ScreenY(FSlots[i].Y), i);
    FLayoutDirty = false;
    FFrameDirty = FGridDirty = FCurvesDirty = FFillDirty = true;
    for (auto& curve : FCurves)
        curve->Reduced = false;
}

// ---- ranges

void LMyFFTDrawPhase::RangesChanged(bool redraw)
{
    // The setters write the limits unchecked, so this has to follow every change of them. The log
    // limits are derived last, from the limits as CompareMaxMin leaves them.
    plotgeo::CompareMaxMin(FY);
    plotgeo::CompareMaxMin(FX);
    plotgeo::CalculateLogMaxMin(FX, false);
    plotgeo::CalculateLogMaxMin(FY, true);
    FFrameDirty = FGridDirty = FCurvesDirty = FFillDirty = true;
    for (auto& c : FCurves)
        c->Reduced = false;
    if (redraw && FAutoRedraw)
        Invalidate();
}

// Sets all four limits before they are checked. Going from 0..10 to 20..30 through SetXMin and
// then SetXMax would pass 20..10 to CompareMaxMin in between.
void LMyFFTDrawPhase::SetXYMinMax(double xmin, double xmax, double ymin, double ymax)
{
    FX.Min = xmin;
    FX.Max = xmax;
    FY.Min = ymin;
    FY.Max = ymax;
    RangesChanged(true);
}

void LMyFFTDrawPhase::SetXMin(double v) { FX.Min = v; RangesChanged(true); }
void LMyFFTDrawPhase::SetXMax(double v) { FX.Max = v; RangesChanged(true); }
void LMyFFTDrawPhase::SetYMin(double v) { FY.Min = v; RangesChanged(true); }
void LMyFFTDrawPhase::SetYMax(double v) { FY.Max = v; RangesChanged(true); }

void LMyFFTDrawPhase::FindXMaxMin()
{
    if (!FXAutoScale)
        return;
    bool any = false;
    for (auto& c : FCurves)
        for (double v : c->X) {
            // The first value sets both ends, so the old range has no influence: 3, 7, -2 gives
            // -2..7. Without any points the range becomes -1..1.
            if (!any) FX.Min = FX.Max = v;
            any = true;
            FX.Min = std::min(FX.Min, v);
            FX.Max = std::max(FX.Max, v);
        }
    if (!any) {
        FX.Max = 1;
        FX.Min = -1;
    }
    RangesChanged(false);
}

// Every Y value counts, including points that lie outside the present X range.
void LMyFFTDrawPhase::FindYMaxMin()
{
    if (!FYAutoScale)
        return;
    bool any = false;
    for (auto& c : FCurves)
        for (double v : c->Y) {
            if (!any) FY.Min = FY.Max = v;
            any = true;
            FY.Min = std::min(FY.Min, v);
            FY.Max = std::max(FY.Max, v);
        }
    if (!any) {
        FY.Max = 1;
        FY.Min = -1;
    }
    RangesChanged(false);
}

void LMyFFTDrawPhase::SetXAxisFormat(TMyAxisFormat f)
{
    FX.Format = f;
    FindXMaxMin();
    // Needed although FindXMaxMin may already have done it: with autoscale off that call returns
    // early, and the log limits would not be derived.
    RangesChanged(true);
}

void LMyFFTDrawPhase::SetYAxisFormat(TMyAxisFormat f)
{
    FY.Format = f;
    FindYMaxMin();
    // A log axis needs positive limits. A range of -20..50 becomes 5..50, and one that ends at or
    // below zero becomes 1..10. This must happen before RangesChanged derives the log limits.
    if (f == TMyAxisFormat::Log) {
        if (FY.Max <= 0) {
            FY.Max = 10;
            FY.Min = 1;
        } else if (FY.Min <= 0) {
            FY.Min = FY.Max * 0.1;
        }
    }
    RangesChanged(true);
}

// ---- look

void LMyFFTDrawPhase::LookChanged(bool layout, bool redraw)
{
    if (layout)
        FLayoutDirty = true;
    // The fill and the reduced curves stay valid, since neither ranges nor plot size change here.
    // If a new layout is needed, Layout marks those too.
    FFrameDirty = FGridDirty = FCurvesDirty = true;
    if (redraw && FAutoRedraw)
        Invalidate();
}

void LMyFFTDrawPhase::SetAutoRedraw(bool v)
{
    // Switching it on catches up with changes made while it was off.
    FAutoRedraw = v;
    if (v)
        Redraw();
}
// Setters that pass false as the second argument only mark the pages; the new look appears with
// the next paint.
void LMyFFTDrawPhase::SetAxisColor(TColor c) { FAxisColor = c; LookChanged(false, false); }
void LMyFFTDrawPhase::SetGridColor(TColor c) { FGridColor = c; LookChanged(false, false); }
void LMyFFTDrawPhase::SetAxisStyle(TMyAxisStyle s) { FAxisStyle = s; LookChanged(false, true); }
void LMyFFTDrawPhase::SetYLabelScale(double v) { FYLabelScale = v; LookChanged(false, true); }
// Switching autoscale off keeps the range found last, because FindXMaxMin then returns at once.
void LMyFFTDrawPhase::SetXAutoScale(bool v) { FXAutoScale = v; FindXMaxMin(); LookChanged(false, true); }
void LMyFFTDrawPhase::SetYAutoScale(bool v) { FYAutoScale = v; FindYMaxMin(); LookChanged(false, true); }
void LMyFFTDrawPhase::SetNumHorzGrid(int n) { FNumHorzGrid = std::max(0, n); LookChanged(false, true); }
void LMyFFTDrawPhase::SetNumVertGrid(int n) { FNumVertGrid = std::max(0, n); LookChanged(false, true); }
// The limit is the height at the time of the call; a later resize does not apply it again.
void LMyFFTDrawPhase::SetVertTickLength(int n) { FVertTickLength = std::clamp(n, 0, std::max(0, Height())); LookChanged(false, false); }
void LMyFFTDrawPhase::SetHorzTickLength(int n) { FHorzTickLength = std::clamp(n, 0, std::max(0, Width())); LookChanged(false, false); }
void LMyFFTDrawPhase::SetPointSize(int n) { FPointSize = std::clamp(n, 1, 10); LookChanged(false, false); }
void LMyFFTDrawPhase::SetShowHorzGrid(bool v) { FShowHorzGrid = v; LookChanged(false, false); }
void LMyFFTDrawPhase::SetShowVertGrid(bool v) { FShowVertGrid = v; LookChanged(false, false); }
void LMyFFTDrawPhase::SetShowHorzTicks(bool v) { FShowHorzTicks = v; LookChanged(false, false); }
void LMyFFTDrawPhase::SetShowVertTicks(bool v) { FShowVertTicks = v; LookChanged(false, false); }
void LMyFFTDrawPhase::SetShowXLabel(bool v) { FShowXLabel = v; LookChanged(true, true); }
void LMyFFTDrawPhase::SetShowYLabel(bool v) { FShowYLabel = v; LookChanged(true, true); }
void LMyFFTDrawPhase::SetShowXTitle(bool v) { FShowXTitle = v; LookChanged(true, true); }
void LMyFFTDrawPhase::SetShowYTitle(bool v) { FShowYTitle = v; LookChanged(true, true); }
void LMyFFTDrawPhase::SetShowPlotTitle(bool v) { FShowPlotTitle = v; LookChanged(true, true); }
void LMyFFTDrawPhase::SetShowCoordinates(bool v)
{
    FShowCoordinates = v;
    // The readout stays hidden until the next mouse move brings a position to show.
    FCoordShown = false;
    LookChanged(true, true);
}
void LMyFFTDrawPhase::SetYLabel(const std::string& s) { FYLabel = s; LookChanged(true, true); }
void LMyFFTDrawPhase::SetXTitle(const std::string& s) { FXTitle = s; LookChanged(false, true); }
void LMyFFTDrawPhase::SetYTitle(const std::string& s) { FYTitle = s; LookChanged(true, true); }
void LMyFFTDrawPhase::SetPlotTitle(const std::string& s) { FPlotTitle = s; LookChanged(false, true); }
void LMyFFTDrawPhase::SetYLabelFormat(TStringFloatFormat f) { FYLabelFormat = f; LookChanged(true, true); }
void LMyFFTDrawPhase::SetXLabelFormat(TStringFloatFormat f) { FXLabelFormat = f; LookChanged(true, true); }
void LMyFFTDrawPhase::SetYLabelPrecision(int n) { FYLabelPrecision = n; LookChanged(true, true); }
void LMyFFTDrawPhase::SetXLabelPrecision(int n) { FXLabelPrecision = n; LookChanged(true, true); }
void LMyFFTDrawPhase::SetYLabelDigits(int n) { FYLabelDigits = n; LookChanged(true, true); }
void LMyFFTDrawPhase::SetXLabelDigits(int n) { FXLabelDigits = n; LookChanged(true, true); }
void LMyFFTDrawPhase::SetPlotTitleFont(const TFont& f) { FPlotTitleFont = f; LookChanged(true, true); }
void LMyFFTDrawPhase::SetAxisTitleFont(const TFont& f) { FAxisTitleFont = f; LookChanged(true, true); }
void LMyFFTDrawPhase::SetAxisLabelFont(const TFont& f) { FAxisLabelFont = f; LookChanged(true, true); }
void LMyFFTDrawPhase::SetMouseCoordFont(const TFont& f) { FMouseCoordFont = f; LookChanged(true, true); }

std::vector<plotgeo::XLabel> LMyFFTDrawPhase::FrequencyLabelTexts() const
{
    // Uses the same axis and plot width as ScreenX, so labels and curves agree. It reads the
    // stored layout and does not renew it.
    return plotgeo::FrequencyLabels(FX, GetPlotWidth(), Width(), XFormat(), FFTNuimber, SampleRate);
}

std::vector<plotgeo::YLabel> LMyFFTDrawPhase::ValueLabelTexts() const
{
    return plotgeo::ValueLabels(FY, GetPlotHeight(), FNumHorzGrid, FYLabelScale, FYLabel, YFormat());
}

// ---- mouse navigation

void LMyFFTDrawPhase::MouseDown1(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
    if (button == mbLeft) {
        // Only the three modifier keys are compared, and exactly: Alt alone zooms, Ctrl alone
        // draws a selection, and anything else, including Shift or Ctrl with Alt, pans.
        const TShiftState keys = shift & (ssShift | ssAlt | ssCtrl);
        if (keys == ssAlt)
            FZooming = true;
        else if (keys == ssCtrl)
            FRubberBanding = true;
        else
            FPanning = true;
    }
    if (FRubberBanding && MouseControl) {
        FRubberRect = {x, y, x + 2, y + 2};
        FBandStartX = x;
        FBandStartY = y;
        Invalidate();
    }
    FLastMouseX = x;
    FLastMouseY = y;
}

void LMyFFTDrawPhase::MouseMove1(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
    // Calculated from the step since the last event, before that position is overwritten. The
    // owner's handler has already run, so ranges it changed are the ones used.
    const plotgeo::Motion m =
        plotgeo::MotionUnits(FX, FY, GetPlotWidth(), GetPlotHeight(), x - FLastMouseX, y - FLastMouseY);
    FLastMouseX = x;
    FLastMouseY = y;
    if (MouseControl) {
        if (FPanning || FZooming) {
            // Works on copies and hands all four limits over together, so the axes go through the
            // same checks as any other range.
            plotgeo::Axis nx = FX, ny = FY;
            if (FPanning)
                plotgeo::PanAxes(nx, ny, m);
            else
                plotgeo::ZoomAxes(nx, ny, m);
            SetXYMinMax(nx.Min, nx.Max, ny.Min, ny.Max);
        } else if (FRubberBanding) {
            // Keeps the rectangle upright for a drag in any direction: from (100, 80) to (60, 120)
            // gives left 60, top 80, right 100, bottom 120.
            FRubberRect.Left = std::min(FBandStartX, x);
            FRubberRect.Top = std::min(FBandStartY, y);
            FRubberRect.Right = FRubberRect.Left + std::abs(x - FBandStartX);
            FRubberRect.Bottom = FRubberRect.Top + std::abs(y - FBandStartY);
            Invalidate();
        }
    }
    // Read after the ranges have moved, so the readout belongs to the new view.
    FMouseX = PlotX(x);
    FMouseY = PlotY(y);
    if (!FPanning && !FZooming)
        DrawMouseCoord();
}

void LMyFFTDrawPhase::MouseUp1(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
    FPanning = FZooming = false;
    if (FRubberBanding && MouseControl) {
        const TRect r = FRubberRect;
        FRubberBanding = false;
        // Pixel rows count downward, so the bottom edge gives the lower Y limit. All four
        // conversions finish before the call changes the ranges they depend on.
        SetXYMinMax(PlotX(r.Left), PlotX(r.Right), PlotY(r.Bottom), PlotY(r.Top));
    }
    FRubberBanding = false;
    Invalidate();
}

void LMyFFTDrawPhase::DblClick1()
{
    if (OnDblClick)
        OnDblClick(this);
    if (MouseControl) {
        // Undoes panning and zooming on autoscaled axes by fitting them to the curves again. An
        // axis without autoscale keeps its range.
        FindYMaxMin();
        FindXMaxMin();
        DrawPlotsAndLabels();
    }
}

void LMyFFTDrawPhase::DrawMouseCoord()
{
    if (!FShowCoordinates)
        return;
    FCoordShown = true;
    // Invalidates directly, because the mouse position is not among the things PaintDue compares
    // and a request would be dropped.
    Invalidate();
}

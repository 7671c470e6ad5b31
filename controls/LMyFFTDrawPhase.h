#pragma once
// The response plot: a black panel with a logarithmic frequency axis, grid,
// labels, the curves handed to it by key, band handles with their values,
// the selected band's annotation and translucent area, a free text and a
// reference line. The response engine draws into it through dsp::PlotTarget.
//
// Everything is painted inside the window system's paint cycle from cached
// pages: the frame page (background, labels, titles) and the grid page change
// only with the layout, the ranges and the look; the curve page holds the
// grid and the curves that keep their data. The curves whose data changed
// since (a dragged band and the sum) are drawn over it at each paint, and
// the handles and annotations over them, straight onto the screen. An update
// that the windows ask for (UpdateCurvePage) so costs a copy of the curve
// page, the changed curves and the overlays; one that changes nothing paints
// nothing.

#include "dsp/PlotTarget.h"
#include "controls/PlotGeometry.h"
#include "platform/ui/ExtCtrls.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LMyFFTDrawPhase : public TPaintBox, public dsp::PlotTarget {
public:
    enum TMyAxisStyle { Box, Centered, CenteredBox, LB, None };
    using TMyAxisFormat = plotgeo::AxisFormat;
    using TStringFloatFormat = plotgeo::FloatFormat;
    enum TFFTNumber { n256, n512, n1024, n2048, n4096 };
    enum TSampleRate { n48000, n96000, n192000 };
    // 0 line, 1 filled points, 2 hollow points, 3 line and filled points,
    // 4 line and hollow points.
    using TMyPlotStyle = int;

    static constexpr int kHandleSlots = 50;
    static constexpr int kCurveCapacity = 4096;

    struct Props {
        TIRO_CONTROL_SETTINGS
        TColor AxisColor = 0x008C00;
        TColor GridColor = 0x004800;
        TMyAxisStyle AxisStyle = CenteredBox;
        double XMin = 1030.0, XMax = 4130.0, YMin = -18.0, YMax = 18.0;
        double YLabelScale = 1.0;
        bool XAutoScale = true, YAutoScale = true;
        int YLabelPrecision = 5, XLabelPrecision = 4;
        int VertTickLength = 0, HorzTickLength = 0;
        int NumVertGrid = 10, NumHorzGrid = 11;
        bool ShowXTitle = false, ShowYTitle = false, ShowPlotTitle = false;
        std::string XTitle = "Frequency ", YTitle = "dB", YLabel = "dB", PlotTitle = "Frequency Response";
        std::optional<TFont> PlotTitleFont, AxisTitleFont, AxisLabelFont, MouseCoordFont;
        TFFTNumber FFTNuimber = n4096;
        TSampleRate SampleRate = n48000;
        TIRO_CONTROL_EVENTS
    };

    // The parts of the control that are drawn and shown on their own.
    enum TPlotPage { PlotPage, XLabelPage, YLabelPage, XTitlePage, YTitlePage, TitlePage, MarginPage, CoordPage };

    LMyFFTDrawPhase(TComponent* owner, TWinControl* parent);
    // A copy of another plot, on the other's owner and parent: its curves
    // and its look, not its handles or annotations.
    LMyFFTDrawPhase(const LMyFFTDrawPhase& other);
    LMyFFTDrawPhase& operator=(const LMyFFTDrawPhase&) = delete;
    ~LMyFFTDrawPhase() override;
    void Apply(const Props& p);

    // Takes the other plot's curves (in the other's order reversed, as its
    // list copies them) and its look, and redraws when AutoRedraw.
    void AssignPlot(const LMyFFTDrawPhase& other);
    void AssignPlotProperties(const LMyFFTDrawPhase& other);
    // The curve list becomes a copy of the other's / takes the other's
    // curves by key, replacing those it has.
    void AssignPlotData(const LMyFFTDrawPhase& other);
    void AppendPlotData(const LMyFFTDrawPhase& other);

    // ---- what the response engine calls
    bool FFTDraw(const double* y, int n, int key, dsp::Color colour, int style) override;
    void DrawBlock(double y, double x, dsp::Color colour, int index, bool hidden, int shape) override;
    int SetBlockParameter(int index, double freq, double gain, double q, int kind) override;
    void DrawParam(int type, double gain, double x, float freq, double q, dsp::Color colour) override;
    void DrawCurveFill(int type, const double* curve, int n) override;
    bool SetCurveDisplay(bool on) override;

    // ---- curves
    bool FFTDraw(const double* x, const double* y, int n, int key, TColor colour, TMyPlotStyle style);
    bool FFTDraw(const double* y, int n, double x0, double x1, int key, TColor colour, TMyPlotStyle style);
    bool RemovePlot(int key);
    bool GetPlotStyle(TMyPlotStyle& style, int key) const;
    bool GetPlotColor(TColor& colour, int key) const;
    bool GetPlotNumPoints(int& n, int key) const;
    bool GetPlotX(double* x, int key) const;
    bool GetPlotY(double* y, int key) const;
    bool SetPlotStyle(TMyPlotStyle style, int key);
    bool SetPlotColor(TColor colour, int key);
    // Keys from the head of the list (drawn first) to its tail.
    std::vector<int> PlotKeys() const;

    // ---- handles, annotations, text, reference line
    void SetBlockPosition(double sx, double sy, int index);
    TPoint GetBlockPos(int index) const;
    bool SetParameterDisplay(bool on);
    bool GetParameterDisplay() const { return FParameterDisplay; }
    void DrawTextA(int x, int y, int size, TColor colour, const std::string& fontName, const std::string& s);
    // The free text as DrawTextA left it.
    struct FreeText {
        int X = 0, Y = 0, Size = 0;
        TColor Colour = clWhite;
        std::string Font, Text;
    };
    FreeText GetFreeText() const { return {FTextX, FTextY, FTextSize, FTextColor, FTextFont, FText}; }
    // The selected item's annotation as the engine last gave it: its type
    // (a band type, or 10 and 11 for the corners), gain and frequency.
    struct Annotation {
        bool Shown = false;
        int Type = 0;
        double Gain = 0;
        float Freq = 0;
    };
    Annotation GetAnnotation() const { return {FCurveDisplay, FParamType, FParamGain, FParamFreq}; }
    void DrawLine(double x, TColor colour, bool box);
    // Copies the curve page with its overlays to the screen.
    void UpdateCurvePage();

    // ---- pages and coordinates
    // Drawing goes into the cached pages; only UpdatePaintPage and
    // RedrawScreen (and the window system's own paints) show them.
    void Redraw();
    void DrawPlotsAndLabels();
    void DrawPlotsAndLabelsNoUpdate();
    // Grid, ticks, axis lines and every curve, from the head of the list.
    void DrawAllPlots();
    // Blanks the labels, titles, margin and plot area; they stay blank until
    // drawn again.
    void ClearPlot();
    // Shows a page as drawn, the plot page with its overlays.
    void UpdatePaintPage(TPlotPage page);
    void RedrawScreen();
    double ScreenX(double x) const;
    double ScreenY(double y) const;
    double FFTScreenX(double x) const { return ScreenX(x); }
    double FFTScreenY(double y) const { return ScreenY(y); }
    // Plot value under a control pixel.
    double PlotX(double x) const;
    double PlotY(double y) const;
    int GetPlotWidth() const;
    int GetPlotHeight() const;
    bool SetPlotWidth(int w);
    // Where the plot area lies on the control.
    TRect PlotRect() const;
    void SetXYMinMax(double xmin, double xmax, double ymin, double ymax);
    void FindXMaxMin();
    void FindYMaxMin();

    // Paints the whole control onto a canvas of the control's size; the
    // paint handler calls it, and so can a benchmark or a picture.
    void PaintTo(TCanvas& canvas);
    // Forgets every cached page (the layout stays until the size or the
    // look of labels and titles changes).
    void InvalidatePages();

    // ---- mouse navigation
    virtual void MouseDown1(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove1(TShiftState shift, int x, int y);
    virtual void MouseUp1(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick1();
    double MouseX() const { return FMouseX; }
    double MouseY() const { return FMouseY; }
    bool MouseControl = true;
    TNotifyEvent OnChange;
    virtual void Change();

    // ---- properties
    double XMin() const { return FX.Min; }
    double XMax() const { return FX.Max; }
    double YMin() const { return FY.Min; }
    double YMax() const { return FY.Max; }
    void SetXMin(double v);
    void SetXMax(double v);
    void SetYMin(double v);
    void SetYMax(double v);
    TMyAxisFormat XAxisFormat() const { return FX.Format; }
    TMyAxisFormat YAxisFormat() const { return FY.Format; }
    void SetXAxisFormat(TMyAxisFormat f);
    void SetYAxisFormat(TMyAxisFormat f);
    bool AutoRedraw() const { return FAutoRedraw; }
    void SetAutoRedraw(bool v);
    TColor AxisColor() const { return FAxisColor; }
    void SetAxisColor(TColor c);
    TColor GridColor() const { return FGridColor; }
    void SetGridColor(TColor c);
    TMyAxisStyle AxisStyle() const { return FAxisStyle; }
    void SetAxisStyle(TMyAxisStyle s);
    double YLabelScale() const { return FYLabelScale; }
    void SetYLabelScale(double v);
    bool XAutoScale() const { return FXAutoScale; }
    bool YAutoScale() const { return FYAutoScale; }
    void SetXAutoScale(bool v);
    void SetYAutoScale(bool v);
    int NumHorzGrid() const { return FNumHorzGrid; }
    int NumVertGrid() const { return FNumVertGrid; }
    void SetNumHorzGrid(int n);
    void SetNumVertGrid(int n);
    int VertTickLength() const { return FVertTickLength; }
    int HorzTickLength() const { return FHorzTickLength; }
    void SetVertTickLength(int n);
    void SetHorzTickLength(int n);
    int PointSize() const { return FPointSize; }
    void SetPointSize(int n);
    void SetShowHorzGrid(bool v);
    void SetShowVertGrid(bool v);
    void SetShowHorzTicks(bool v);
    void SetShowVertTicks(bool v);
    bool ShowXLabel() const { return FShowXLabel; }
    bool ShowYLabel() const { return FShowYLabel; }
    void SetShowXLabel(bool v);
    void SetShowYLabel(bool v);
    void SetShowXTitle(bool v);
    void SetShowYTitle(bool v);
    void SetShowPlotTitle(bool v);
    void SetShowCoordinates(bool v);
    const std::string& YLabel() const { return FYLabel; }
    void SetYLabel(const std::string& s);
    void SetXTitle(const std::string& s);
    void SetYTitle(const std::string& s);
    void SetPlotTitle(const std::string& s);
    void SetYLabelFormat(TStringFloatFormat f);
    void SetXLabelFormat(TStringFloatFormat f);
    void SetYLabelPrecision(int n);
    void SetXLabelPrecision(int n);
    void SetYLabelDigits(int n);
    void SetXLabelDigits(int n);
    void SetPlotTitleFont(const TFont& f);
    void SetAxisTitleFont(const TFont& f);
    void SetAxisLabelFont(const TFont& f);
    void SetMouseCoordFont(const TFont& f);
    TFFTNumber FFTNuimber = n4096;
    TSampleRate SampleRate = n48000;

    // The texts of the current axis labels, as the pages show them.
    std::vector<plotgeo::XLabel> FrequencyLabelTexts() const;
    std::vector<plotgeo::YLabel> ValueLabelTexts() const;
    const plotgeo::Layout& CurrentLayout();

private:
    struct Curve {
        std::vector<double> X, Y;
        TColor Colour = clLime;
        int Style = 0;
        int Key = 0;
        // The curve reduced to the pixel columns of the current page; made
        // anew when the curve, the ranges or the page size change.
        std::vector<std::vector<plotgeo::PointF>> Runs;
        bool Reduced = false;
        // New data since the last paint; drawn over the curve page, not in it.
        bool Fresh = false;
        bool Live = false;
        // What the last paint showed of it, to tell a change that was undone
        // before the paint (a load draws the sum with the crossover first).
        TColor PaintedColour = clNone;
        std::vector<double> PaintedX, PaintedY;
    };
    struct Slot {
        double X = 0, Y = 0, Freq = 0, Gain = 0, Q = 0, Kind = 0;
        TColor Colour = clBlack;
        TPoint Pos;
        double ScreenX = 0, ScreenY = 0;
        bool Hidden = false;
        int Shape = 0;
    };

    // Whether the list changed: `replaced` tells a new key from a known one.
    bool AddOrReplace(const double* x, const double* y, int n, int key, TColor colour, int style, bool& replaced);
    void AfterCurveListChange(bool wholePage);
    // What the overlays show, to tell whether a paint would show anything new.
    struct SlotLook {
        double X = 0, Y = 0, Freq = 0, Gain = 0, Q = 0, Kind = 0;
        TColor Colour = clBlack;
        bool Hidden = false;
        int Shape = 0;
        bool operator==(const SlotLook&) const = default;
    };
    struct Overlays {
        std::array<SlotLook, kHandleSlots> Slots{};
        bool CurveDisplay = false, ParameterDisplay = false;
        int ParamType = 0;
        double ParamGain = 0, ParamX = 0, ParamQ = 0;
        float ParamFreq = 0;
        TColor ParamColor = clYellow;
        int TextX = 0, TextY = 0, TextSize = 0;
        TColor TextColor = clWhite;
        std::string TextFont, Text;
        bool operator==(const Overlays&) const = default;
    };
    Overlays CurrentOverlays() const;
    // Something shows differently from the last paint.
    bool PaintDue() const;
    // A paint, when something shows differently from the last one.
    void RequestPaint();
    void PaintLiveCurves(TCanvas& c);
    void BuildFill();
    void Layout();
    void BuildFramePage();
    void BuildGridPage();
    // The grid and the curves; `whole`: every curve, none drawn over it.
    void BuildCurvePage(bool whole = true);
    void DrawCurve(TCanvas& c, Curve& curve);
    void PaintOverlays(TCanvas& c);
    void BlockPaint(TCanvas& c);
    void DrawHandle(TCanvas& c, const Slot& s, int index, double sx, double sy);
    void ShowParam(TCanvas& c, int type, double gain, double x, double freq, double q, TColor colour, bool selected);
    void PaintFill(TCanvas& c);
    void PaintMouseOverlays(TCanvas& c);
    void RangesChanged(bool redraw);
    void LookChanged(bool layout, bool redraw);
    void DrawMouseCoord();
    void CopyCurvesFrom(const LMyFFTDrawPhase& other);
    void AfterDataAssigned();
    void BuildDirtyPages();
    plotgeo::LabelFormat XFormat() const { return {FXLabelFormat, FXLabelPrecision, FXLabelDigits}; }
    plotgeo::LabelFormat YFormat() const { return {FYLabelFormat, FYLabelPrecision, FYLabelDigits}; }

    plotgeo::Axis FX{1030.0, 4130.0};
    plotgeo::Axis FY{-18.0, 18.0};
    bool FAutoRedraw = true;
    TColor FAxisColor = 0x008C00, FGridColor = 0x004800;
    TMyAxisStyle FAxisStyle = CenteredBox;
    bool FShowXLabel = true, FShowYLabel = true, FShowCoordinates = true;
    bool FXAutoScale = true, FYAutoScale = true;
    double FYLabelScale = 1.0;
    int FYLabelPrecision = 5, FXLabelPrecision = 4, FXLabelDigits = 4, FYLabelDigits = 4;
    TStringFloatFormat FYLabelFormat = TStringFloatFormat::General, FXLabelFormat = TStringFloatFormat::General;
    int FPointSize = 2;
    bool FShowVertGrid = true, FShowHorzGrid = true, FShowVertTicks = true, FShowHorzTicks = true;
    int FVertTickLength = 0, FHorzTickLength = 0;
    int FNumVertGrid = 10, FNumHorzGrid = 11;
    bool FShowXTitle = false, FShowYTitle = false, FShowPlotTitle = false;
    std::string FXTitle = "Frequency ", FYTitle = "dB", FYLabel = "dB", FPlotTitle = "Frequency Response";
    TFont FPlotTitleFont, FAxisTitleFont, FAxisLabelFont, FMouseCoordFont;

    std::vector<std::unique_ptr<Curve>> FCurves;  // head first
    std::array<Slot, kHandleSlots> FSlots{};

    bool FCurveDisplay = false;
    int FParamType = 0;
    double FParamGain = 0, FParamX = 0, FParamQ = 0;
    float FParamFreq = 0;
    TColor FParamColor = clYellow;
    std::vector<double> FCurve;
    bool FParameterDisplay = false;

    double FLineX = 0;
    TColor FLineColor = clRed;
    bool FLineBox = false, FLineShown = false;
    int FLineScreenX = 0;

    int FTextX = 0, FTextY = 0, FTextSize = 8;
    std::string FTextFont = "Tahoma", FText;
    TColor FTextColor = clWhite;

    // Mouse navigation.
    int FLastMouseX = 0, FLastMouseY = 0, FBandStartX = 0, FBandStartY = 0;
    bool FPanning = false, FZooming = false, FRubberBanding = false;
    TRect FRubberRect;
    double FMouseX = 0, FMouseY = 0;
    bool FCoordShown = false;

    // Pages.
    plotgeo::Layout FLayout;
    int FLastWidth = 0, FLastHeight = 0;
    bool FLayoutDirty = true, FFrameDirty = true, FGridDirty = true, FCurvesDirty = true;
    // A curve has new data (drawn over the curve page at the next paint).
    bool FFreshCurves = false;
    // A curve, the list or the reference line changed since the last paint.
    bool FPaintDue = true;
    bool FPaintCheckPosted = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    Overlays FPaintedOverlays;
    std::vector<double> FPaintedCurve;
    std::unique_ptr<TBitmap> FFramePage, FGridPage, FCurvePage;
    // The selected band's area in plot-page pixels, kept until its curve,
    // its kind, the ranges or the page change.
    std::vector<TPointF> FFillArea, FFillOutline;
    bool FFillDirty = true;
};

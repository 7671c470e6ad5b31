#include "windows/eq/DanteCrossoverWindow.h"

#include "app/FMain.h"
#include "windows/common/PlotPointer.h"

#include <string>

namespace {

const TFont kLabelFont{.Name = "Tahoma", .Height = -13, .Color = clWhite};

// The corners' handle slots, tried from the highest: where both are within
// reach the low-pass is taken.
constexpr int kCornerSlots[] = {dsp::Plot::kLowPassSlot, dsp::Plot::kHighPassSlot};

XoverSide sideOf(int slot) { return slot == dsp::Plot::kHighPassSlot ? XoverSide::HighPass : XoverSide::LowPass; }

} // namespace

TDanteCrossoverWindow::TDanteCrossoverWindow(TComponent* owner, int channel) : TModelWindow(owner), FChannel(channel) {
    Apply({.Caption = "Crossover: DOut" + std::to_string(channel - 25), .ClientWidth = 750, .ClientHeight = 480,
           .BorderStyle = bsSingle, .BorderIcons = biSystemMenu, .Position = poMainFormCenter,
           .Font = TFont{.Name = "Tahoma", .Height = -11},
           .OnCreate = Method(this, &TDanteCrossoverWindow::FormCreate)});

    imPeqBackground = Add<TImage>("imPeqBackground", {0, 0, 750, 480}, {.Picture = ":/art/peq_background.jpg"});
    imPeqBackground->AlignClient();
    rzgFft = Add<TRzGroupBox>("rzgFft", {24, 50, 706, 335}, {.Color = clBlack});
    fftDraw = rzgFft->Add<LMyFFTDrawPhase>(
        "fftDraw", {0, 16, 705, 315},
        {.Color = clBlack, .AxisColor = RGBColor(88, 88, 88), .GridColor = RGBColor(44, 44, 44), .XMin = 966,
         .XMax = 3940, .YMin = -18, .YMax = 18, .YLabelScale = 1.0, .XAutoScale = false, .YAutoScale = false,
         .YLabelPrecision = 5, .VertTickLength = 0, .HorzTickLength = 0, .NumVertGrid = 10, .NumHorzGrid = 11,
         .YLabel = "dB", .AxisLabelFont = TFont{.Name = "Tahoma", .Height = -11, .Color = clActiveBorder},
         .FFTNuimber = LMyFFTDrawPhase::n4096, .SampleRate = LMyFFTDrawPhase::n96000,
         .OnMouseDown = Method(this, &TDanteCrossoverWindow::fftDrawMouseDown),
         .OnMouseMove = Method(this, &TDanteCrossoverWindow::fftDrawMouseMove),
         .OnMouseUp = Method(this, &TDanteCrossoverWindow::fftDrawMouseUp),
         // Another window took the mouse before the release: the drag ends
         // as a release ends it, or later moves would go on changing the unit.
         .OnCaptureLost = [this](TObject*) { FDragIndex = -1; }});
    // The handles are dragged with the mouse; the plot's own panning and
    // zooming would move the axes under them.
    fftDraw->MouseControl = false;

    FXover.AddSide(this, XoverSide::HighPass, kOutputHighPassLayout, kLabelFont);
    FXover.AddSide(this, XoverSide::LowPass, kOutputLowPassLayout, kLabelFont);
    tmHpLpCurve = AddComponent<TTimer>(
        "tmHpLpCurve", {.Enabled = false, .Interval = 1, .OnTimer = Method(this, &TDanteCrossoverWindow::tmHpLpCurveTimer)});
}

TDanteCrossoverWindow::~TDanteCrossoverWindow() = default;

void TDanteCrossoverWindow::FormCreate(TObject*) {
    FPlot = std::make_unique<dsp::Plot>(fftDraw);
    FPlot->SetPhaseMode(false);
    FDragIndex = -1;
    FXover.Bind({.Plot = FPlot.get(),
                 .Draw = fftDraw,
                 .Channel = FChannel,
                 .Busy = &FBusy,
                 .SumColour = FChannel,
                 // Dante outputs have no link group: nothing to flag.
                 .Reload = nullptr,
                 .ScheduleRedraw = [this](XoverSide side, int slope, float hz) {
                     tmHpLpCurve->SetEnabled(true);
                     FPendingFreq = hz;
                     FPendingType = slope;
                     FPendingHighPass = static_cast<int>(side);
                 }});
}

void TDanteCrossoverWindow::LoadParams(LUnitControl* model) {
    if (!model || !FPlot) return;
    CountLoad();
    FBusy = 1;
    FXover.Load(*model, true);
    FBusy = 0;
    // The plot keeps one selected curve: the high-pass ends selected.
    FPlot->ShowSelectedBand(dsp::Plot::kLowPassSlot, dsp::Plot::kLowPassSlot, 0.0f, 0.0f, true);
    FPlot->ShowSelectedBand(dsp::Plot::kHighPassSlot, dsp::Plot::kHighPassSlot, 0.0f, 0.0f, true);
    RecalcHighPass();
    RecalcLowPass();
    fftDraw->Repaint();
}

void TDanteCrossoverWindow::RecalcHighPass() { FXover.Recalc(XoverSide::HighPass); }

void TDanteCrossoverWindow::RecalcLowPass() { FXover.Recalc(XoverSide::LowPass); }

void TDanteCrossoverWindow::fftDrawMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    FDragIndex = -1;
    if (Button != mbLeft) return;
    for (int slot : kCornerSlots)
        if (plotpointer::HitsHandle(*fftDraw, slot, 0.0, X, Y)) {
            FDragIndex = slot;
            return;
        }
}

void TDanteCrossoverWindow::fftDrawMouseMove(TObject*, TShiftState, int X, int Y) {
    if (X == FLastMouseX && Y == FLastMouseY) return;
    FLastMouseX = X;
    FLastMouseY = Y;
    if (FDragIndex != -1) {
        FXover.CornerDrag(sideOf(FDragIndex), plotpointer::GridFrequencyAt(*fftDraw, X));
        return;
    }
    const double scale = plotpointer::HoverScale();
    fftDraw->SetCursor(crDefault);
    for (int slot : kCornerSlots)
        if (plotpointer::HitsHandle(*fftDraw, slot, 0.0, X, Y, scale)) {
            fftDraw->SetCursor(crCross);
            return;
        }
}

void TDanteCrossoverWindow::fftDrawMouseUp(TObject*, TMouseButton, TShiftState, int, int) { FDragIndex = -1; }

void TDanteCrossoverWindow::tmHpLpCurveTimer(TObject*) {
    tmHpLpCurve->SetEnabled(false);
    FXover.Redraw(FPendingHighPass ? XoverSide::HighPass : XoverSide::LowPass, FPendingType, FPendingFreq);
}

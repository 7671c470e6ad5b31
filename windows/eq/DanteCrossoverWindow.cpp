/*
 * Shows and edits the high-pass and low-pass corners of one Dante output on a response plot.
 * FXover holds the logic of both sides; this window supplies it with the plot, the channel, the
 * busy flag and a way to put off redrawing. Mouse presses choose a corner handle, moves pass its
 * new frequency to FXover, and a timer later draws the last corner scheduled. FormCreate must come
 * before LoadParams, since it creates the plot object and binds FXover to it.
 */
#include "windows/eq/DanteCrossoverWindow.h"

#include "windows/common/MainServices.h"
#include "windows/common/PlotPointer.h"
#include "windows/common/ResponsePlot.h"

#include <algorithm>
#include <string>

namespace {

const TFont kLabelFont{.Name = "Tahoma", .Height = -13, .Color = clWhite};

// The corners' handle slots, tried from the highest: where both are within
// reach the low-pass is taken.
constexpr int kCornerSlots[] = {dsp::Plot::kLowPassSlot, dsp::Plot::kHighPassSlot};

// Any slot but the high-pass one counts as low-pass, so callers must rule out -1, the "no drag"
// value, first.
XoverSide sideOf(int slot) { return slot == dsp::Plot::kHighPassSlot ? XoverSide::HighPass : XoverSide::LowPass; }

} // namespace

TDanteCrossoverWindow::TDanteCrossoverWindow(TComponent* owner, MainServices& main, int channel)
    : TModelWindow(owner, main), FChannel(channel) {
    // The outputs are numbered from 1 in the caption: channel 26 reads "DOut1".
    Apply({.Caption = "Crossover: DOut" + std::to_string(channel - 25), .ClientWidth = 750, .ClientHeight = 480,
           .BorderStyle = bsSingle, .BorderIcons = biSystemMenu, .Position = poMainFormCenter,
           .Font = TFont{.Name = "Tahoma", .Height = -11},
           .OnCreate = Method(this, &TDanteCrossoverWindow::FormCreate)});

    imPeqBackground = Add<TImage>("imPeqBackground", {0, 0, 750, 480}, {.Picture = ":/art/peq_background.jpg"});
    imPeqBackground->AlignClient();
    rzgFft = Add<TRzGroupBox>("rzgFft", {24, 50, 706, 335}, {.Color = clBlack});
    LMyFFTDrawPhase::Props plot = responseplot::Props(this);
    plot.AxisLabelFont = TFont{.Name = "Tahoma", .Height = -11, .Color = clActiveBorder};
    fftDraw = responseplot::Add(rzgFft, {0, 16, 705, 315}, plot);

    FXover.AddSide(this, XoverSide::HighPass, kOutputHighPassLayout, kLabelFont);
    FXover.AddSide(this, XoverSide::LowPass, kOutputLowPassLayout, kLabelFont);
    // Created switched off; only ScheduleRedraw starts it, and its handler stops it again after
    // one tick.
    tmHpLpCurve = AddComponent<TTimer>(
        "tmHpLpCurve", {.Enabled = false, .Interval = 1, .OnTimer = Method(this, &TDanteCrossoverWindow::tmHpLpCurveTimer)});
}

TDanteCrossoverWindow::~TDanteCrossoverWindow() = default;

void TDanteCrossoverWindow::FormCreate(TObject*) {
    // Must exist before Bind, which is given the raw pointer. Replacing FPlot later would call for
    // binding again.
    FPlot = std::make_unique<dsp::Plot>(fftDraw);
    FPlot->SetPhaseMode(false);
    FDragIndex = -1;
    FXover.Bind({.Main = fmMain,
                 .Plot = FPlot.get(),
                 .Draw = fftDraw,
                 .Channel = FChannel,
                 .Busy = &FBusy,
                 .SumColour = FChannel,
                 // Dante outputs have no link group: nothing to flag.
                 .Reload = nullptr,
                 .ScheduleRedraw = [this](XoverSide side, int slope, float hz) {
                     // Only the latest request is kept. Corners scheduled at 900 Hz and then 1000
                     // Hz before the tick give a single redraw, at 1000 Hz.
                     tmHpLpCurve->SetEnabled(true);
                     FPendingFreq = hz;
                     FPendingType = slope;
                     // The timer reads any nonzero value as high-pass, so this depends on the
                     // low-pass enumerator being 0.
                     FPendingHighPass = static_cast<int>(side);
                 }});
}

// Besides its controls and plot, a load drops a corner redraw still pending.
bool TDanteCrossoverWindow::LoadHidden() {
    tmHpLpCurve->SetEnabled(false);
    return true;
}

void TDanteCrossoverWindow::LoadParams(LUnitControl* model) {
    // Before FormCreate there is no plot to load into, and the call returns without being counted.
    if (!model || !FPlot) return;
    CountLoad();
    // A corner redraw still pending from before the load would draw the old
    // corner over the loaded one.
    tmHpLpCurve->SetEnabled(false);
    // FXover was bound to the address of this flag, so it sees the load in progress. The flag
    // covers the load alone; the selection and recalculation below run with it cleared.
    FBusy = 1;
    FXover.Load(*model, true);
    FBusy = 0;
    // The plot keeps one selected curve: the high-pass ends selected.
    FPlot->ShowSelectedBand(dsp::Plot::kLowPassSlot, dsp::Plot::kLowPassSlot, 0.0f, 0.0f, true);
    FPlot->ShowSelectedBand(dsp::Plot::kHighPassSlot, dsp::Plot::kHighPassSlot, 0.0f, 0.0f, true);
    RecalcHighPass();
    RecalcLowPass();
    // Painted with the next paint, and only when something shows differently.
    fftDraw->UpdateCurvePage();
}

void TDanteCrossoverWindow::RecalcHighPass() { FXover.Recalc(XoverSide::HighPass); }

void TDanteCrossoverWindow::RecalcLowPass() { FXover.Recalc(XoverSide::LowPass); }

void TDanteCrossoverWindow::fftDrawMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    // Cleared for any button, so pressing another one during a drag ends the drag.
    FDragIndex = -1;
    if (Button != mbLeft) return;
    for (int slot : kCornerSlots)
        if (plotpointer::HitsHandle(*fftDraw, slot, 0.0, X, Y)) {
            // The first slot hit wins, which is what gives the order of kCornerSlots its effect.
            FDragIndex = slot;
            return;
        }
}

void TDanteCrossoverWindow::fftDrawMouseMove(TObject*, TShiftState, int X, int Y) {
    if (!FLastMove.IsNew(X, Y)) return;
    if (FDragIndex != -1) {
        // Only X counts: a corner is dragged along the frequency axis, and vertical movement
        // changes nothing. The return skips the hover test for as long as the drag lasts.
        FXover.CornerDrag(sideOf(FDragIndex), plotpointer::GridFrequencyAt(*fftDraw, X));
        return;
    }
    plotpointer::ShowHoverCursor(*fftDraw, [&](double scale) {
        // Tests the same handles as a press does, but with the scale the cursor helper passes in.
        return std::ranges::any_of(kCornerSlots,
                                   [&](int slot) { return plotpointer::HitsHandle(*fftDraw, slot, 0.0, X, Y, scale); });
    });
}

void TDanteCrossoverWindow::fftDrawMouseUp(TObject*, TMouseButton, TShiftState, int, int) { FDragIndex = -1; }

void TDanteCrossoverWindow::tmHpLpCurveTimer(TObject*) {
    // Stopped before drawing, so that a redraw scheduled from within Redraw would keep its timer
    // running.
    tmHpLpCurve->SetEnabled(false);
    FXover.Redraw(FPendingHighPass ? XoverSide::HighPass : XoverSide::LowPass, FPendingType, FPendingFreq);
}

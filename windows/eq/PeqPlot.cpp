// The equaliser window's response plot: how bands and crossover reach the
// engine's sections and handles, the deferred redraws, the view switch and
// the all-band annotation.

#include "windows/eq/PeqWindow.h"

#include "windows/common/MainServices.h"
#include "dsp/FilterSection.h"
#include "windows/common/EqTexts.h"
#include "windows/common/TotalCurve.h"


// Touches one band's section and handle only. It neither sums the total nor repaints, so a caller
// looping over the bands pays for one sum, and must see to both itself.
void TPeqWindow::SetBandSection(int band, double hz, double gain, double q, int type, bool bypass) {
    // A bypassed band is flat, but its handle stays at its gain.
    dsp::SetSection(FPlot->Section(band), bypass ? 0.0 : gain, hz, q, dsp::BandSectionKind(type, bypass));
    FPlot->DrawBandHandle(band, static_cast<float>(gain), 1);
}

// The values come from the band store, not the model, so the store must be loaded first. The total
// is summed once after the last band; the repaint is left to the caller.
void TPeqWindow::RecalcBands(TObject* plotControl) {
    if (!dynamic_cast<LMyFFTDrawPhase*>(plotControl)) return;
    for (int i = 0; i < peqPeq->GetChannelNumber() && i < 5; ++i)
        SetBandSection(i, peqPeq->GetFreqValue(i), peqPeq->GetGainValue(i), peqPeq->GetQValue(i),
                       peqPeq->GetTypeValue(i), peqPeq->GetBypassValue(i));
    SumTotalCurve(*FPlot, *fftDraw, 0);
}

// A member without a crossover keeps its corner slots flat and unplaced.
void TPeqWindow::RecalcHighPass(TObject*) {
    if (FMember.Crossover) FXover.Recalc(XoverSide::HighPass);
}

void TPeqWindow::RecalcLowPass(TObject*) {
    if (FMember.Crossover) FXover.Recalc(XoverSide::LowPass);
}

// Copies the selected band's values now and leaves the drawing to the timer. There is one pending
// band: a second call before the tick replaces the first, so quick steps on a band cost one
// redraw.
void TPeqWindow::ScheduleBandRedraw() {
    const int b = SelectedBand();
    if (b < 0) return;
    FPendingFreq = static_cast<float>(peqPeq->GetFreqValue(b));
    FPendingGain = peqPeq->GetGainValue(b);
    FPendingQ = static_cast<float>(peqPeq->GetQValue(b));
    FPendingType = peqPeq->GetTypeValue(b);
    FPendingBand = b;
    FPendingBypass = peqPeq->GetBypassValue(b) ? 1 : 0;
    tmMouseEqCurve->SetEnabled(true);
}

// Switched off first, so that each request draws once. Loading also switches the timer off, which
// keeps old pending values from being drawn over the loaded bands.
void TPeqWindow::tmMouseEqCurveTimer(TObject*) {
    tmMouseEqCurve->SetEnabled(false);
    if (FPendingBand < 0 || FPendingBand > 4) return;
    SetBandSection(FPendingBand, FPendingFreq, FPendingGain, FPendingQ, FPendingType, FPendingBypass != 0);
    FPlot->ShowSelectedBand(FPendingType, FPendingBand, static_cast<float>(FPendingGain), FPendingQ, true);
    SumTotalCurve(*FPlot, *fftDraw, 0);
    fftDraw->UpdateCurvePage();
}

// The flag holds the side cast to int by the callback set in FormCreate, so this test needs
// HighPass to be non-zero and LowPass zero.
void TPeqWindow::tmHpLpCurveTimer(TObject*) {
    tmHpLpCurve->SetEnabled(false);
    FXover.Redraw(FPendingIsHighPass ? XoverSide::HighPass : XoverSide::LowPass, FPendingSlope, FPendingFreq);
}

namespace {

struct ViewSettings {
    bool phase;
    int horzGrid;
    const char* yLabel;
    double labelScale;
};
constexpr ViewSettings kMagnitude{false, 11, "dB", 1.0};
// Both views keep the plot's range of -18 to 18; with a label scale of 10, the 18 at the edge
// stands for 180.
constexpr ViewSettings kPhase{true, 7, "", 10.0};

} // namespace

// One view switch for both buttons: the clicked view's settings, the other
// button greyed.
static void switchView(TPeqWindow& w, TObject* sender, const ViewSettings& view, TRadioButton* other) {
    auto* clicked = dynamic_cast<TRadioButton*>(sender);
    if (!clicked || w.FPlot->GetPhaseMode() == view.phase) return;
    // The mode is set before the recalculations below, which rebuild every shown curve for the new
    // view.
    w.FPlot->SetPhaseMode(view.phase);
    clicked->SetFontColor(clYellow);
    other->SetFontColor(clSilver);
    w.RecalcBands(w.fftDraw);
    w.RecalcHighPass(w.fftDraw);
    // The inputs draw no low-pass: its slot stays flat in either view.
    if (w.FMember.LowPassShown) w.RecalcLowPass(w.fftDraw);
    w.fftDraw->SetNumHorzGrid(view.horzGrid);
    w.fftDraw->SetYLabel(view.yLabel);
    w.fftDraw->SetYLabelScale(view.labelScale);
    w.fftDraw->SetYMax(18.0);
    w.fftDraw->SetYMin(-18.0);
    // The selected band's own curve depends on the view too, so it is shown again, for the store's
    // current band, before the page is updated.
    const int i = w.peqPeq->GetNowIndex();
    if (i >= 0 && i < 5)
        w.FPlot->ShowSelectedBand(w.peqPeq->GetTypeValue(i), i, static_cast<float>(w.peqPeq->GetGainValue(i)),
                                  static_cast<float>(w.peqPeq->GetQValue(i)), true);
    w.fftDraw->UpdateCurvePage();
    w.rzgFft->Invalidate();
}

void TPeqWindow::rbShowGainClick(TObject* Sender) { switchView(*this, Sender, kMagnitude, rbShowPhase); }

void TPeqWindow::rbShowPhaseClick(TObject* Sender) { switchView(*this, Sender, kPhase, rbShowGain); }

void TPeqWindow::vrbEqShowAllClick(TObject*) {
    fftDraw->SetParameterDisplay(vrbEqShowAll->Active());
    fftDraw->UpdateCurvePage();
}


// Changes the two texts only. They are made from the codes, so the fields show the grid values
// that DragTo stores: a drag to +3.5 dB gives 35 tenths and code 155.
void TPeqWindow::ShowDragValues(int freqIndex, int gainCode) {
    edPeqFrequency->SetText(eqtext::Frequency(fmMain->IndexToFreq(freqIndex)));
    edPeqGain->SetText(eqtext::Gain(fmMain->PeqCodeToGain(gainCode)));
}

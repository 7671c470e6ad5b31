// Dragging band and crossover handles on the equaliser window's plot, and
// the cross cursor over a handle. Each move to a new position stores and
// sends at once; the curves follow from the deferred redraws.

#include "windows/eq/PeqWindow.h"

#include "windows/common/MainServices.h"
#include "dsp/BandConversions.h"
#include "windows/common/PlotPointer.h"

#include <algorithm>
#include <cmath>

namespace {

// Handles tried, highest first: the low-pass corner over the high-pass one,
// corners over bands, and among bands the lowest-numbered last, so that it
// ends selected.
constexpr int kSlotsTried[] = {11, 10, 4, 3, 2, 1, 0};

} // namespace

bool TPeqWindow::HitsSlot(int slot, int X, int Y, double columnScale) const {
    if (slot >= 10 && !FMember.Crossover) return false;
    const double G = slot < 10 ? peqPeq->GetGainValue(slot) : 0.0;
    return plotpointer::HitsHandle(*fftDraw, slot, G, X, Y, columnScale);
}

void TPeqWindow::fftDrawMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
    FDragIndex = -1;
    if (!dynamic_cast<LMyFFTDrawPhase*>(Sender) || !peqPeq) return;
    if (Button != mbLeft) return;
    for (int slot : kSlotsTried) {
        if (!HitsSlot(slot, X, Y, 1.0)) continue;
        FDragIndex = slot;
        TRzBmpButton* button = BandButton(slot);
        if (!button) return;  // a corner: no band selected, the focus stays
        button->SetDown(true);
        button->TControl::Click();
        edFocus->SetFocus();
    }
}

void TPeqWindow::fftDrawMouseMove(TObject* Sender, TShiftState, int X, int Y) {
    if (!FLastMove.IsNew(X, Y)) return;
    if (!dynamic_cast<LMyFFTDrawPhase*>(Sender) || !peqPeq) return;
    if (FDragIndex != -1) {
        DragTo(X, Y);
        return;
    }
    plotpointer::ShowHoverCursor(*fftDraw, [&](double scale) {
        return std::ranges::any_of(kSlotsTried, [&](int slot) { return HitsSlot(slot, X, Y, scale); });
    });
}

void TPeqWindow::fftDrawMouseUp(TObject*, TMouseButton, TShiftState, int, int) { FDragIndex = -1; }

void TPeqWindow::DragTo(int X, int Y) {
    const int b = FDragIndex;
    const TRect area = fftDraw->PlotRect();
    const int H = fftDraw->GetPlotHeight();
    const double yMin = fftDraw->YMin(), yMax = fftDraw->YMax();

    // The level under the pointer, 1 dB lower while the band is below 0 dB,
    // within +-12 dB, cut toward zero to 0.1 dB.
    const double g0 = b < 5 ? peqPeq->GetGainValue(b) : 0.0;
    double d = yMin + double(Y - area.Top) / H * (yMax - yMin);
    if (g0 < 0) d += 1;
    d = std::clamp(d, -12.0, 12.0);
    const int tenths = static_cast<int>(std::trunc(-d * 10));
    const double gain = tenths * 0.1;

    const double hz = plotpointer::GridFrequencyAt(*fftDraw, X);

    if (b >= 10) {
        FXover.CornerDrag(b == 10 ? XoverSide::HighPass : XoverSide::LowPass, hz);
        return;
    }
    TRzBmpButton* button = BandButton(b);
    if (!button) return;
    const double q = peqPeq->GetQValue(b);
    const int type = peqPeq->GetTypeValue(b);
    // The store's change events find the drag under way and do nothing.
    peqPeq->SetFreqValue(b, hz);
    peqPeq->SetGainValue(b, gain);
    button->SetDown(true);
    const bool bypass = peqPeq->GetBypassValue(b);
    tmMouseEqCurve->SetEnabled(true);
    FPendingFreq = static_cast<float>(hz);
    FPendingGain = gain;
    FPendingQ = static_cast<float>(q);
    FPendingType = type;
    FPendingBand = b;
    FPendingBypass = bypass ? 1 : 0;
    const int freqIndex = std::clamp(fmMain->FreqToIndex(hz), 0, 300);
    const int gainCode = 120 + tenths;
    const int qCode = std::clamp(fmMain->QToCode(q), 0, dsp::kMaxQCode);
    peqPeq->SetNowIndex(b);
    ShowDragValues(freqIndex, gainCode);
    fmMain->FUnitControl->SetPeqBand(static_cast<ChannelIndex>(FChannel), b,
                                     {static_cast<PeqGainCode>(gainCode), static_cast<FreqIndex>(freqIndex),
                                      static_cast<QCode>(qCode), static_cast<PeqBandType>(type)},
                                     bypass ? 1 : 0);
    FlagLinkGroup();
    FNeedReload = 0;
}

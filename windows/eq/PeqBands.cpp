// Band selection and band changes of the equaliser window: which band the
// band controls show, the type list, the band bypass, and peqPeqChange, the
// one road by which a band change reaches the plot, the model and the unit.

#include "windows/eq/PeqWindow.h"

#include "windows/common/MainServices.h"
#include "dsp/BandConversions.h"
#include "windows/common/EqTexts.h"
#include "windows/common/TotalCurve.h"

#include <algorithm>

namespace {

constexpr double kShelfQ = 0.71;     // QCode 10
constexpr int kShelfQCode = 10;
constexpr double kShelfQLimit = 3.0; // QCode 35

// Low Shelf, High Shelf, Low Pass and High Pass keep a Q of at most 3.
bool isShelfOrPass(int type) { return type >= 1 && type <= 4; }

} // namespace

TRzBmpButton* TPeqWindow::BandButton(int band) const {
    return band >= 0 && band < 5 ? Find<TRzBmpButton>("rzbEq" + std::to_string(band + 1)) : nullptr;
}

int TPeqWindow::SelectedBand() const {
    const int b = cbPeqBand->ItemIndex();
    return b >= 0 && b < 5 ? b : -1;
}

void TPeqWindow::rzbEq1Click(TObject* Sender) {
    auto* button = dynamic_cast<TRzBmpButton*>(Sender);
    if (!button || !peqPeq) return;
    const int b = button->Tag();
    if (b < 0 || b >= 5) return;
    const double hz = peqPeq->GetFreqValue(b), gain = peqPeq->GetGainValue(b), q = peqPeq->GetQValue(b);
    const int type = peqPeq->GetTypeValue(b);
    const bool bypass = peqPeq->GetBypassValue(b);
    peqPeq->SetNowIndex(b);
    ShowBand(b, fmMain->FreqToIndex(hz), bypass, type, fmMain->QToCode(q), fmMain->PeqGainToCode(gain));
    FPlot->DrawBandHandle(b, static_cast<float>(gain), 1);
    FPlot->ShowSelectedBand(type, b, static_cast<float>(gain), static_cast<float>(q), true);
    SumTotalCurve(*FPlot, *fftDraw, button->GroupIndex() - 1);
    fftDraw->UpdateCurvePage();
}

void TPeqWindow::ShowBand(int band, int freqIndex, bool bypass, int type, int qCode, int gainCode) {
    cbPeqBand->SetItemIndex(band);
    edPeqFrequency->SetText(eqtext::Frequency(fmMain->IndexToFreq(freqIndex)));
    edPeqGain->SetText(eqtext::Gain(fmMain->PeqCodeToGain(gainCode)));
    edPeqQ->SetText(eqtext::Q(dsp::QTable[std::clamp(qCode, 0, dsp::kMaxQCode)]));
    cbPeqType->SetItemIndex(type);
    rzbBypass->SetDown(bypass);
}

void TPeqWindow::cbPeqBandChange(TObject*) {
    if (TRzBmpButton* button = BandButton(cbPeqBand->ItemIndex())) button->TControl::Click();
}

void TPeqWindow::cbPeqTypeChange(TObject*) {
    const int b = SelectedBand();
    if (b < 0) return;
    peqPeq->SetTypeValue(b, cbPeqType->ItemIndex());
    edPeqQ->SetText(eqtext::Q(peqPeq->GetQValue(b)));
    ScheduleBandRedraw();
}

void TPeqWindow::rzbBypassClick(TObject*) {
    const int b = SelectedBand();
    if (b < 0) return;
    peqPeq->SetBypassValue(b, rzbBypass->Down());
    ScheduleBandRedraw();
}

void TPeqWindow::cbPeqBandMouseWheel(TObject*, TShiftState, int, TPoint, bool& Handled) { Handled = true; }

void TPeqWindow::cbPeqTypeMouseWheel(TObject*, TShiftState, int, TPoint, bool& Handled) { Handled = true; }

void TPeqWindow::peqPeqChange(TObject* Sender) {
    // A drag stores and sends by itself.
    if (FDragIndex != -1) return;
    auto* store = dynamic_cast<TMyPEQAllpass*>(Sender);
    if (!store) return;
    const int b = store->GetNowIndex();
    TRzBmpButton* button = BandButton(b);
    if (!button || !fftDraw) return;

    const double hz = store->GetFreqValue(b), gain = store->GetGainValue(b);
    double q = store->GetQValue(b);
    const int type = store->GetTypeValue(b);
    const bool bypass = store->GetBypassValue(b);

    // The Q rule, against the type the model still holds from before this change.
    const auto ch = static_cast<ChannelIndex>(FChannel);
    const int stored = fmMain->FUnitControl->GetPeqBand(ch, b).Type;
    int newCode = -1;
    if (isShelfOrPass(type)) {
        if (stored == type && q > kShelfQLimit) newCode = fmMain->QToCode(kShelfQLimit);
        else if (stored != type && q != kShelfQ) newCode = kShelfQCode;
    } else if (stored != type) {
        const int d = std::clamp<int>(fmMain->FUnitControl->GetDefaultPeqBand(ch, b).Q, 0, dsp::kMaxQCode);
        if (q != dsp::QTable[d]) newCode = d;
    }
    if (newCode >= 0) {
        // The store fires again: the nested run finds the rule kept and
        // draws, stores and sends the band; this run then does the same.
        store->SetQValue(b, newCode);
        q = dsp::QTable[newCode];
    }

    const int freqIndex = fmMain->FreqToIndex(hz);
    const int gainCode = fmMain->PeqGainToCode(gain);
    const int qCode = fmMain->QToCode(q);

    button->SetDown(true);
    store->SetNowIndex(b);
    SetBandSection(b, hz, gain, q, type, bypass);
    if (!FLoadingBands) {
        FPlot->ShowSelectedBand(type, b, static_cast<float>(gain), static_cast<float>(q), true);
        SumTotalCurve(*FPlot, *fftDraw, FChannel);
        fftDraw->UpdateCurvePage();
    }

    if (FBusy) return;
    // A band loaded from a file or the unit off the grids is stored back
    // within the codes' ranges.
    const PeqBandParams record{static_cast<PeqGainCode>(std::clamp(gainCode, 0, 240)),
                               static_cast<FreqIndex>(std::clamp(freqIndex, 0, 300)),
                               static_cast<QCode>(std::clamp(qCode, 0, dsp::kMaxQCode)),
                               static_cast<PeqBandType>(type)};
    fmMain->FUnitControl->SetPeqBand(ch, b, record, bypass ? 1 : 0);
    FlagLinkGroup();
    FNeedReload = 0;
}

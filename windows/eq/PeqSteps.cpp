// Stepping the selected band with its up-downs, and nudging it from the
// keyboard sink under the plot. The up-downs are step triggers: only the
// direction of their event counts; the value comes from the band store.

#include "windows/eq/PeqWindow.h"

#include "windows/common/MainServices.h"
#include "dsp/BandConversions.h"
#include "windows/common/EqTexts.h"

void TPeqWindow::StepBand(BandValue value, int direction) {
    if (FBusy) return;
    FBusy = 1;
    const int b = SelectedBand();
    if (b < 0) {
        FBusy = 0;
        return;
    }
    struct Grid {
        TUpDown* upDown;
        int code;
        int highest;
    };
    Grid g = value == BandValue::Frequency ? Grid{udPeqFrequency, fmMain->FreqToIndex(peqPeq->GetFreqValue(b)), 300}
             : value == BandValue::Gain    ? Grid{udPeqGain, fmMain->PeqGainToCode(peqPeq->GetGainValue(b)), 240}
                                           : Grid{udPeqQ, fmMain->QToCode(peqPeq->GetQValue(b)), dsp::kMaxQCode};
    if (direction == updUp && g.code < g.highest) ++g.code;
    else if (direction == updDown && g.code > 0) --g.code;
    // The event this raises finds the window busy.
    g.upDown->SetPosition(g.code);
    FBusy = 0;
    switch (value) {
    case BandValue::Frequency:
        peqPeq->SetFreqValue(b, static_cast<float>(fmMain->IndexToFreq(g.code)));
        edPeqFrequency->SetText(eqtext::Frequency(peqPeq->GetFreqValue(b)));
        break;
    case BandValue::Gain:
        peqPeq->SetGainValue(b, fmMain->PeqCodeToGain(g.code));
        edPeqGain->SetText(eqtext::Gain(peqPeq->GetGainValue(b)));
        break;
    case BandValue::Q:
        peqPeq->SetQValue(b, g.code);
        // A shelf or pass band shows the Q the rule left it.
        edPeqQ->SetText(eqtext::Q(peqPeq->GetQValue(b)));
        break;
    }
    ScheduleBandRedraw();
}

void TPeqWindow::udPeqFrequencyChangingEx(TObject*, bool&, int, int Direction) {
    StepBand(BandValue::Frequency, Direction);
}

void TPeqWindow::udPeqGainChangingEx(TObject*, bool&, int, int Direction) { StepBand(BandValue::Gain, Direction); }

void TPeqWindow::udPeqQChangingEx(TObject*, bool&, int, int Direction) { StepBand(BandValue::Q, Direction); }

void TPeqWindow::edFocusKeyDown(TObject*, uint16_t& Key, TShiftState) {
    // Each key moves an up-down's position by one; the up-down's own event
    // then steps the band in that direction.
    struct Nudge {
        uint16_t key;
        TUpDown* upDown;
        int step;
    };
    const Nudge nudges[] = {{37, udPeqFrequency, -1}, {39, udPeqFrequency, +1}, {38, udPeqGain, +1},
                            {40, udPeqGain, -1},      {107, udPeqQ, +1},        {187, udPeqQ, +1},
                            {109, udPeqQ, -1},        {189, udPeqQ, -1}};
    for (const Nudge& n : nudges)
        if (n.key == Key) {
            n.upDown->SetPosition(n.upDown->Position() + n.step);
            return;
        }
}

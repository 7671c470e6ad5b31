// Typed band values: a frequency, gain or Q typed into the band fields goes
// to the band store for the band the list shows (peqPeqChange stores and
// sends it); the field then shows the value the store holds. The texts are
// read by the shared number entry (values/NumberEntry.h).

#include "windows/eq/PeqWindow.h"

#include "windows/common/MainServices.h"
#include "windows/common/EqTexts.h"
#include "values/NumberEntry.h"
#include "windows/common/NumberField.h"

std::string TPeqWindow::BandText(BandValue value, int band) const {
    switch (value) {
    case BandValue::Frequency: return eqtext::Frequency(peqPeq->GetFreqValue(band));
    case BandValue::Gain: return eqtext::Gain(peqPeq->GetGainValue(band));
    case BandValue::Q: break;
    }
    return eqtext::Q(peqPeq->GetQValue(band));
}

bool TPeqWindow::CommitBandText(BandValue value, const std::string& text) {
    const int b = SelectedBand();
    if (b < 0) return false;
    bool taken = false;
    switch (value) {
    case BandValue::Frequency:
        if (const auto index = numentry::EqFrequencyIndex(text)) {
            peqPeq->SetFreqValue(b, fmMain->IndexToFreq(*index));
            taken = true;
        }
        break;
    case BandValue::Gain:
        if (const auto dB = numentry::EqGainDb(text)) {
            peqPeq->SetGainValue(b, *dB);
            taken = true;
        }
        break;
    case BandValue::Q:
        if (const auto code = numentry::EqQCode(text)) {
            peqPeq->SetQValue(b, *code);
            taken = true;
        }
        break;
    }
    return taken;
}

numentry::Commit TPeqWindow::CommitBand(BandValue value, const std::string& typed) {
    const int b = SelectedBand();
    if (b < 0) return {typed, false};
    // The store's setter stores and sends inside this call (peqPeqChange);
    // the field then shows what the store holds, a shelf's Q as the rule left it.
    const bool taken = CommitBandText(value, typed);
    ScheduleBandRedraw();
    return {BandText(value, b), !taken};
}

void TPeqWindow::BindBandFields() {
    const struct {
        TEdit* field;
        BandValue value;
    } fields[] = {{edPeqFrequency, BandValue::Frequency}, {edPeqGain, BandValue::Gain}, {edPeqQ, BandValue::Q}};
    for (const auto& f : fields)
        numentry::BindNumberField(f.field, [this, value = f.value](const std::string& typed) {
            return CommitBand(value, typed);
        });
}

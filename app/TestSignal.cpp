#include "app/TestSignal.h"

#include "windows/common/DialogLook.h"
#include "app/Globals.h"
#include "device/McsCommands.h"

#include <algorithm>

using namespace dialoglook;

namespace {

enum Source { kAnalogIn = 0, kPinkNoise = 1, kWhiteNoise = 2, kSineWave = 3 };

const std::vector<std::string> kSineFrequencies = {
    "20Hz",  "25Hz",  "31.5Hz", "40Hz",   "50Hz",    "63Hz",    "80Hz", "100Hz", "125Hz", "160Hz", "200Hz",
    "250Hz", "315Hz", "400Hz",  "500Hz",  "630Hz",   "800Hz",   "1KHz", "1.25KHz", "1.6KHz", "2KHz", "2.5KHz",
    "3.15KHz", "4KHz", "5KHz",  "6.3KHz", "8KHz",    "10KHz",   "12.5KHz", "16KHz", "20KHz"};

} // namespace

TfmTest::TfmTest(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Input Signal Select", .ClientWidth = 320, .ClientHeight = 210, .BorderStyle = bsDialog,
           .Position = poScreenCenter, .Color = kFormColour, .OnShow = Method(this, &TfmTest::FormShow)});
    const TNotifyEvent click = Method(this, &TfmTest::rbAnalogInClick);
    auto radio = [&](const char* name, int tag, int top, const char* caption, bool checked) {
        return Add<TRadioButton>(name, {24, top, 150, 24},
                                 {.Tag = tag, .Font = kLabelFont, .Caption = caption, .Checked = checked, .OnClick = click});
    };
    rbAnalogIn = radio("rbAnalogIn", kAnalogIn, 20, "Analog Input", true);
    rbPinkNoise = radio("rbPinkNoise", kPinkNoise, 52, "Pink Noise", false);
    rbWhiteNoise = radio("rbWhiteNoise", kWhiteNoise, 84, "White Noise", false);
    rbSineWave = radio("rbSineWave", kSineWave, 116, "Sine Wave", false);
    cbSineFreq = Add<TComboBox>("cbSineFreq", {176, 116, 120, 24},
                                {.Font = kEditFont, .Items = kSineFrequencies, .ItemIndex = 0,
                                 .OnChange = Method(this, &TfmTest::cbSineFreqSelect)});
    bnExit = Add<TRzBmpButton>("bnExit", {196, 164, 100, 30}, Button("Exit", Method(this, &TfmTest::bnExitClick)));
}

void TfmTest::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_TEST_TITLE"));
    rbAnalogIn->SetCaption(fmMain->GetLangText("SID_ANALOG_IN"));
    rbPinkNoise->SetCaption(fmMain->GetLangText("SID_PINK_IN"));
    rbWhiteNoise->SetCaption(fmMain->GetLangText("SID_WHITE_IN"));
    rbSineWave->SetCaption(fmMain->GetLangText("SID_SINE_IN"));
    bnExit->SetCaption(fmMain->GetLangText("SID_EXIT"));
}

void TfmTest::LoadFromModel(int source, int sineIndex) {
    switch (source) {
    case kAnalogIn: rbAnalogIn->SetChecked(true); break;
    case kPinkNoise: rbPinkNoise->SetChecked(true); break;
    case kWhiteNoise: rbWhiteNoise->SetChecked(true); break;
    case kSineWave:
        rbSineWave->SetChecked(true);
        // An index from a file or the unit that names no frequency leaves
        // the list as it is: an empty choice would go out as index 255.
        if (sineIndex >= 0 && sineIndex < cbSineFreq->ItemCount()) cbSineFreq->SetItemIndex(sineIndex);
        break;
    default: break;
    }
}

// The command goes out for every source, with the list's current index.
// The model takes the choice first, as every setter does: what is handed to
// the link is then the model as the unit was sent it.
void TfmTest::Choose(int source) {
    const int index = std::max(0, cbSineFreq->ItemIndex());
    fmMain->FUnitControl->SetSineIndex(static_cast<std::uint16_t>(index));
    fmMain->FUnitControl->SetTestSource(static_cast<std::uint16_t>(source));
    fmMain->SendCommand(CM_MCS_WORK_MODE(fmMain->GetUnitId(), static_cast<std::uint8_t>(source),
                                         static_cast<std::uint8_t>(index)),
                        SendMode::Forced);
    fmMain->ShowTestSignal();
}

void TfmTest::rbAnalogInClick(TObject* Sender) {
    auto* button = dynamic_cast<TRadioButton*>(Sender);
    if (fmMain->IsLoading() || !button) return;
    Choose(button->Tag());
}

void TfmTest::cbSineFreqSelect(TObject*) {
    if (fmMain->IsLoading()) return;
    // Choosing a frequency selects the sine first; that alone sends the
    // choice once, as clicking the button would.
    if (!rbSineWave->Checked()) {
        rbSineWave->SetChecked(true);
        rbAnalogInClick(rbSineWave);
    }
    Choose(kSineWave);
}

void TfmTest::bnExitClick(TObject*) { Close(); }

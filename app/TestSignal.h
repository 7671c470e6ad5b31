#pragma once
// What feeds the unit's analog inputs: the inputs themselves, pink or white
// noise, or a sine at one of 31 third-octave frequencies. A choice goes to
// the unit at once, into the model and onto the diagram's test-signal label.

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Vendor.h"

class TfmTest : public TForm {
public:
    explicit TfmTest(TComponent* owner);

    // Shows the model's source and sine frequency; sends nothing.
    void LoadFromModel(int source, int sineIndex);

    void FormShow(TObject* Sender);
    void rbAnalogInClick(TObject* Sender);
    void cbSineFreqSelect(TObject* Sender);
    void bnExitClick(TObject* Sender);

    TRadioButton *rbAnalogIn, *rbPinkNoise, *rbWhiteNoise, *rbSineWave;
    TComboBox* cbSineFreq;
    TRzBmpButton* bnExit;

private:
    void Choose(int source);
};

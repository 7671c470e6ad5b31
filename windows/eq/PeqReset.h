#pragma once
// The EQ reset confirmation that every equaliser window shares: a window
// hands it its channel and shows it modally; OK runs that window's ResetEq.
// Which window serves a channel is the creator's to say: the dialog is
// handed the way to find it.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Vendor.h"

#include <functional>

class MainServices;
class TPeqWindow;

class TfmPeqRst : public TForm {
public:
    // The equaliser window of a channel; none for a channel without a
    // five-band equaliser.
    using WindowOf = std::function<TPeqWindow*(int channel)>;
    TfmPeqRst(TComponent* owner, MainServices& main, WindowOf windowOf);
    void SetChannel(int channel) { FResetChannel = channel; }
    int ResetChannel() const { return FResetChannel; }

    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnExitClick(TObject* Sender);

    TImage* imBase;
    TGroupBox* GroupBox1;
    TLabel* lbReset;
    TRzBmpButton *btnOK, *btnCancel;

private:
    MainServices* fmMain;
    WindowOf FWindowOf;
    int FResetChannel = 0;
};

// The one reset dialog, created at start-up; the equaliser windows show it.
extern TfmPeqRst* fmPeqRst;

#pragma once
// The EQ reset confirmation that every equaliser window shares: a window
// hands it its channel and shows it modally; OK runs that window's ResetEq.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Vendor.h"

class TfmPeqRst : public TForm {
public:
    explicit TfmPeqRst(TComponent* owner);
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
    int FResetChannel = 0;
};

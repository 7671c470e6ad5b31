#pragma once
// The unit's panel lock: the dialog that sets a new 4-character code (and
// then closes the link, the unit being locked from then on), and the dialog
// that asks a locked unit's code during the connect sequence before the
// editor reads the unit.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Vendor.h"

#include <array>
#include <cstdint>
#include <string>

namespace lockcode {
// The 4 code bytes of an entry: upper case, in the unit's code page, a
// shorter entry padded with zero bytes.
std::array<std::uint8_t, 4> Bytes(const std::string& text);
} // namespace lockcode

class TfmLockSetup : public TForm {
public:
    explicit TfmLockSetup(TComponent* owner);

    void FormShow(TObject* Sender);
    void RzBmpButton1Click(TObject* Sender);
    void btnExitClick(TObject* Sender);
    void tmCloseTimer(TObject* Sender);
    void edNameKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    TLabel* lblLockPassword;
    TEdit* edName;
    TRzBmpButton* btnOK;
    TRzBmpButton* btnExit;
    TTimer* tmClose;
};

class TfmLockPassWord : public TForm {
public:
    explicit TfmLockPassWord(TComponent* owner);

    // The unit's verdict on the submitted code: 0 wrong, 1 accepted.
    void SetResult(std::uint8_t result);

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void RzBmpButton1Click(TObject* Sender);
    void bnCancelClick(TObject* Sender);
    void tmCheckTimer(TObject* Sender);
    void tmCmdTimer(TObject* Sender);
    void edNameKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    TLabel* lblLockPassword;
    TEdit* edName;
    TRzBmpButton* btnOK;
    TRzBmpButton* bnCancel;
    TTimer* tmCheck;
    TTimer* tmCmd;

    // 255 while no verdict has come, else the unit's result.
    std::uint8_t FUnlockResult = 255;
    std::int8_t FCheckCount = 0;

private:
    // Set once the code was accepted: only then does closing the dialog
    // leave the link open for the read.
    bool FAccepted = false;
    // Set as the dialog closes, until it is shown again: a click or a check
    // still on its way to a closed dialog answers for a connection gone.
    bool FClosed = false;
};

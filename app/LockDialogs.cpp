#include "app/LockDialogs.h"

#include "windows/common/DialogLook.h"
#include "app/Globals.h"
#include "device/AnsiText.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>

using namespace dialoglook;

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 150;
// The code the set-lock dialog offers each time it opens.
const std::string kDefaultCode = "0958";
// What the unlock dialog shows before the user types: four masked places.
const std::string kMaskedCode = "****";
// A verdict is looked for 31 times, 100 ms apart, after OK.
constexpr int kLastCheck = 30;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The code field shows letters in upper case as they are typed.
void keepUpperCase(TEdit* ed) {
    const std::string text = ed->Text();
    std::string shown = text;
    std::transform(shown.begin(), shown.end(), shown.begin(), upper);
    if (shown == text) return;
    const int caret = ed->SelStart();
    ed->SetText(shown);
    ed->SetSelStart(caret);
}

// The code row shared by both dialogs: its label and its 4-place field.
TEdit* addCodeRow(TForm* form, TLabel*& label, const char* caption, bool masked) {
    label = form->Add<TLabel>("lblLockPassword", {24, 24, kWidth - 48, 18},
                              {.Font = kLabelFont, .Caption = caption, .AutoSize = false});
    TEdit* ed = form->Add<TEdit>("edName", {24, 50, kWidth - 48, 26},
                                 {.Color = kEditFace, .Font = kEditFont, .MaxLength = 4, .Password = masked});
    ed->OnChange = [ed](TObject*) { keepUpperCase(ed); };
    return ed;
}

void focusAndSelect(TEdit* ed) {
    ed->SetFocus();
    ed->SelectAll();
}

} // namespace

std::array<std::uint8_t, 4> lockcode::Bytes(const std::string& text) {
    std::array<std::uint8_t, 4> code{};
    const std::vector<std::uint8_t> bytes = ansi::FromUtf8(text, code.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        code[i] = static_cast<std::uint8_t>(upper(static_cast<char>(bytes[i])));
    return code;
}

// ---- set-lock dialog

TfmLockSetup::TfmLockSetup(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Lock Setting", .ClientWidth = kWidth, .ClientHeight = kHeight, .BorderStyle = bsDialog,
           .Position = poScreenCenter, .Color = kFormColour, .OnShow = Method(this, &TfmLockSetup::FormShow)});
    edName = addCodeRow(this, lblLockPassword, "Lock Password", false);
    edName->SetText(kDefaultCode);
    edName->OnKeyDown = Method(this, &TfmLockSetup::edNameKeyDown);
    btnOK = Add<TRzBmpButton>("btnOK", {40, 100, 100, 30}, Button("OK", Method(this, &TfmLockSetup::RzBmpButton1Click)));
    btnExit = Add<TRzBmpButton>("btnExit", {160, 100, 100, 30},
                                Button("Cancel", Method(this, &TfmLockSetup::btnExitClick)));
    tmClose = AddComponent<TTimer>("tmClose", {.Enabled = false, .Interval = 100,
                                               .OnTimer = Method(this, &TfmLockSetup::tmCloseTimer)});
}

void TfmLockSetup::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_LOCK_TITLE"));
    lblLockPassword->SetCaption(fmMain->GetLangText("SID_LOCK_PASSWORD"));
    btnOK->SetCaption(fmMain->GetLangText("SID_EXIT_OK"));
    btnExit->SetCaption(fmMain->GetLangText("SID_EXIT_CANCEL"));
    btnOK->SetEnabled(true);
    btnExit->SetEnabled(true);
    edName->SetText(kDefaultCode);
    focusAndSelect(edName);
}

void TfmLockSetup::edNameKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    btnOK->Click();
}

void TfmLockSetup::RzBmpButton1Click(TObject*) {
    // The code is on its way and the dialog goes with the link: OK (or
    // Enter) again and Cancel do nothing meanwhile.
    if (!btnOK->Enabled()) return;
    // A link that already closes takes no code: the unit would not be
    // locked, and the dialog stays for the user to see it.
    if (fmMain->RefusedWhileLinkEnds()) return;
    // Off-line there is no unit to lock: a dialog that closed as after a
    // code sent would leave the user believing the unit locked.
    if (fmMain->Life() == TfmMain::LinkLife::Off) {
        fmMain->ShowInformation("SID_INFO_CON_FIRST");
        return;
    }
    btnOK->SetEnabled(false);
    btnExit->SetEnabled(false);
    // The last the unit hears on this link. Should the link be lost before
    // the code is written, the user learns that the unit was not locked.
    fmMain->SendLastCommand(CM_MCS_SET_LOCK(fmMain->GetUnitId(), lockcode::Bytes(edName->Text())),
                            TfmMain::LastCommandClose{.notReachedKey = "SID_LOCK_NOT_REACHED",
                                                     .unconfirmedKey = "SID_LOCK_UNCONFIRMED",
                                                     .unansweredKey = "SID_LOCK_UNANSWERED",
                                                     .closed = [this] { Close(); }});
    tmClose->SetEnabled(true);
}

// A moment after OK, and no sooner than the code has been written, the link
// closes and the dialog with it: the unit is locked now, and the next
// connection asks for the code.
void TfmLockSetup::tmCloseTimer(TObject*) {
    tmClose->SetEnabled(false);
    fmMain->DisconnectOnceSettled();
}

void TfmLockSetup::btnExitClick(TObject*) { Close(); }

// ---- unlock dialog

TfmLockPassWord::TfmLockPassWord(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "UnLock Setting", .ClientWidth = kWidth, .ClientHeight = kHeight, .BorderStyle = bsDialog,
           .Position = poScreenCenter, .Color = kFormColour, .OnShow = Method(this, &TfmLockPassWord::FormShow),
           .OnClose = Method(this, &TfmLockPassWord::FormClose)});
    edName = addCodeRow(this, lblLockPassword, "UnLock Password", true);
    edName->OnKeyDown = Method(this, &TfmLockPassWord::edNameKeyDown);
    btnOK = Add<TRzBmpButton>("btnOK", {40, 100, 100, 30},
                              Button("OK", Method(this, &TfmLockPassWord::RzBmpButton1Click)));
    bnCancel = Add<TRzBmpButton>("bnCancel", {160, 100, 100, 30},
                                 Button("Cancel", Method(this, &TfmLockPassWord::bnCancelClick)));
    tmCheck = AddComponent<TTimer>("tmCheck", {.Enabled = false, .Interval = 100,
                                               .OnTimer = Method(this, &TfmLockPassWord::tmCheckTimer)});
    tmCmd = AddComponent<TTimer>("tmCmd", {.Enabled = false, .Interval = 100,
                                           .OnTimer = Method(this, &TfmLockPassWord::tmCmdTimer)});
}

void TfmLockPassWord::SetResult(std::uint8_t result) { FUnlockResult = result; }

void TfmLockPassWord::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_UNLOCK_TITLE"));
    lblLockPassword->SetCaption(fmMain->GetLangText("SID_UNLOCK_PASSWORD"));
    btnOK->SetCaption(fmMain->GetLangText("SID_EXIT_OK"));
    bnCancel->SetCaption(fmMain->GetLangText("SID_EXIT_CANCEL"));
    FAccepted = false;
    FClosed = false;
    edName->SetText(kMaskedCode);
    focusAndSelect(edName);
}

void TfmLockPassWord::edNameKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    btnOK->Click();
}

void TfmLockPassWord::RzBmpButton1Click(TObject*) {
    // One code at a time: an OK pressed again while the code sent awaits its
    // answer, or once it was accepted, would send it again, and its answer
    // would set the read going a second time.
    // Nor does an OK that comes as the dialog has closed (a hand on OK
    // right after Cancel): its check would time out during the next
    // connection and close that one's link.
    if (FClosed || FAccepted || tmCheck->Enabled() || tmCmd->Enabled()) return;
    fmMain->SendCommand(CM_MCS_PASS_SUBMIT(fmMain->GetUnitId(), 0, lockcode::Bytes(edName->Text())), SendMode::Forced);
    FCheckCount = 0;
    FUnlockResult = 255;
    tmCheck->SetEnabled(true);
}

void TfmLockPassWord::tmCheckTimer(TObject*) {
    tmCheck->SetEnabled(false);
    if (FClosed) return;
    ++FCheckCount;
    switch (FUnlockResult) {
    case 0:
        MessageBox("Password Error!!", "Information", MB_OK | MB_ICONINFORMATION);
        edName->SetText(kMaskedCode);
        focusAndSelect(edName);
        break;
    case 1: tmCmd->SetEnabled(true); break;
    case 255:
        if (FCheckCount <= kLastCheck) {
            tmCheck->SetEnabled(true);
        } else {
            ShowMessage("Check Time Out!");
            bnCancel->Click();
        }
        break;
    default: break;
    }
}

void TfmLockPassWord::tmCmdTimer(TObject*) {
    tmCmd->SetEnabled(false);
    // The read held by the unlock goes on, at the preset flags.
    fmMain->UnlockAccepted();
    FAccepted = true;
    Close();
}

void TfmLockPassWord::bnCancelClick(TObject*) { Close(); }

// However the dialog closes without an accepted code (Cancel, the time-out,
// the close box), the link goes: the unit would otherwise stay connected
// with nothing read and nothing to go on with. Closed because the link has
// gone already, there is nothing left to close.
void TfmLockPassWord::FormClose(TObject*, TCloseAction&) {
    FClosed = true;
    tmCheck->SetEnabled(false);
    if (FAccepted) return;
    tmCmd->SetEnabled(false);
    if (fmMain->AnyLinkOpen()) fmMain->CloseLink();
}

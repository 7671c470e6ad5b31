#include "app/DialogShells.h"

#include "app/FMain.h"
#include "device/McsCommands.h"

#include <array>

TDialogShell::TDialogShell(TComponent* owner, const std::string& caption, int clientWidth, int clientHeight)
    : TForm(owner) {
    Apply({.Caption = caption, .ClientWidth = clientWidth, .ClientHeight = clientHeight, .BorderStyle = bsDialog,
           .Position = poScreenCenter});
    btnClose = Add<TButton>("btnClose", {clientWidth - 87, clientHeight - 37, 75, 25},
                            {.Caption = "Exit", .ModalResult = mrCancel});
}

TfmLockPassWord::TfmLockPassWord(TComponent* owner) : TDialogShell(owner, "UnLock Setting", 300, 160) {
    Add<TLabel>("lbPassword", {20, 24}, {.Caption = "UnLock Password"});
    edPassword = Add<TEdit>("edPassword", {20, 48, 120, 21}, {.MaxLength = 4, .Password = true});
    btnOK = Add<TButton>("btnOK", {20, 123, 75, 25}, {.Caption = "OK", .OnClick = Method(this, &TfmLockPassWord::btnOKClick)});
}

void TfmLockPassWord::btnOKClick(TObject*) {
    std::string text = edPassword->Text();
    std::array<std::uint8_t, 4> code{};
    for (size_t i = 0; i < code.size() && i < text.size(); ++i) code[i] = static_cast<std::uint8_t>(text[i]);
    fmMain->SendCommand(CM_MCS_PASS_SUBMIT(fmMain->GetUnitId(), 0, code), SendMode::Forced);
}

void TfmLockPassWord::SetResult(int result) {
    if (result == 1) {
        fmMain->SendCommand(CM_MCS_CMD(fmMain->GetUnitId(), CM_MCS_READ_PRESET_FLAGS), SendMode::Replaceable);
        Close();
    } else {
        MessageBox("Password Error!!", "Information", MB_OK);
    }
}

#include "app/DialogShells.h"

#include "app/FMain.h"

TDialogShell::TDialogShell(TComponent* owner, const std::string& caption, int clientWidth, int clientHeight)
    : TForm(owner) {
    Apply({.Caption = caption, .ClientWidth = clientWidth, .ClientHeight = clientHeight, .BorderStyle = bsDialog,
           .Position = poScreenCenter});
    btnClose = Add<TButton>("btnClose", {clientWidth - 87, clientHeight - 37, 75, 25},
                            {.Caption = "Exit", .ModalResult = mrCancel});
}

TfmPresetList::TfmPresetList(TComponent* owner, const std::string& caption) : TDialogShell(owner, caption, 360, 420) {
    lPresetSelect = Add<TLabel>("lPresetSelect", {16, 12}, {.Caption = caption});
}

TfmNetwork::TfmNetwork(TComponent* owner) : TDialogShell(owner, "Connect", 320, 160) {
    btnClose->Hide();
    lbScan = Add<TLabel>("lbScan", {20, 30, 280, 16}, {.Caption = "No Device found.", .AutoSize = false});
    btnDemo = Add<TButton>("btnDemo", {122, 110, 75, 25}, {.Caption = "Demo", .OnClick = Method(this, &TfmNetwork::btnDemoClick)});
}

void TfmNetwork::btnDemoClick(TObject*) {
    btnDemo->SetCaption(fmMain->GetLangText("SID_DEMO"));
    SetModalResult(mrCancel);
}

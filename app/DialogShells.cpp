/*
 * Builds a bare dialog whose Exit button ends a modal show through mrCancel, with no click
 * handler; a 600 by 420 shell puts it at 513, 383.
 */
#include "app/DialogShells.h"

#include "app/FMain.h"

TDialogShell::TDialogShell(TComponent* owner, const std::string& caption, int clientWidth, int clientHeight)
    : TForm(owner) {
    Apply({.Caption = caption, .ClientWidth = clientWidth, .ClientHeight = clientHeight, .BorderStyle = bsDialog,
           .Position = poScreenCenter});
    btnClose = Add<TButton>("btnClose", {clientWidth - 87, clientHeight - 37, 75, 25},
                            {.Caption = "Exit", .ModalResult = mrCancel});
}

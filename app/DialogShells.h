#pragma once
// Dialogs whose own content comes with their features; until then each is a
// window of its size with a way out, so the start-up order and every menu
// item are real.

#include "platform/ui/Forms.h"

#include <string>

class TDialogShell : public TForm {
public:
    TDialogShell(TComponent* owner, const std::string& caption, int clientWidth, int clientHeight);
    TButton* btnClose;
};

#define TIRO_DIALOG_SHELL(Name, Caption, W, H)                                          \
    class Name : public TDialogShell {                                                  \
    public:                                                                             \
        explicit Name(TComponent* owner) : TDialogShell(owner, Caption, W, H) {}       \
    };

TIRO_DIALOG_SHELL(TfmRs232Code, "RS232 Code Table", 600, 420)
TIRO_DIALOG_SHELL(TfmRs232CodeEnglish, "RS232 Code Table", 600, 420)

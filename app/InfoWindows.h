#pragma once
// The about box, the message list and the link trace window. The two lists
// are diagnostic windows: the program creates them, but no visible menu item
// opens them.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

#include <string>

class TfmAbout : public TForm {
public:
    explicit TfmAbout(TComponent* owner);
    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);

    TImage* imBase;
    TImage* Image1;
    TLabel* ProductName;
    TLabel* Version;
    TButton* btnOK;
};

class TfmMemo : public TForm {
public:
    explicit TfmMemo(TComponent* owner);
    void bnClearMemoClick(TObject* Sender);

    TMemo* Memo;
    TButton* bnClearMemo;
};

// The links write one line per frame here while the window is visible.
class TfmHidData : public TForm {
public:
    explicit TfmHidData(TComponent* owner);
    void bnClearClick(TObject* Sender);
    // Appends a trace line and selects it, so that the list follows the
    // traffic. Only on the user-interface thread.
    void AddTrace(const std::string& line);

    TListBox* hbHidData;
    TButton* bnClear;
};

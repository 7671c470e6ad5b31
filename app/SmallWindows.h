/*
 * Declares four small forms that share one pattern: FormShow is the handler for the window
 * appearing, and the button handlers take the sender so that they can be bound as click events.
 * The child controls are public pointers, reachable from outside the class.
 */
#pragma once
// The quit dialog, the message window, the progress window and the
// factory-default confirmation.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Vendor.h"

class TfmExit : public TForm {
public:
    explicit TfmExit(TComponent* owner);
    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnExitClick(TObject* Sender);

    TImage* imExit;
    TLabel* lbExit;
    TButton* btnOK;
    TButton* btnCancel;
};

class TfmInformation : public TForm {
public:
    explicit TfmInformation(TComponent* owner);
    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);

    TImage* imInformation;
    TGroupBox* gbInformation;
    TLabel* lbMessage;
    TButton* btnOK;
};

class TfmProcess : public TForm {
public:
    explicit TfmProcess(TComponent* owner);
    void FormShow(TObject* Sender);
    // Action comes by reference, so the handler can change what closing does to the window.
    void FormClose(TObject* Sender, TCloseAction& Action);

    TAdvProgressBar* ProgressBar;
    TStatusBar* StatusBar;
};

// Either answer has its own handler here.
class TfmFactory : public TForm {
public:
    explicit TfmFactory(TComponent* owner);
    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void bnCancelClick(TObject* Sender);

    TImage* imFactory;
    TGroupBox* gbFactory;
    TLabel* lbMessage;
    TButton* btnOK;
    TButton* bnCancel;
};

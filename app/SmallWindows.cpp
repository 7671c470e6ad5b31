#include "app/SmallWindows.h"

#include "app/FMain.h"
#include "platform/ui/MessageFit.h"

namespace {
const TFont kMessageFont{.Name = "Tahoma", .Height = -13, .Color = clWindowText, .Style = fsBold};
}

// ---- quit dialog

TfmExit::TfmExit(TComponent* owner) : TForm(owner) {
    // A question whenever it is up; the close box and File > Exit both show
    // it modally.
    Apply({.Caption = "Information", .ClientWidth = 265, .ClientHeight = 130, .BorderStyle = bsDialog,
           .BorderIcons = 0, .Position = poScreenCenter, .Role = frQuestion, .OnShow = Method(this, &TfmExit::FormShow)});
    imExit = Add<TImage>("imExit", {12, 12, 32, 32}, {.Picture = ":/art/info.png", .Stretch = true});
    lbExit = Add<TLabel>("lbExit", {20, 36, 225, 16},
                         {.Font = kMessageFont, .Caption = "Are you sure to quit ?", .Alignment = taCenter, .AutoSize = false,
                          .WordWrap = true});
    btnOK = Add<TButton>("btnOK", {44, 88, 75, 25}, {.Caption = "OK", .OnClick = Method(this, &TfmExit::btnOKClick)});
    btnCancel = Add<TButton>("btnCancel", {146, 88, 75, 25},
                             {.Caption = "Cancel", .OnClick = Method(this, &TfmExit::btnExitClick)});
}

void TfmExit::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_INFO_TITLE"));
    lbExit->SetCaption(fmMain->GetLangText("SID_EXIT_QUIT"));
    btnOK->SetCaption(fmMain->GetLangText("SID_EXIT_OK"));
    btnCancel->SetCaption(fmMain->GetLangText("SID_EXIT_CANCEL"));
    FitMessage(this, lbExit);
}

void TfmExit::btnOKClick(TObject*) {
    // A second press (a double click, a key held) finds the quit under way.
    if (fmMain->Quitting()) return;
    // What the close box would not cut now, OK does not cut either: the
    // question goes, as on Cancel, and the busy window comes forward,
    // saying why the program did not quit.
    if (fmMain->QuitRefused("SID_QUIT_REFUSED")) {
        btnExitClick(btnCancel);
        return;
    }
    // Off the screen before the wait: once OK is pressed there is nothing
    // left to answer here, and a Cancel after it could only leave an editor
    // whose link takes nothing more.
    if (Modal()) SetModalResult(mrOk);
    Hide();
    // The edits still on their way reach the unit ahead of the disconnect,
    // and the link closes only once that has gone out (or the user has
    // given up on a unit that takes nothing).
    fmMain->DisconnectBeforeQuit();
    fmMain->FExitConfirmed = 1;
    // Closing the main window ends the program.
    fmMain->Close();
}

void TfmExit::btnExitClick(TObject*) {
    if (fmMain->Quitting()) return;
    Close();
    fmMain->FExitConfirmed = 0;
}

// ---- message window

TfmInformation::TfmInformation(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Information", .ClientWidth = 265, .ClientHeight = 174, .BorderStyle = bsDialog,
           .BorderIcons = 0, .Position = poScreenCenter, .OnShow = Method(this, &TfmInformation::FormShow)});
    imInformation = Add<TImage>("imInformation", {100, 8, 64, 64}, {.Picture = ":/art/info.png"});
    gbInformation = Add<TGroupBox>("gbInformation", {12, 10, 241, 112}, {.Visible = false});
    lbMessage = Add<TLabel>("lbMessage", {57, 80, 150, 34},
                            {.Font = kMessageFont, .Caption = "You Must Connect First !!", .Alignment = taCenter,
                             .AutoSize = false, .WordWrap = true});
    btnOK = Add<TButton>("btnOK", {95, 134, 75, 25}, {.Caption = "OK", .OnClick = Method(this, &TfmInformation::btnOKClick)});
}

void TfmInformation::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_INFO_TITLE"));
    btnOK->SetCaption(fmMain->GetLangText("SID_EXIT_OK"));
    // The message was put in before the window came up.
    FitMessage(this, lbMessage);
}

void TfmInformation::btnOKClick(TObject*) { Close(); }

// ---- progress window

TfmProcess::TfmProcess(TComponent* owner) : TForm(owner) {
    // It asks nothing: what waits for a question may come over it.
    Apply({.Caption = "Process", .ClientWidth = 454, .ClientHeight = 95, .BorderStyle = bsSingle, .BorderIcons = 0,
           .Position = poScreenCenter, .FormStyle = fsStayOnTop, .Role = frProgress,
           .OnShow = Method(this, &TfmProcess::FormShow), .OnClose = Method(this, &TfmProcess::FormClose)});
    ProgressBar = Add<TAdvProgressBar>("ProgressBar", {16, 20, 422, 24}, {.Position = 0});
    StatusBar = Add<TStatusBar>("StatusBar", {0, 76, 454, 19}, {.SimpleText = "download now"});
    StatusBar->AlignBottom();
}

void TfmProcess::FormShow(TObject*) { SetCaption(fmMain->GetLangText("SID_PROCESS")); }

// It has no close control: the window system's close key (Alt+F4) ends
// nothing either while its operation runs. It goes when the operation
// ends, or when the link fails and takes the operation with it.
void TfmProcess::FormClose(TObject*, TCloseAction& Action) {
    if (fmMain->OperationRuns()) Action = caNone;
}

// ---- factory-default confirmation

TfmFactory::TfmFactory(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Information", .ClientWidth = 361, .ClientHeight = 174, .BorderStyle = bsDialog,
           .BorderIcons = 0, .Position = poScreenCenter, .OnShow = Method(this, &TfmFactory::FormShow)});
    imFactory = Add<TImage>("imFactory", {148, 8, 64, 64}, {.Picture = ":/art/factory.png"});
    gbFactory = Add<TGroupBox>("gbFactory", {12, 10, 337, 112}, {.Visible = false});
    lbMessage = Add<TLabel>("lbMessage", {30, 80, 301, 34},
                            {.Font = kMessageFont, .Caption = "Are you Sure to Return Factory Default?",
                             .Alignment = taCenter, .AutoSize = false, .WordWrap = true});
    btnOK = Add<TButton>("btnOK", {92, 134, 75, 25}, {.Caption = "OK", .OnClick = Method(this, &TfmFactory::btnOKClick)});
    bnCancel = Add<TButton>("bnCancel", {194, 134, 75, 25},
                            {.Caption = "Cancel", .OnClick = Method(this, &TfmFactory::bnCancelClick)});
}

void TfmFactory::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_INFO_TITLE"));
    lbMessage->SetCaption(fmMain->GetLangText("SID_FACTORY_DEFAULT"));
    btnOK->SetCaption(fmMain->GetLangText("SID_EXIT_OK"));
    bnCancel->SetCaption(fmMain->GetLangText("SID_EXIT_CANCEL"));
    FitMessage(this, lbMessage);
}

void TfmFactory::btnOKClick(TObject*) {
    fmMain->FactoryDefault();
    Close();
}

void TfmFactory::bnCancelClick(TObject*) { Close(); }

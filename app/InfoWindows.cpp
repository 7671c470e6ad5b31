/*
 * Builds three small windows: a box with the product's name and version, a message list and a
 * trace list. Each constructor sets the form's properties, adds its controls and binds the buttons
 * to methods of the same class. The two lists are emptied by their Clear buttons, and the trace
 * list is filled line by line through AddTrace.
 */
#include "app/InfoWindows.h"

#include "app/FMain.h"

namespace {
const TFont kAboutFont{.Name = "Tahoma", .Height = -16, .Color = clWhite, .Style = fsBold};
}

// ---- about box

TfmAbout::TfmAbout(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "About", .ClientWidth = 471, .ClientHeight = 274, .BorderStyle = bsSingle,
           .BorderIcons = biSystemMenu, .Position = poScreenCenter, .OnShow = Method(this, &TfmAbout::FormShow)});
    imBase = Add<TImage>("imBase", {0, 0, 471, 274}, {.Picture = ":/art/about_background.jpg", .Stretch = true});
    Image1 = Add<TImage>("Image1", {15, 24, 440, 80}, {.Picture = ":/art/about_product.png"});
    ProductName = Add<TLabel>("ProductName", {20, 150},
                              {.Font = kAboutFont, .Caption = std::string("Product Name : ") + product::kTitle});
    Version = Add<TLabel>("Version", {20, 180},
                          {.Font = kAboutFont, .Caption = std::string("Version : ") + product::kVersion});
    btnOK = Add<TButton>("btnOK", {380, 236, 75, 25}, {.Caption = "OK", .OnClick = Method(this, &TfmAbout::btnOKClick)});
}

// The texts are fixed; nothing to set when shown.
void TfmAbout::FormShow(TObject*) {}

void TfmAbout::btnOKClick(TObject*) {
    // The box can be open in two ways. Shown modally, it ends by setting a modal result, which
    // lets the waiting ShowModal call return; shown as an ordinary window, it has no such call to
    // end and is simply closed.
    if (Modal()) SetModalResult(mrOk);
    else Close();
}

// ---- message list

TfmMemo::TfmMemo(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Message List", .ClientWidth = 250, .ClientHeight = 453, .Position = poScreenCenter,
           .Role = frMonitor});
    Memo = Add<TMemo>("Memo", {0, 0, 250, 417}, {.Lines = {"Memo"}, .ScrollBars = true});
    bnClearMemo = Add<TButton>("bnClearMemo", {88, 423, 75, 25},
                               {.Caption = "Clear", .OnClick = Method(this, &TfmMemo::bnClearMemoClick)});
}

void TfmMemo::bnClearMemoClick(TObject*) { Memo->Clear(); }

// ---- trace window

TfmHidData::TfmHidData(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Hid Data", .ClientWidth = 1022, .ClientHeight = 541, .Position = poMainFormCenter,
           .Role = frMonitor});
    hbHidData = Add<TListBox>("hbHidData", {4, 4, 1014, 505});
    bnClear = Add<TButton>("bnClear", {943, 512, 75, 25},
                           {.Caption = "Clear", .OnClick = Method(this, &TfmHidData::bnClearClick)});
}

void TfmHidData::bnClearClick(TObject*) { hbHidData->Clear(); }

void TfmHidData::AddTrace(const std::string& line) {
    hbHidData->AddItem(line);
    // Items count from 0, so the newest line is at the count less one: after the third line, index
    // 2 is selected.
    hbHidData->SetItemIndex(hbHidData->ItemCount() - 1);
}

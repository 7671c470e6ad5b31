/*
 * Asks for confirmation before an equaliser's bands are reset. The caller sets the channel first
 * and then shows the dialog modally; OK looks up that channel's window through the function given
 * at construction and has it reset itself, while Cancel only closes. The dialog holds no equaliser
 * data of its own, just the channel number.
 */
#include "windows/eq/PeqReset.h"

#include "windows/common/DialogLook.h"
#include "windows/common/MainServices.h"
#include "windows/eq/PeqWindow.h"

// Null until the dialog is created, which must happen before an equaliser window's reset button is
// used.
TfmPeqRst* fmPeqRst = nullptr;

namespace {
// The label's own face is a Chinese system font; where it is missing the
// forms' face stands in for it.
const TFont kResetFont{.Name = "新細明體", .Height = -16, .Color = clBlack};
} // namespace

TfmPeqRst::TfmPeqRst(TComponent* owner, MainServices& main, WindowOf windowOf)
    : TForm(owner), fmMain(&main), FWindowOf(std::move(windowOf)) {
    Apply({.Caption = "Informaion", .ClientWidth = 272, .ClientHeight = 174, .BorderStyle = bsDialog,
           .BorderIcons = 0, .Position = poScreenCenter, .Color = dialoglook::kFormColour,
           .Font = TFont{.Name = "MS Sans Serif", .Height = -10}, .OnShow = Method(this, &TfmPeqRst::FormShow)});
    imBase = Add<TImage>("imBase", {0, 0, 273, 175}, {.Picture = ":/art/peq_reset_background.jpg", .Stretch = true});
    GroupBox1 = Add<TGroupBox>("GroupBox1", {20, 18, 237, 106}, {.Color = RGBColor(0xD8, 0xD8, 0xD8)});
    lbReset = GroupBox1->Add<TLabel>("lbReset", {12, 48, 215, 16},
                                     {.Font = kResetFont, .Caption = "Are you sure to RESET EQ ?",
                                      .Alignment = taCenter, .AutoSize = false});
    auto button = [this](const char* name, TPlace at, const char* caption, TNotifyEvent onClick) {
        TRzBmpButton::Props p = dialoglook::Button(caption, std::move(onClick));
        p.Font = kResetFont;
        p.TabStop = false;
        return Add<TRzBmpButton>(name, at, p);
    };
    btnOK = button("btnOK", {46, 130, 80, 30}, "OK", Method(this, &TfmPeqRst::btnOKClick));
    btnCancel = button("btnCancel", {146, 130, 80, 30}, "Cancel", Method(this, &TfmPeqRst::btnExitClick));
}

// The texts are looked up again on every show and replace the captions given in the constructor.
void TfmPeqRst::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_PEQRST"));
    lbReset->SetCaption(fmMain->GetLangText("SID_PEQRST_RESET"));
    btnOK->SetCaption(fmMain->GetLangText("SID_PEQRST_OK"));
    btnCancel->SetCaption(fmMain->GetLangText("SID_PEQRST_CANCEL"));
}

void TfmPeqRst::btnOKClick(TObject*) {
    // The reset runs with the question off the screen.
    Hide();
    // With no lookup function, or no window for the channel, nothing is reset and the dialog just
    // closes.
    if (TPeqWindow* w = FWindowOf ? FWindowOf(FResetChannel) : nullptr) w->ResetEq();
    Close();
}

// The channel stays set after a cancel; the next window to ask overwrites it.
void TfmPeqRst::btnExitClick(TObject*) { Close(); }

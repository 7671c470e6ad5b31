/*
 * Builds two matching rows, inputs above outputs, and turns a press of either Copy button into one
 * CopyChannel call on the main window. Both buttons share one handler, which adds the chosen list
 * positions to the first channel of that row's kind. Each show records whether the editor is
 * connected, and the handler passes that record to the link check before it copies.
 */
#include "app/CopyDialog.h"

#include "windows/common/DialogLook.h"
#include "app/Globals.h"
#include "device/ModelRecords.h"

namespace {
const TFont kGroupFont{.Name = "Tahoma", .Height = -12, .Color = clWindowText, .Style = fsBold};
const TFont kListFont{.Name = "Tahoma", .Height = -12, .Color = clWindowText};
TRzBmpButton::Props buttonProps(int tag, const char* caption, TNotifyEvent onClick) {
    TRzBmpButton::Props p = dialoglook::Button(caption, std::move(onClick));
    p.Tag = tag;
    return p;
}

// Position k - 1 holds channel k, so the click handler can use ItemIndex directly as a zero-based
// channel offset.
std::vector<std::string> channelNames(const char* kind) {
    std::vector<std::string> names;
    for (int k = 1; k <= 8; ++k) names.push_back(kind + std::to_string(k));
    return names;
}
} // namespace

TfmCopy::TfmCopy(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Channel Copy", .ClientWidth = 330, .ClientHeight = 226, .BorderStyle = bsDialog,
           .Position = poScreenCenter, .OnShow = Method(this, &TfmCopy::FormShow)});
    // Fills the form's own pointers through the reference parameters. The tag picks the control
    // names here, but the click handler tells the rows apart by Sender.
    auto group = [&](const char* name, int top, const char* caption, const char* kind, TComboBox*& source,
                     TComboBox*& destination, TRzBmpButton*& button, const char* buttonName, int tag) {
        TGroupBox* box = Add<TGroupBox>(name, {16, top, 298, 72}, {.Font = kGroupFont, .Caption = caption});
        const std::string prefix = tag == 0 ? "cbIn" : "cbOut";
        source = box->Add<TComboBox>(prefix + "Source", {16, 30, 70, 24},
                                     {.Font = kListFont, .Items = channelNames(kind), .ItemIndex = 0});
        box->Add<TLabel>(std::string("lbArrow") + (tag == 0 ? "In" : "Out"), {96, 33}, {.Font = kGroupFont, .Caption = "=>"});
        // Starts on the second channel, so an untouched row copies 1 to 2 and not a channel onto
        // itself.
        destination = box->Add<TComboBox>(prefix + "Destination", {124, 30, 70, 24},
                                          {.Font = kListFont, .Items = channelNames(kind), .ItemIndex = 1});
        button = box->Add<TRzBmpButton>(buttonName, {210, 27, 76, 30},
                                        buttonProps(tag, "Copy", Method(this, &TfmCopy::bnInChCopyClick)));
    };
    group("gbIn", 12, " In ", "In", cbInSource, cbInDestination, bnInChCopy, "bnInChCopy", 0);
    group("gbOut", 96, " Out ", "Out", cbOutSource, cbOutDestination, bnOutChCopy, "bnOutChCopy", 1);
    // The lambda does not return its box, so these names must match the ones passed above.
    gbIn = Find<TGroupBox>("gbIn");
    gbOut = Find<TGroupBox>("gbOut");
    bnExit = Add<TRzBmpButton>("bnExit", {214, 182, 100, 30}, buttonProps(0, "Exit", Method(this, &TfmCopy::bnExitClick)));
}

void TfmCopy::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_COPY_TITLE"));
    bnInChCopy->SetCaption(fmMain->GetLangText("SID_COPY"));
    bnOutChCopy->SetCaption(fmMain->GetLangText("SID_COPY"));
    bnExit->SetCaption(fmMain->GetLangText("SID_EXIT"));
    // Taken anew at each show, as the link may have come or gone between openings.
    FOpenedConnected = fmMain->IsConnected();
}

void TfmCopy::bnInChCopyClick(TObject* Sender) {
    TComboBox *source = nullptr, *destination = nullptr;
    int first = 0;
    if (Sender == bnInChCopy) {
        source = cbInSource;
        destination = cbInDestination;
    } else if (Sender == bnOutChCopy) {
        source = cbOutSource;
        destination = cbOutDestination;
        first = channel::kFirstOutput;
    } else {
        return;
    }
    const int s = source->ItemIndex(), d = destination->ItemIndex();
    // With nothing selected the index is -1: the press is dropped silently, before the link check
    // can show a message.
    if (s < 0 || s > 7 || d < 0 || d > 7) return;
    if (fmMain->RefusedOnceLinkEnded(FOpenedConnected)) return;
    // Out3 to Out5 gives s = 2 and d = 4: with outputs starting at 18, channel 20 is copied onto
    // 22.
    fmMain->CopyChannel(first + s, first + d, true);
}

void TfmCopy::bnExitClick(TObject*) { Close(); }

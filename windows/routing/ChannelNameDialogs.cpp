/*
 * Turns a channel's stored name bytes into field text and typed text back into eight padded bytes,
 * for two dialogs that share these helpers. The list dialog refills its rows whenever it is shown,
 * remembers the text each field took, and on its Set button writes the rows whose text and bytes
 * have both changed. The rename dialog handles one channel, which SetChannel and SetNameText must
 * supply before it is shown, since its FormShow selects the field's text but doesn't load it. Both
 * hand the finished bytes to SetChannelName of the main services.
 */
#include "windows/routing/ChannelNameDialogs.h"

#include "windows/common/DialogLook.h"
#include "windows/common/MainServices.h"
#include "device/AnsiText.h"
#include "device/ModelRecords.h"
#include "windows/common/ModelWindow.h"

#include <algorithm>

namespace {

const TFont kRowFont{.Name = "Tahoma", .Height = -12, .Color = dialoglook::kValueText, .Style = fsBold};

// Rows of either group, top to bottom.
constexpr std::array<int, 16> kEditTops{14, 37, 60, 84, 107, 131, 154, 178, 201, 225, 248, 272, 295, 319, 342, 366};
// Rows I..P are the Dante channels.
constexpr int kFirstDanteRow = 8;

// One column of the list. Row k of a group belongs to channel firstChannel + k, and its control
// names end in the letter for k.
struct Group {
    const char* box;
    TPlace place;
    const char* labelName;
    const char* editName;
    int labelLeft, editLeft;
    int firstChannel;
    const char* analogCaption;  // "In1".., "Out1"..
    const char* danteCaption;   // "DIn1".., "DOut1"..
    const char* analogText;     // initial field texts "Input1".., "Output1"..
};
// Inputs take channels 0 to 15 and outputs 18 to 33. Channels 16 and 17 between them are the AUX
// and EFF buses, which have no row here.
constexpr std::array<Group, 2> kGroups{{
    {"gbInChNameList", {27, 19, 149, 398}, "lbChNameListIn", "edMatrixChNameIn", 3, 56, 0, "In", "DIn", "Input"},
    {"gbOutChNameList", {190, 19, 163, 398}, "lbChNameListOut", "edMatrixChNameOut", 10, 68, 18, "Out", "DOut", "Output"},
}};

// Form heights 500 and 310 with the 27 pixels of frame the design implies.
struct DanteLayout {
    int clientHeight, groupHeight, buttonTop;
};
constexpr DanteLayout kWithDante{473, 398, 426};
// Each height and the button top are 190 pixels less than with Dante, so the buttons keep their
// distance from the boxes and from the lower edge.
constexpr DanteLayout kWithoutDante{283, 208, 236};

std::span<const std::uint8_t> storedName(MainServices& main, int channel) {
    // With no model the name is an empty view, so fields show blank and comparisons run against an
    // empty string.
    if (!main.FUnitControl) return {};
    return main.GetChannelName(channel);
}

// The stored name as the fields show it: the bytes up to the first NUL.
std::string storedText(MainServices& main, int channel) { return ansi::ToUtf8(storedName(main, channel)); }

// The same cut at the first NUL as the shown text, but in raw bytes, so typed text can be compared
// with the store without a detour through UTF-8. Where there is no NUL, all the bytes count.
std::string storedBytes(MainServices& main, int channel) {
    const auto name = storedName(main, channel);
    const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
    return std::string(name.begin(), end);
}

// Eight name bytes, cut and NUL-padded.
std::array<std::uint8_t, kChannelNameSize> nameBytes(const std::string& ansi) {
    // Zeroed first, so whatever the copy doesn't reach is the padding: "Vocals" gets two NULs. A
    // name of eight bytes or more fills the array and leaves no NUL at the end, so readers must go
    // by the size.
    std::array<std::uint8_t, kChannelNameSize> name{};
    std::copy_n(ansi.begin(), std::min(ansi.size(), name.size()), name.begin());
    return name;
}

} // namespace

// ---- the list

TfmChNameList::TfmChNameList(TComponent* owner, MainServices& main) : TForm(owner), fmMain(&main) {
    Apply({.Caption = "Channel Name List", .ClientWidth = 374, .ClientHeight = 473, .BorderStyle = bsDialog,
           .Position = poScreenCenter, .Color = dialoglook::kFormColour,
           .OnShow = Method(this, &TfmChNameList::FormShow)});
    imChNameList = Add<TImage>("imChNameList", {0, 0, 374, 473}, {.Picture = ":/art/channel_names_background.jpg"});
    // Runs on across both groups: inputs fill FRows 0 to 15, outputs 16 to 31. The row index is
    // therefore not the channel, as row 16 holds channel 18.
    int row = 0;
    for (const Group& g : kGroups) {
        auto* box = Add<TGroupBox>(g.box, g.place, {.Color = dialoglook::kPanelColour, .Font = dialoglook::kLabelFont});
        for (int k = 0; k < 16; ++k, ++row) {
            const bool dante = k >= kFirstDanteRow;
            // Dante rows count from 1 again: k = 8 gives "DIn1" and "Dante1", k = 15 gives "DIn8"
            // and "Dante8".
            const int n = (dante ? k - kFirstDanteRow : k) + 1;
            const std::string caption = (dante ? g.danteCaption : g.analogCaption) + std::to_string(n);
            const std::string text = (dante ? std::string("Dante") : std::string(g.analogText)) + std::to_string(n);
            Row& r = FRows[row];
            r.channel = g.firstChannel + k;
            r.label = box->Add<TLabel>(g.labelName + Letter(k), {g.labelLeft, kEditTops[k] + 1, 51, 20},
                                       {.Font = kRowFont, .Caption = caption, .Alignment = taCenter, .AutoSize = false});
            r.edit = box->Add<TEdit>(g.editName + Letter(k), {g.editLeft, kEditTops[k], 81, 22},
                                     {.Tag = r.channel, .Color = dialoglook::kEditFace, .Font = dialoglook::kEditFont,
                                      .Text = text, .Alignment = taCenter, .MaxLength = kChannelNameSize,
                                      .CharFilter = ansi::IsNameCharacter});
        }
    }
    // The loop made the boxes under the names in kGroups, so these strings must match that table.
    gbInChNameList = Find<TGroupBox>("gbInChNameList");
    gbOutChNameList = Find<TGroupBox>("gbOutChNameList");
    btnOK = Add<TRzBmpButton>("btnOK", {73, 426, 90, 30},
                              dialoglook::Button("Set", Method(this, &TfmChNameList::btnOKClick)));
    btnCancel = Add<TRzBmpButton>("btnCancel", {210, 426, 90, 30},
                                  dialoglook::Button("Exit", Method(this, &TfmChNameList::btnCancelClick)));
    // The EFF bus's name is filled in, never read back: no row offers it.
    edMatrixChNameEff = Add<TEdit>("edMatrixChNameEff", {56, 1400, 81, 22}, {.Visible = false, .MaxLength = kChannelNameSize});
    Add<TLabel>("lbChNameListEff", {400, 1400}, {.Visible = false, .Caption = "Eff"});
}

void TfmChNameList::FormShow(TObject*) {
    for (Row& r : FRows) {
        r.edit->SetText(storedText(*fmMain, r.channel));
        // Read back from the field rather than kept from the store, because the edit may alter
        // what it is given. Comparing with the store's text could then make an untouched field
        // look changed.
        r.shown = r.edit->Text();
    }
    edMatrixChNameEff->SetText(storedText(*fmMain, channel::kEff));
    SetCaption(fmMain->GetLangText("SID_CH_NAME_LIST"));
    btnOK->SetCaption(fmMain->GetLangText("SID_SET"));
    btnCancel->SetCaption(fmMain->GetLangText("SID_EXIT"));
}

void TfmChNameList::btnOKClick(TObject*) {
    for (Row& r : FRows) {
        // A name the edit cannot show as it is (control bytes, bytes the code
        // page leaves undefined) must not come back as a write unless the
        // user changed the field.
        if (r.edit->Text() == r.shown) continue;
        const std::string typed = fmMain->WideToAnsi(r.edit->Text());
        // A changed field can still come out as the bytes already stored, and then there is
        // nothing to write.
        if (typed == storedBytes(*fmMain, r.channel)) continue;
        const auto name = nameBytes(typed);
        // The field takes the name as it will be stored, after the cut to eight bytes, and that
        // becomes its new untouched text.
        r.edit->SetText(ansi::ToUtf8(name));
        r.shown = r.edit->Text();
        fmMain->SetChannelName(r.channel, name.data());
    }
    Close();
}

// Nothing is written, and what was typed is lost at the next FormShow, which refills the fields.
void TfmChNameList::btnCancelClick(TObject*) { Close(); }

void TfmChNameList::ApplyDanteLayout() {
    const bool dante = fmMain->GetDantePresent() != 0;
    const DanteLayout& l = dante ? kWithDante : kWithoutDante;
    SetClientSize(ClientWidth(), l.clientHeight);
    imChNameList->SetHeight(l.clientHeight);
    gbInChNameList->SetHeight(l.groupHeight);
    gbOutChNameList->SetHeight(l.groupHeight);
    btnOK->SetTop(l.buttonTop);
    btnCancel->SetTop(l.buttonTop);
    for (Row& r : FRows) {
        // Channels 8 to 15 are the Dante inputs and 26 to 33 the Dante outputs; analog rows stay
        // as they are.
        const bool danteRow = (r.channel >= 8 && r.channel < 16) || r.channel >= 26;
        if (!danteRow) continue;
        // Shrinking the boxes isn't enough: the first Dante row starts at 201 in a box 208 high,
        // so its top would still show. Hidden rows are still visited by btnOKClick, which skips
        // them as untouched.
        r.label->SetVisible(dante);
        r.edit->SetVisible(dante);
    }
}

// ---- the rename dialog

TfmChannelName::TfmChannelName(TComponent* owner, MainServices& main) : TForm(owner), fmMain(&main) {
    Apply({.Caption = "Channel Name", .ClientWidth = 240, .ClientHeight = 148, .BorderStyle = bsDialog,
           .Position = poScreenCenter, .Color = dialoglook::kFormColour,
           .OnShow = Method(this, &TfmChannelName::FormShow), .OnActivate = Method(this, &TfmChannelName::FormActivate)});
    imBase = Add<TImage>("imBase", {0, 0, 240, 148}, {.Picture = ":/art/channel_name_background.jpg"});
    lbChannelName = Add<TLabel>("lbChannelName", {48, 24, 137, 27},
                                {.Font = dialoglook::kCaptionFont, .Caption = "Channel Name", .Alignment = taCenter,
                                 .AutoSize = false});
    lbChannel = Add<TLabel>("lbChannel", {25, 62, 50, 16},
                            {.Font = kRowFont, .Caption = "In1:", .Alignment = taCenter, .AutoSize = false});
    edName = Add<TEdit>("edName", {82, 57, 98, 27},
                        {.Color = dialoglook::kEditFace, .Font = dialoglook::kEditFont, .MaxLength = kChannelNameSize,
                         .CharFilter = ansi::IsNameCharacter, .OnKeyDown = Method(this, &TfmChannelName::edNameKeyDown)});
    btnOK = Add<TRzBmpButton>("btnOK", {40, 98, 70, 30}, dialoglook::Button("OK", Method(this, &TfmChannelName::btnOKClick)));
    bnCancel = Add<TRzBmpButton>("bnCancel", {131, 98, 70, 30},
                                 dialoglook::Button("Cancel", Method(this, &TfmChannelName::bnCancelClick)));
}

void TfmChannelName::SetChannel(int channel) {
    FChannel = channel;
    struct Kind {
        int first, last;
        const char* prefix;
    };
    // Both ends of a range belong to it: channel 27 gives 27 - 26 + 1 = 2 and the caption
    // "DOut2:". A channel in none of the ranges, such as 16, leaves the caption as it was.
    static constexpr Kind kKinds[]{{0, 7, "In"}, {8, 15, "DIn"}, {18, 25, "Out"}, {26, 33, "DOut"}};
    for (const Kind& k : kKinds)
        if (channel >= k.first && channel <= k.last)
            lbChannel->SetCaption(k.prefix + std::to_string(channel - k.first + 1) + ":");
}

void TfmChannelName::SetNameText(const std::string& ansi) {
    std::string text = ansi;
    // A longer text loses the blanks and carriage returns before its ninth
    // byte's cut; one of eight bytes or fewer is kept as it stands.
    if (text.size() > kChannelNameSize) {
        // Starts at the ninth byte, which exists because the text is longer than eight, and steps
        // back over blanks. "Drum" with six blanks ends at 4 and becomes "Drum". With four blanks
        // and an X, the ninth byte is the X, so the cut falls at eight and the blanks stay. A text
        // that is blank up to there becomes empty.
        std::size_t end = kChannelNameSize + 1;
        while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\r')) --end;
        text.resize(std::min(end, kChannelNameSize));
    }
    edName->SetText(ansi::ToUtf8({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

void TfmChannelName::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_CH_NAME"));
    lbChannelName->SetCaption(fmMain->GetLangText("SID_CH_NAME"));
    btnOK->SetCaption(fmMain->GetLangText("SID_EXIT_OK"));
    bnCancel->SetCaption(fmMain->GetLangText("SID_EXIT_CANCEL"));
    // Keys can come before the window system activates the dialog (typed
    // as it opens, or on a busy desktop): the name is selected before the
    // dialog is on screen, so that they replace it too.
    edName->SetEnabled(true);
    edName->SetFocus();
    edName->SelectAll();
    // Taken from the field after SetNameText has filled it, so FormActivate can tell whether a key
    // has come in since.
    FShownName = edName->Text();
}

void TfmChannelName::FormActivate(TObject*) {
    edName->SetEnabled(true);
    edName->SetFocus();
    // Selecting again what was typed before the activation would let the
    // next key wipe it out.
    if (edName->Text() == FShownName) edName->SelectAll();
}

void TfmChannelName::edNameKeyDown(TObject*, uint16_t& Key, TShiftState) {
    // Goes through the button, so Enter stores the name by the same path as a click on OK.
    if (Key == VK_RETURN) btnOK->Click();
}

void TfmChannelName::btnOKClick(TObject*) {
    // Copied into a local before the dialog closes. Unlike the list, this stores the name even if
    // it wasn't changed.
    const auto name = nameBytes(fmMain->WideToAnsi(edName->Text()));
    edName->SetText(ansi::ToUtf8(name));
    Close();
    // Runs after Close and still reads this form's fields, so closing must not free the form.
    fmMain->SetChannelName(FChannel, name.data());
}

// The typed text stays in the field until the next SetNameText replaces it.
void TfmChannelName::bnCancelClick(TObject*) { Close(); }

/*
 * Builds two like panels of channel toggles, a gain slider and a mute, and keeps one record per
 * panel in step with them. Both panels share the same handlers; the Tag of the sending control
 * tells a handler which record to edit and which group to send. Data also flows the other way:
 * SetGroup stores a record, and FormShow later copies both records to the controls with FBusy
 * raised.
 */
#include "app/SubControl.h"

#include "windows/common/DialogLook.h"
#include "app/Globals.h"

#include <cstdio>

using namespace dialoglook;

namespace {

// These numbers are both the Tag of the controls and the group passed to SetSubControl, and
// Group() in the header tests for the same 0.
constexpr int kInGroup = 0;
constexpr int kOutGroup = 1;
// The mute toggle's group, apart from the select buttons' 1..16.
constexpr int kMuteGroupIndex = 100;

constexpr int kButtonW = 64, kButtonH = 28, kButtonStepY = 34;
constexpr int kSelectTop = 58;
constexpr int kPanelTop = 16, kPanelH = 336;

// The volume as the value display shows it: a blank, three places, "%".
std::string volumeText(int volume) {
    // The number is padded on the left, so 5 gives three blanks and "5%", and 100 gives " 100%".
    // Sixteen bytes hold any int.
    char text[16];
    std::snprintf(text, sizeof text, " %3d%%", volume);
    return text;
}

} // namespace

TfmSubCtrl::TfmSubCtrl(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Sub Control Setting", .ClientWidth = 712, .ClientHeight = kPanelTop + kPanelH + 16,
           .BorderStyle = bsDialog, .Position = poScreenCenter, .Color = kFormColour,
           .OnCreate = Method(this, &TfmSubCtrl::FormCreate), .OnShow = Method(this, &TfmSubCtrl::FormShow)});

    // One panel per group; each holds its select buttons, so that a button's
    // GroupIndex is its own toggle within the group.
    struct Side {
        // A reference to the member pointer, so assigning through a const Side still sets
        // plInSubCtrl or plOutSubCtrl.
        TPanel*& panel;
        const char* kind;     // "In" or "Out"
        const char* caption;  // of the group label
        const char* channel;  // caption prefix of the select buttons
        int tag, columns, buttons, left;
    };
    const Side sides[] = {{plInSubCtrl, "In", "Input", "In", kInGroup, 2, 8, 16},
                          {plOutSubCtrl, "Out", "Output", "Out", kOutGroup, 4, 16, 294}};
    for (const Side& s : sides) {
        // The last column has no gap after it, hence the minus 6. Two columns give 134 and a panel
        // 262 wide, ending at 278, 16 before the output panel at 294. Four columns give 274 and
        // 402, ending at 696, 16 inside the client width of 712. A change of button width or
        // columns must keep these sums in line.
        const int selectW = s.columns * (kButtonW + 6) - 6;
        const int width = 12 + selectW + 24 + 80 + 12;
        s.panel = Add<TPanel>(std::string("pl") + s.kind + "SubCtrl", {s.left, kPanelTop, width, kPanelH},
                              {.Color = kPanelColour, .BevelOuter = bvNone});
        TPanel* p = s.panel;
        const std::string base = std::string(s.kind) + "SubCtrl";
        TLabel* group = p->Add<TLabel>("lb" + base, {12, 10, selectW, 22},
                                       {.Font = kCaptionFont, .Caption = s.caption, .AutoSize = false});
        TLabel* select = p->Add<TLabel>("lb" + base + "Sel", {12, 36, selectW, 18},
                                        {.Font = kLabelFont, .Caption = "Select", .AutoSize = false});
        for (int k = 0; k < s.buttons; ++k) {
            // Buttons fill row by row: k = 5 in four columns is column 1, row 1, so x = 82 and y =
            // 92.
            const int x = 12 + (k % s.columns) * (kButtonW + 6);
            const int y = kSelectTop + (k / s.columns) * kButtonStepY;
            auto* b = p->Add<TRzBmpButton>(
                "rzb" + base + "Sel" + Letter(k), {x, y, kButtonW, kButtonH},
                Toggle(s.channel + std::to_string(k + 1), s.tag, k + 1, Method(this, &TfmSubCtrl::rzbInSubCtrlSelAClick)));
            // The arrays hold 8 and 16 pointers and the index is not checked, so the button counts
            // in the table above must match them.
            if (s.tag == kInGroup) rzbInSubCtrlSel[static_cast<size_t>(k)] = b;
            else rzbOutSubCtrlSel[static_cast<size_t>(k)] = b;
        }
        const int volLeft = 12 + selectW + 24;
        TLabel* gain = p->Add<TLabel>("lb" + base + "Vol", {volLeft, 36, 80, 18},
                                      {.Font = kLabelFont, .Caption = "Gain", .Alignment = taCenter, .AutoSize = false});
        auto* track = p->Add<TTrackBar>("is" + base + "Vol", {volLeft + 20, kSelectTop, 40, 190},
                                        {.Tag = s.tag, .Min = 0, .Max = 100, .Position = 100, .PageSize = 10,
                                         .Orientation = trVertical,
                                         .OnChange = Method(this, &TfmSubCtrl::isInSubCtrlVolChange)});
        auto* display = p->Add<TEdit>("cvd" + base + "Vol", {volLeft, kSelectTop + 200, 80, 24},
                                      {.Color = kEditFace, .Font = kEditFont, .TabStop = false, .Text = "100%",
                                       .Alignment = taCenter, .ReadOnly = true});
        auto* mute = p->Add<TRzBmpButton>("rzb" + base + "Mute", {volLeft, kSelectTop + 236, 80, kButtonH},
                                          Toggle("Mute", s.tag, kMuteGroupIndex,
                                                 Method(this, &TfmSubCtrl::rzbInSubCtrlMuteClick)));
        if (s.tag == kInGroup) {
            lbInSubCtrl = group, lbInSubCtrlSel = select, lbInSubCtrlVol = gain;
            isInSubCtrlVol = track, cvdInSubCtrlVol = display, rzbInSubCtrlMute = mute;
        } else {
            lbOutSubCtrl = group, lbOutSubCtrlSel = select, lbOutSubCtrlVol = gain;
            isOutSubCtrlVol = track, cvdOutSubCtrlVol = display, rzbOutSubCtrlMute = mute;
        }
    }
}

// Full volume matches the slider position and the "100%" text the constructor sets.
void TfmSubCtrl::FormCreate(TObject*) {
    FInSubCtrl = {.Volume = 100, .Mute = 0, .ChannelMask = 0};
    FOutSubCtrl = {.Volume = 100, .Mute = 0, .ChannelMask = 0};
}

// Sends nothing, so a record can be loaded here without going back out to the unit.
void TfmSubCtrl::SetGroup(int group, const SubCtrlParams& params) {
    if (group == kInGroup) FInSubCtrl = params;
    else FOutSubCtrl = params;
}

void TfmSubCtrl::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_SUB_CTRL_TITLE"));
    lbInSubCtrl->SetCaption(fmMain->GetLangText("SID_IN"));
    lbOutSubCtrl->SetCaption(fmMain->GetLangText("SID_OUT"));
    for (TLabel* l : {lbInSubCtrlSel, lbOutSubCtrlSel}) l->SetCaption(fmMain->GetLangText("SID_CH_SELECT"));
    for (TLabel* l : {lbInSubCtrlVol, lbOutSubCtrlVol}) l->SetCaption(fmMain->GetLangText("SID_GAIN"));
    for (TRzBmpButton* b : {rzbInSubCtrlMute, rzbOutSubCtrlMute}) b->SetCaption(fmMain->GetLangText("SID_MUTE"));

    // While this is set, a slider change caused by the assignments below still updates the
    // percentage text but is neither stored nor sent.
    FBusy = 1;
    rzbInSubCtrlMute->SetDown(FInSubCtrl.Mute != 0);
    rzbOutSubCtrlMute->SetDown(FOutSubCtrl.Mute != 0);
    isInSubCtrlVol->SetPosition(FInSubCtrl.Volume);
    isOutSubCtrlVol->SetPosition(FOutSubCtrl.Volume);
    // Bit k belongs to the button of channel k + 1: a mask of 5 presses channels 1 and 3.
    for (size_t k = 0; k < rzbInSubCtrlSel.size(); ++k) rzbInSubCtrlSel[k]->SetDown((FInSubCtrl.ChannelMask >> k) & 1);
    for (size_t k = 0; k < rzbOutSubCtrlSel.size(); ++k)
        rzbOutSubCtrlSel[k]->SetDown((FOutSubCtrl.ChannelMask >> k) & 1);
    FBusy = 0;
}

// Returns a reference, so callers edit the stored record in place. A sender that is no control
// counts as the input group.
SubCtrlParams& TfmSubCtrl::GroupOf(TObject* sender) {
    auto* c = dynamic_cast<TControl*>(sender);
    return c && c->Tag() != kInGroup ? FOutSubCtrl : FInSubCtrl;
}

// Reads the stored record, so a handler must update it before calling this.
void TfmSubCtrl::Send(int group) {
    fmMain->FUnitControl->SetSubControl(group, group == kInGroup ? FInSubCtrl : FOutSubCtrl);
}

void TfmSubCtrl::isInSubCtrlVolChange(TObject* Sender) {
    auto* track = dynamic_cast<TTrackBar*>(Sender);
    if (!track) return;
    // The text is written before the FBusy test, so that it also follows the slider while FormShow
    // loads it.
    const int group = track->Tag() == kInGroup ? kInGroup : kOutGroup;
    (group == kInGroup ? cvdInSubCtrlVol : cvdOutSubCtrlVol)->SetText(volumeText(track->Position()));
    if (FBusy) return;
    // The slider's range of 0 to 100 fits the eight bits.
    GroupOf(Sender).Volume = static_cast<std::uint8_t>(track->Position());
    Send(group);
}

void TfmSubCtrl::rzbInSubCtrlMuteClick(TObject* Sender) {
    auto* button = dynamic_cast<TRzBmpButton*>(Sender);
    if (FBusy || !button) return;
    // The state is taken from the button, not flipped in the record, so the two agree after each
    // click.
    GroupOf(Sender).Mute = button->Down() ? 1 : 0;
    Send(button->Tag() == kInGroup ? kInGroup : kOutGroup);
}

void TfmSubCtrl::rzbInSubCtrlSelAClick(TObject* Sender) {
    auto* button = dynamic_cast<TRzBmpButton*>(Sender);
    // Keeps the shift below within bits 0 to 15.
    if (!button || button->GroupIndex() < 1 || button->GroupIndex() > 16) return;
    SubCtrlParams& params = GroupOf(Sender);
    const auto bit = static_cast<std::uint16_t>(1u << (button->GroupIndex() - 1));
    // With mask 5, pressing channel 2 (bit value 2) gives 7, and releasing it gives 5 again; the
    // other channels keep their bits.
    params.ChannelMask = static_cast<std::uint16_t>(button->Down() ? params.ChannelMask | bit : params.ChannelMask & ~bit);
    Send(button->Tag() == kInGroup ? kInGroup : kOutGroup);
}

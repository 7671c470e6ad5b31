#include "windows/dynamics/GainWindows.h"

#include "device/Lunitcontrol.h"
#include "device/McsCommands.h"
#include "windows/common/MainServices.h"
#include "values/NumberEntry.h"
#include "windows/common/NumberField.h"
#include "windows/common/StripLook.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace gainwindow {

// caption, client size, first channel, Tag and letter, name side, titles,
// links, meter zones, limit lamps, line/mic and gain entry, the strip that
// takes typing, outer box, background.
const GainWindowRow kInputs{"Inputs Gain", 820, 450, 0, 0, 'A', "In", "In %d", true, 70, 20, false, true, 6,
                            "rzgGain1_8", ":/art/gain_in_background.jpg"};
const GainWindowRow kOutputs{"Outputs", 624, 446, 18, 0, 'A', "Out", "Out %d", true, 61, 31, true, false, -1,
                             "", ":/art/gain_out_background.jpg"};
const GainWindowRow kDanteInputs{"Dante Gain In", 624, 446, 8, 8, 'I', "In", "DIn%d", false, 61, 31, false, false, -1,
                                 "", ":/art/gain_out_background.jpg"};
const GainWindowRow kDanteOutputs{"Dante Gain Out", 624, 446, 26, 26, 'I', "Out", "DOut%d", false, 61, 31, true, false,
                                  -1, "", ":/art/gain_out_background.jpg"};

} // namespace gainwindow

namespace {

// Strip boxes share the width left and right; the input window's come out
// wider, for the mic controls.
constexpr int kStripGap = 2;
constexpr int kMargin = 8;
constexpr int kInnerMargin = 6;

// Line/mic bytes: 0 line level, 1..51 mic gain 0..50. The box lists the mic
// gains from "50" down to "0 ", so item i shows mic gain 50 - i.
constexpr int kMicItems = 51;
constexpr int kLowestMicItem = kMicItems - 1;  // "0 ", also shown at line level
constexpr int kPhantomGroup = 1;
constexpr int kLineGroup = 4;

std::vector<std::string> micGainItems() {
    std::vector<std::string> items;
    for (int gain = kLowestMicItem; gain >= 0; --gain) items.push_back(gain >= 10 ? std::to_string(gain) : std::to_string(gain) + " ");
    return items;
}

// A byte above 51 (from a file or the unit) shows the top mic gain rather
// than an item the box does not have; the model keeps the byte.
int micItemOf(int value) { return value == 0 ? kLowestMicItem : std::clamp(kMicItems - value, 0, kLowestMicItem); }
int lineMicValueOf(int item) { return kMicItems - item; }

std::string titleOf(const GainWindowRow& row, int k) {
    char text[16];
    std::snprintf(text, sizeof text, row.titleFormat.c_str(), k + 1);
    return text;
}

} // namespace

TGainWindow::TGainWindow(TComponent* owner, MainServices& main, const GainWindowRow& row)
    : TModelWindow(owner, main), FRow(row) {
    SetupForm(row.caption, row.clientWidth, row.clientHeight);
    SetColor(striplook::kFormColour);
    imBackground = Add<TImage>("imBackground", {0, 0, row.clientWidth, row.clientHeight},
                               {.Picture = row.background, .Stretch = true});

    TWinControl* holder = this;
    int pad = kMargin;
    if (!row.outerBox.empty()) {
        holder = Add<TRzGroupBox>(row.outerBox,
                                  {kMargin, kMargin, row.clientWidth - 2 * kMargin, row.clientHeight - 2 * kMargin});
        pad = kInnerMargin;
    }
    const int width = (holder->Width() - 2 * pad - 7 * kStripGap) / 8;
    const int height = holder->Height() - 2 * pad;

    const GainStripEvents events{.OnGainChange = Method(this, &TGainWindow::isGainChange),
                                 .OnPhaseClick = Method(this, &TGainWindow::rzbPhaseClick),
                                 .OnMuteClick = Method(this, &TGainWindow::rzbMuteClick)};
    for (int k = 0; k < 8; ++k) {
        const char letter = static_cast<char>(row.firstLetter + k);
        auto* box = holder->Add<TRzGroupBox>("rzgGain" + row.side + letter,
                                             {pad + k * (width + kStripGap), pad, width, height});
        FStrips[static_cast<size_t>(k)] =
            GainStrip(box, *fmMain, {.side = row.side, .letter = letter, .tag = row.firstTag + k, .title = titleOf(row, k),
                            .percent1 = row.percent1, .percent2 = row.percent2, .limitLamp = row.limitLamps,
                            .typedGain = k == row.typedGainStrip},
                      events);
        if (row.lineMic) {
            AddMicControls(k, box);
            BindGainEntry(k);
        }
    }
}

void TGainWindow::AddMicControls(int k, TRzGroupBox* box) {
    using namespace striplook;
    const std::string end(1, static_cast<char>(FRow.firstLetter + k));
    const int tag = FRow.firstTag + k;
    const int x = (box->Width() - GainStrip::kContentWidth) / 2 + 2;
    const int w = GainStrip::kContentWidth - 4;
    const int top = GainStrip::kContentBottom + 4;
    MicControls& mic = Mic(k);
    mic.fmMain = fmMain;
    mic.line = box->Add<TRzBmpButton>("rzbLineIn" + end, {x, top, w, 24},
                                      Toggle("Line", tag, kLineGroup, Method(this, &TGainWindow::rzbLineClick)));
    mic.micGain = box->Add<TRzComboBox>("rzcLineIn" + end, {x, top + 28, w - 20, 22},
                                        {.Enabled = false, .Color = kEditFace, .Font = kEditFont,
                                         .Items = micGainItems(), .ItemIndex = kLowestMicItem, .ReadOnly = true});
    mic.steps = box->Add<TUpDown>("udLineIn" + end, {x + w - 18, top + 28, 18, 22},
                                  {.Tag = tag, .Enabled = false, .Min = 0, .Max = 1,
                                   .OnChangingEx = Method(this, &TGainWindow::udLineChangingEx)});
    mic.phantom = box->Add<TRzBmpButton>("rzbPhantomIn" + end, {x, top + 56, w, 24},
                                         Toggle("+48V", tag, kPhantomGroup, Method(this, &TGainWindow::rzbPhantomClick)));
    mic.phantom->SetEnabled(false);
}

void TGainWindow::BindGainEntry(int k) {
    // The read-only strips are bound too: their commit finds their own text
    // unchanged and shows it again.
    numentry::BindNumberField(Strip(k).gainText, [this, k](const std::string& typed) {
        TAdvTrackBar* slider = Strip(k).slider;
        const auto position = numentry::InputGainPosition(typed);
        const bool unchanged = !position || *position == slider->Position();
        // The slider's change stores, sends and mirrors, as a drag does.
        if (!unchanged) slider->SetPosition(*position);
        return numentry::Commit{GainStrip::GainText(slider->Position()), unchanged};
    });
}

void MicControls::Show(int value, bool phantomOn) {
    const bool micLevel = value != 0;
    line->SetDown(micLevel);
    line->SetCaption(fmMain->GetLangText(micLevel ? "SID_POTENT_MIC" : "SID_POTENT_LINE"));
    micGain->SetItemIndex(micItemOf(value));
    for (TControl* c : {static_cast<TControl*>(micGain), static_cast<TControl*>(steps), static_cast<TControl*>(phantom)})
        c->SetEnabled(micLevel);
    phantom->SetDown(micLevel && phantomOn);
}

int TGainWindow::StripOf(TObject* sender) const {
    auto* c = dynamic_cast<TComponent*>(sender);
    if (!c) return -1;
    const int k = c->Tag() - FRow.firstTag;
    return k >= 0 && k < 8 ? k : -1;
}

template <class Fn>
void TGainWindow::ForEachMember(ChannelIndex ch, Fn&& fn) {
    const LinkMask members = fmMain->FUnitControl->GetLinkMembers(ch);
    for (int k = 0; k < 8; ++k)
        if (members & (1u << k)) fn(k);
}

void TGainWindow::LoadParams(LUnitControl* model) {
    if (!model) return;
    FBusy = 1;
    for (int k = 0; k < 8; ++k) {
        const ChannelIndex ch = ChannelOf(k);
        if (FRow.lineMic) Mic(k).Show(model->GetLineMic(ch), model->GetPhantom(ch));
        Strip(k).Load(*model, ch);
    }
    FBusy = 0;
    CountLoad();
}

void TGainWindow::SetLevel(int channel, float dB) {
    const int k = channel - FRow.firstChannel;
    if (k < 0 || k >= 8) return;
    FStrips[static_cast<size_t>(k)].SetLevel(dB);
}

void TGainWindow::SetLimit(int channel, float value) {
    const int k = channel - FRow.firstChannel;
    if (!FRow.limitLamps || k < 0 || k >= 8) return;
    FStrips[static_cast<size_t>(k)].SetLimit(value);
}

void TGainWindow::isGainChange(TObject* Sender) {
    if (FBusy) return;
    const int k = StripOf(Sender);
    if (k < 0) return;
    GainStrip& strip = Strip(k);
    const int position = strip.slider->Position();
    strip.ShowGainText();
    fmMain->FUnitControl->SetGain(ChannelOf(k), static_cast<GainCode>(position + GainStrip::kCodeOffset));
    MirrorLinkedGain(ChannelOf(k), position);
}

void TGainWindow::rzbPhaseClick(TObject* Sender) {
    const int k = StripOf(Sender);
    if (k < 0) return;
    const bool on = Strip(k).phase->Down();
    Strip(k).ShowPolarity(on);
    fmMain->FUnitControl->SetPolarity(ChannelOf(k), on ? 1 : 0);
    MirrorLinkedPhase(ChannelOf(k), on);
}

void TGainWindow::rzbMuteClick(TObject* Sender) {
    const int k = StripOf(Sender);
    if (k < 0) return;
    const bool on = Strip(k).mute->Down();
    fmMain->FUnitControl->SetMute(ChannelOf(k), on ? 1 : 0);
    MirrorLinkedMute(ChannelOf(k), on);
}

void TGainWindow::MirrorLinkedGain(ChannelIndex ch, int position) {
    if (!FRow.followsLinks) return;
    FBusy = 1;
    ForEachMember(ch, [&](int k) { Strip(k).FollowGain(position); });
    FBusy = 0;
}

void TGainWindow::MirrorLinkedPhase(ChannelIndex ch, bool on) {
    if (!FRow.followsLinks) return;
    ForEachMember(ch, [&](int k) { Strip(k).ShowPolarity(on); });
}

void TGainWindow::MirrorLinkedMute(ChannelIndex ch, bool on) {
    if (!FRow.followsLinks) return;
    ForEachMember(ch, [&](int k) { Strip(k).ShowMute(on); });
}

void TGainWindow::rzbLineClick(TObject* Sender) {
    const int k = StripOf(Sender);
    if (k < 0 || !FRow.lineMic) return;
    // Mic level always starts at mic gain "0 ", whatever it was before.
    const int value = Mic(k).line->Down() ? 1 : 0;
    FBusy = 1;
    Mic(k).Show(value, fmMain->FUnitControl->GetPhantom(ChannelOf(k)));
    FBusy = 0;
    fmMain->FUnitControl->SetLineMic(ChannelOf(k), static_cast<std::uint8_t>(value));
    MirrorLinkedLineMic(ChannelOf(k), value);
}

void TGainWindow::udLineChangingEx(TObject* Sender, bool&, int NewValue, int Direction) {
    const int k = StripOf(Sender);
    if (k < 0 || !FRow.lineMic) return;
    // The arrow clicked decides, not the up-down's own position: past either
    // end it reports the value it would have taken and no direction.
    const TUpDown* steps = Mic(k).steps;
    const bool up = NewValue > steps->Max() || (NewValue >= steps->Min() && Direction == updUp);
    const bool down = NewValue < steps->Min() || (NewValue <= steps->Max() && Direction == updDown);
    if (!up && !down) return;
    TRzComboBox* box = Mic(k).micGain;
    int item = box->ItemIndex();
    if (up && item > 0) --item;
    if (down && item < kLowestMicItem) ++item;
    box->SetItemIndex(item);
    // A step at either end is still sent.
    const int value = lineMicValueOf(item);
    fmMain->FUnitControl->SetLineMic(ChannelOf(k), static_cast<std::uint8_t>(value));
    MirrorLinkedLineMic(ChannelOf(k), value);
}

void TGainWindow::rzbPhantomClick(TObject* Sender) {
    const int k = StripOf(Sender);
    if (k < 0 || !FRow.lineMic) return;
    const bool on = Mic(k).phantom->Down();
    fmMain->FUnitControl->SetPhantom(ChannelOf(k), on ? 1 : 0);
    MirrorLinkedPhantom(ChannelOf(k), on);
}

// The model has stored the value for ch's whole group already; each member
// is told alone. Stored again through a member, it would reach the member's
// own group, which masks from a file or the unit may make wider than ch's:
// inputs the unit is not told of and no strip shows.
void TGainWindow::SendToMember(std::uint8_t code, ChannelIndex member, int value) {
    fmMain->SendCommand(CM_MCS_CMD(fmMain->GetUnitId(), code, member, static_cast<std::uint8_t>(value)),
                        SendMode::Replaceable);
}

void TGainWindow::MirrorLinkedLineMic(ChannelIndex ch, int value) {
    if (!FRow.lineMic) return;
    ForEachMember(ch, [&](int k) {
        if (ChannelOf(k) == ch) return;
        SendToMember(CM_MCS_LINE_MIC, ChannelOf(k), value);
        Mic(k).Show(value, fmMain->FUnitControl->GetPhantom(ChannelOf(k)));
    });
}

void TGainWindow::MirrorLinkedPhantom(ChannelIndex ch, bool on) {
    if (!FRow.lineMic) return;
    ForEachMember(ch, [&](int k) {
        SendToMember(CM_MCS_PHANTOM, ChannelOf(k), on ? 1 : 0);
        Mic(k).phantom->SetDown(on);
    });
}

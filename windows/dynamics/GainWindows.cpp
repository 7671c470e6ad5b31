#include "windows/dynamics/GainWindows.h"

#include "app/FMain.h"
#include "device/Lunitcontrol.h"
#include "windows/common/StripLook.h"

#include <cstdio>

namespace gainwindow {

// caption, client size, first channel, Tag and letter, name side, titles,
// links, meter zones, limit lamps, line/mic, outer box, background.
const GainWindowRow kInputs{"Inputs Gain", 820, 450, 0, 0, 'A', "In", "In %d", true, 70, 20, false, true,
                            "rzgGain1_8", ":/art/gain_in_background.jpg"};
const GainWindowRow kOutputs{"Outputs", 624, 446, 18, 0, 'A', "Out", "Out %d", true, 61, 31, true, false,
                             "", ":/art/gain_out_background.jpg"};
const GainWindowRow kDanteInputs{"Dante Gain In", 624, 446, 8, 8, 'I', "In", "DIn%d", false, 61, 31, false, false,
                                 "", ":/art/gain_out_background.jpg"};
const GainWindowRow kDanteOutputs{"Dante Gain Out", 624, 446, 26, 26, 'I', "Out", "DOut%d", false, 61, 31, true, false,
                                  "", ":/art/gain_out_background.jpg"};

} // namespace gainwindow

namespace {

// Strip boxes share the width left and right; the input window's come out
// wider, for the mic controls.
constexpr int kStripGap = 2;
constexpr int kMargin = 8;
constexpr int kInnerMargin = 6;

std::string titleOf(const GainWindowRow& row, int k) {
    char text[16];
    std::snprintf(text, sizeof text, row.titleFormat.c_str(), k + 1);
    return text;
}

} // namespace

TGainWindow::TGainWindow(TComponent* owner, const GainWindowRow& row) : TModelWindow(owner), FRow(row) {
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
            GainStrip(box, {.side = row.side, .letter = letter, .tag = row.firstTag + k, .title = titleOf(row, k),
                            .percent1 = row.percent1, .percent2 = row.percent2, .limitLamp = row.limitLamps},
                      events);
    }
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
    for (int k = 0; k < 8; ++k) FStrips[static_cast<size_t>(k)].Load(*model, ChannelOf(k));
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

/*
 * Builds one bus's strip of controls and moves values both ways between them and the device model,
 * for the channel given at construction. The Load methods copy the model's select mask, gain and
 * mute into the controls, and the click and change handlers write the user's edits straight back.
 * The handlers fetch the model pointer anew each time, so the controls can be used with no model
 * present. A gain load also runs the slider's change handler, and FLoadingGain keeps that run from
 * storing.
 */
#include "windows/routing/BusStrip.h"

#include "device/Lunitcontrol.h"
#include "values/Conversions.h"
#include "windows/common/MainServices.h"
#include "windows/common/LevelMeter.h"
#include "windows/common/ModelWindow.h"
#include "windows/common/StripLook.h"

namespace {

// Slider positions are tenths of a dB, so 120 is +12.0 dB. The model's code is the position plus
// 280: code 0 is position -280, 280 is 0 and 400 is 120. Minimum and offset must stay opposite
// numbers, because loading adds the first and storing adds the second.
constexpr int kGainMin = -280, kGainMax = 120, kGainOffset = 280;
constexpr std::array<int, 8> kSelectTops{33, 65, 97, 129, 161, 193, 225, 258};
const TFont kLabelFont{.Name = "Tahoma", .Height = -11, .Color = clWhite, .Style = fsBold};
const TFont kToggleFont{.Name = "Tahoma", .Height = -11, .Color = clWhite};
const TFont kGainFont{.Name = "Tahoma", .Height = -12, .Color = RGBColor(232, 236, 242)};

} // namespace

TRzBmpButton::Props BusToggle(const std::string& caption, int tag, int groupIndex, TNotifyEvent onClick) {
    TRzBmpButton::Props p = striplook::Toggle(caption, tag, groupIndex, std::move(onClick));
    p.Font = kToggleFont;
    p.PictureUp = ":/art/bus_toggle_up.png";
    p.PictureDown = ":/art/bus_toggle_down.png";
    p.PictureDisabled = ":/art/bus_toggle_disabled.png";
    return p;
}

BusStrip::BusStrip(TWinControl* form, MainServices& main, const Config& c) : fmMain(&main), FChannel(c.channel) {
    const std::string& S = c.part;
    rzgGain = form->Add<TRzGroupBox>("rzg" + S + "Gain", c.group);
    lbGain = rzgGain->Add<TLabel>("lbGain" + S, {34, 26}, {.Font = kLabelFont, .Caption = "Gain"});
    isGain = rzgGain->Add<TAdvTrackBar>("isGain" + S, {34, 48, 30, 197},
                                        {.Tag = c.channel, .Min = kGainMin, .Max = kGainMax, .Position = 0,
                                         .PageSize = 6, .Orientation = trVertical,
                                         .OnChange = [this](TObject* s) { isGainChange(s); }});
    imLevel = rzgGain->Add<TImage>("imLeve" + S, {85, 42, 30, 205}, {.Picture = ":/art/meter_scale.png"});
    pbLevel = rzgGain->Add<TVrLevelBar>("pbLevel" + S, {75, 47, 8, 195}, striplook::LevelMeter(61, 31));
    edGain = rzgGain->Add<TEdit>("edGain" + S, {31, 255, 42, 21},
                                 {.Tag = c.channel, .Color = striplook::kEditFace, .Font = kGainFont, .TabStop = false, .Text = "+0.0",
                                  .Alignment = taCenter, .ReadOnly = true});
    lbGaindB = rzgGain->Add<TLabel>("lbGaindB" + S, {77, 259}, {.Font = kLabelFont, .Caption = "dB"});
    rzbMute = rzgGain->Add<TRzBmpButton>("rzbMute" + S, {31, 286, 51, 23},
                                         BusToggle("Mute", c.channel, 3, [this](TObject* s) { rzbMuteClick(s); }));
    rzgInSelect = rzgGain->Add<TRzGroupBox>("rzg" + S + "InSelect", {146, 12, 153, 300});
    rzgInSelect->Add<TLabel>("lb" + S + "InSelect", {40, 10}, {.Font = kLabelFont, .Caption = "Input Select"});
    // The Tag is the input's bit number, which rzbMatrixClick uses for its shift.
    for (int k = 0; k < 8; ++k)
        rzbMatrix[k] = rzgInSelect->Add<TRzBmpButton>(
            "rzb" + Letter(k) + "Matrix" + S, {35, kSelectTops[k], 51, 23},
            BusToggle("In " + std::to_string(k + 1), k, k + 1, [this](TObject* s) { rzbMatrixClick(s); }));
}

void BusStrip::LoadSelects(const LUnitControl& model) {
    // Bit k stands for input k + 1: a mask of 5 presses In 1 and In 3 and releases the other six.
    const RouteMask mask = model.GetMatrix(static_cast<ChannelIndex>(FChannel));
    for (int k = 0; k < 8; ++k) rzbMatrix[k]->SetDown((mask >> k) & 1u);
}

void BusStrip::LoadGain(const LUnitControl& model) {
    // Showing a value must not change it: the slider's clamp would otherwise
    // store 400 over a larger code.
    FLoadingGain = true;
    isGain->SetPosition(model.GetGain(static_cast<ChannelIndex>(FChannel)) + isGain->Min());
    FLoadingGain = false;
    // The text is taken from the slider, not from the code, so the two agree after clamping: code
    // 450 gives 170, which the slider holds at 120.
    edGain->SetText(conv::FormatGain(isGain->Position(), 0));
}

void BusStrip::LoadMute(const LUnitControl& model) { rzbMute->SetDown(model.GetMute(static_cast<ChannelIndex>(FChannel))); }

void BusStrip::SetLevel(double dB) { pbLevel->SetPosition(meter::Position(dB)); }

void BusStrip::isGainChange(TObject*) {
    const int position = isGain->Position();
    edGain->SetText(conv::FormatGain(position, 0));
    // The text above is refreshed in a load too; the store is for user moves, where the slider's
    // range keeps the sum within 0 to 400.
    if (FLoadingGain) return;
    if (auto* model = fmMain->FUnitControl.get())
        model->SetGain(static_cast<ChannelIndex>(FChannel), static_cast<GainCode>(position + kGainOffset));
}

void BusStrip::rzbMuteClick(TObject*) {
    if (auto* model = fmMain->FUnitControl.get())
        model->SetMute(static_cast<ChannelIndex>(FChannel), rzbMute->Down() ? 1 : 0);
}

void BusStrip::rzbMatrixClick(TObject* Sender) {
    auto* button = dynamic_cast<TRzBmpButton*>(Sender);
    auto* model = fmMain->FUnitControl.get();
    if (!button || !model || button->Tag() < 0 || button->Tag() >= 8) return;
    const int input = button->Tag();
    if (OnSelect) OnSelect(input, button->Down());
    const auto channel = static_cast<ChannelIndex>(FChannel);
    // Read after OnSelect has run, so a change the callback makes to the mask is kept. With mask
    // 5, pressing In 2 gives bit 2 and stores 7; releasing it stores 5 again.
    RouteMask mask = model->GetMatrix(channel);
    const RouteMask bit = RouteMask{1} << input;
    mask = button->Down() ? (mask | bit) : (mask & ~bit);
    model->SetMatrix(channel, mask);
}

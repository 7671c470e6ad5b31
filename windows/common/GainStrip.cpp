/*
 * Builds one channel's strip of controls inside a group box and shows gain, polarity, mute and
 * meter values on them. Load fills the strip from the model, and the other setters change single
 * parts of it; user actions go straight to the handlers the window passed in, and nothing here
 * writes to the model. A default-constructed strip has null controls, so it must be replaced by a
 * built one before its methods are called.
 */
#include "windows/common/GainStrip.h"

#include "device/Lunitcontrol.h"
#include "values/Conversions.h"
#include "windows/common/MainServices.h"
#include "windows/common/LevelMeter.h"
#include "windows/common/StripLook.h"

namespace {

// The strip's toggles group by parent and GroupIndex; each is a group of one
// that a click may raise again.
constexpr int kPhaseGroup = 2;
constexpr int kMuteGroup = 3;

// Places inside a strip, for controls kContentWidth wide.
constexpr int kTitleTop = 10;
constexpr int kLimitTop = 30;
constexpr int kMeterTop = 50, kMeterHeight = 181;
constexpr int kSliderTop = 42, kSliderHeight = 197;
constexpr int kTextTop = 246;
constexpr int kPhaseTop = 274;
// The mute button is 24 high and so ends at 326, which is kContentBottom; moving or resizing it
// means changing that constant too.
constexpr int kMuteTop = 302;

} // namespace

std::string GainStrip::GainText(int position) { return conv::FormatGain(position, 0); }

GainStrip::GainStrip(TRzGroupBox* parent, MainServices& main, const GainStripRow& row, const GainStripEvents& events)
    : box(parent), fmMain(&main) {
    using namespace striplook;
    const std::string end(1, row.letter);
    const std::string& side = row.side;
    // Centres the content: a box 90 wide gives x = 8. A box narrower than kContentWidth would give
    // a negative x.
    const int x = (box->Width() - kContentWidth) / 2;

    title = box->Add<TLabel>("lbGain" + side + end, {x, kTitleTop, kContentWidth, 18},
                             {.Font = kTitleFont, .Caption = row.title, .Alignment = taCenter, .AutoSize = false});
    // Without a lamp the pointer stays null, which SetLimit checks for.
    if (row.limitLamp)
        limit = box->Add<TVrLevelBar>("pbLimit" + side + end, {x + 10, kLimitTop, 8, 15}, LimitLamp());
    // Starts 4 above the meter and is 8 taller, so it overhangs by 4 at each end.
    scale = box->Add<TImage>("imLevel" + side + end, {x, kMeterTop - 4, 32, kMeterHeight + 8},
                             {.Picture = ":/art/strip_meter_scale.png", .Transparent = true});
    level = box->Add<TVrLevelBar>("pbLevel" + side + end, {x + 10, kMeterTop, 8, kMeterHeight},
                                  LevelMeter(row.percent1, row.percent2));
    slider = box->Add<TAdvTrackBar>("isGain" + side + end, {x + 38, kSliderTop, 30, kSliderHeight},
                                 {.Tag = row.tag, .Min = kMinPosition, .Max = kMaxPosition, .Position = 0, .PageSize = 6,
                                  .Orientation = trVertical, .OnChange = events.OnGainChange});
    gainText = box->Add<TEdit>("edGain" + side + end, {x + 2, kTextTop, 48, 22},
                               {.Tag = row.tag, .Color = kEditFace, .Font = kEditFont, .TabStop = row.typedGain,
                                .Text = "+0.0", .Alignment = taCenter, .ReadOnly = !row.typedGain});
    unit = box->Add<TLabel>("lbGaindB" + side + end, {x + 53, kTextTop + 3}, {.Font = kLabelFont, .Caption = "dB"});
    phase = box->Add<TRzBmpButton>("rzbPhase" + side + end, {x + 2, kPhaseTop, kContentWidth - 4, 24},
                                   Toggle("Phase", row.tag, kPhaseGroup, events.OnPhaseClick));
    mute = box->Add<TRzBmpButton>("rzbMute" + side + end, {x + 2, kMuteTop, kContentWidth - 4, 24},
                                  Toggle("Mute", row.tag, kMuteGroup, events.OnMuteClick));
}

// Reads the position back from the slider, so the text agrees with any limit the slider applied.
void GainStrip::ShowGainText() { gainText->SetText(GainText(slider->Position())); }

void GainStrip::FollowGain(int position) {
    gainText->SetText(GainText(position));
    slider->SetPosition(position);
}

// The button keeps its built-in "Phase" caption until the first call here, which replaces it with
// the text for the state in the current language.
void GainStrip::ShowPolarity(bool inverted) {
    phase->SetDown(inverted);
    phase->SetCaption(fmMain->GetLangText(inverted ? "SID_PHASE_ON" : "SID_PHASE_OFF"));
}

void GainStrip::ShowMute(bool muted) { mute->SetDown(muted); }

void GainStrip::Load(const LUnitControl& model, ChannelIndex ch) {
    // The conversion to int comes before the subtraction, so that codes below 280 give negative
    // positions: 100 becomes -180, and 280 becomes 0. The text is written afterwards because it is
    // taken from the slider.
    slider->SetPosition(static_cast<int>(model.GetGain(ch)) - kCodeOffset);
    ShowGainText();
    ShowPolarity(model.GetPolarity(ch));
    ShowMute(model.GetMute(ch));
}

void GainStrip::SetLevel(float dB) { level->SetPosition(meter::Position(dB)); }

void GainStrip::SetLimit(float value) {
    if (limit) limit->SetPosition(meter::LampPosition(value));
}

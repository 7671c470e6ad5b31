/*
 * Runs the effect bus window: a shared strip for gain, mute and selects, an effect switch, and two
 * sets of four sliders that edit the echo and reverb records. One slider class serves both
 * records, told apart by a Kind table of layout, word order and functions to read, store and send.
 * LoadParams holds FBusy up while it fills the controls, and a slider that moves meanwhile
 * refreshes its text without storing or sending. A slider the user moves changes one word in a
 * fresh copy of the record, which is stored in the model and then sent whole.
 */
#include "windows/routing/EffWindow.h"

#include "windows/common/DialogLook.h"
#include "device/Lunitcontrol.h"
#include "device/McsCommands.h"
#include "windows/common/MainServices.h"

#include <string>

namespace {

using effect::ValueText;

const TFont kCaptionFont{.Name = "Tahoma", .Height = -11, .Color = clWhite, .Style = fsBold};
const TFont kValueFont{.Name = "Tahoma", .Height = -12, .Color = RGBColor(232, 236, 242)};
const TFont kDirectFont{.Name = "Tahoma", .Height = -16, .Color = clWhite};

// Rows stand in Tag order, left to right on screen, and the last number of a row is the record
// word it sets. The two orders differ: Gain is Tag 0 but word 3, PreDelay is Tag 3 but word 0.
// Reordering the rows is harmless to the record as long as each keeps its word number, but
// kEchoStart must follow.
const EffectSliders::Kind kEcho{
    .prefix = "Echo",
    .rows = {{{"Gain", "Echo", 100, ValueText::Plain, 3},
              {"Repeat", "Repeat", 100, ValueText::Plain, 2},
              {"Delay", "Delay", 400, ValueText::Milliseconds, 1},
              {"PreDelay", "PreDelay", 250, ValueText::Milliseconds, 0}}},
    .lefts = {13, 99, 185, 272},
    .top = 14,
    .height = 300,
    .sliderHeight = 235,
    .visible = true,
    .read = [](const LUnitControl& m) { return effect::WordsOf(m.GetEcho()); },
    .store = [](LUnitControl& m, const effect::Words& w) { m.SetEcho(effect::EchoOf(w)); },
    .send = [](MainServices& main, const effect::Words& w) {
        main.SendCommand(CM_MCS_ECHO(main.GetUnitId(), effect::EchoOf(w)), SendMode::Replaceable);
    },
};

// Nobody can move the reverb's sliders, but its record is loaded, kept and
// sent like the echo's.
const EffectSliders::Kind kReverb{
    .prefix = "Rvb",
    .rows = {{{"Gain", "Reverb", 100, ValueText::Plain, 3},
              {"Reflect", "Reflect", 100, ValueText::Plain, 1},
              {"Time", "Time", 199, ValueText::ReverbTime, 2},
              {"PreDelay", "PreDelay", 250, ValueText::Milliseconds, 0}}},
    .lefts = {13, 101, 189, 277},
    .top = 1202,
    .height = 175,
    .sliderHeight = 110,
    .visible = false,
    .read = [](const LUnitControl& m) { return effect::WordsOf(m.GetReverb()); },
    .store = [](LUnitControl& m, const effect::Words& w) { m.SetReverb(effect::ReverbOf(w)); },
    .send = [](MainServices& main, const effect::Words& w) {
        main.SendCommand(CM_MCS_RVB(main.GetUnitId(), effect::ReverbOf(w)), SendMode::Replaceable);
    },
};

// The form's slider positions before the first load.
constexpr std::array<int, 4> kEchoStart{20, 48, 250, 0};
// In Tag order, not word order: Gain 60, Reflect 80, Time 92, PreDelay 65.
constexpr std::array<int, 4> kReverbStart{60, 80, 92, 65};

} // namespace

// ---- the echo and reverb sliders

EffectSliders::EffectSliders(TWinControl* parent, MainServices& main, const Kind& kind, const int& busy)
    : fmMain(&main), FKind(kind), FBusy(busy) {
    // The std::string makes this a comparison of the text, not of two pointers. A kind with
    // another prefix gets the reverb's positions.
    const auto& start = kind.prefix == std::string("Echo") ? kEchoStart : kReverbStart;
    for (int tag = 0; tag < 4; ++tag) {
        const Row& r = kind.rows[tag];
        const std::string part = std::string(kind.prefix) + r.part;
        auto* box = parent->Add<TRzGroupBox>("rzg" + part, {kind.lefts[tag], kind.top, 70, kind.height},
                                             {.Visible = kind.visible});
        box->Add<TLabel>("lb" + part, {0, 4, 70, 16},
                         {.Font = kCaptionFont, .Caption = r.label, .Alignment = taCenter, .AutoSize = false});
        sliders[tag] = box->Add<TAdvTrackBar>("is" + part, {20, 24, 30, kind.sliderHeight},
                                              {.Tag = tag, .Min = 0, .Max = r.max, .Position = start[tag],
                                               .Orientation = trVertical,
                                               .OnChange = [this](TObject* s) { change(s); }});
        // Given its start text here, so that slider and field agree before any change has been
        // reported.
        values[tag] = box->Add<TEdit>("cvd" + part, {5, kind.sliderHeight + 31, 60, 24},
                                      {.Color = dialoglook::kEditFace, .Font = kValueFont, .TabStop = false,
                                       .Text = effect::FormatValue(r.text, start[tag]), .Alignment = taCenter,
                                       .ReadOnly = true});
    }
}

void EffectSliders::Load(const LUnitControl& model) {
    const effect::Words words = FKind.read(model);
    // Echo words {0, 250, 48, 20} put Gain at 20, Repeat at 48, Delay at 250 and PreDelay at 0.
    for (int tag = 0; tag < 4; ++tag) sliders[tag]->SetPosition(words[FKind.rows[tag].word]);
}

void EffectSliders::change(TObject* Sender) {
    auto* slider = dynamic_cast<TAdvTrackBar*>(Sender);
    auto* model = fmMain->FUnitControl.get();
    if (!slider || !model || slider->Tag() < 0 || slider->Tag() >= 4) return;
    const Row& r = FKind.rows[slider->Tag()];
    // The other three words come from the model, not from their sliders, so a stored value beyond
    // a slider's range survives when a neighbour is moved.
    effect::Words words = FKind.read(*model);
    words[r.word] = static_cast<std::uint16_t>(slider->Position());
    values[slider->Tag()]->SetText(effect::FormatValue(r.text, slider->Position()));
    // Comes after the text so that a load still updates the field. Without it, loading would send
    // the record back once for each slider that moved.
    if (FBusy) return;
    FKind.store(*model, words);
    FKind.send(*fmMain, words);
}

// ---- the window

TfmEff::TfmEff(TComponent* owner, MainServices& main) : TModelWindow(owner, main) {
    SetupForm("Echo & Reverb : Effect", 750, 480);
    imEffBackground = Add<TImage>("imEffBackground", {0, 0, 750, 480}, {.Picture = ":/art/eff_background.jpg"});
    FStrip = std::make_unique<BusStrip>(this, main, BusStrip::Config{channel::kEff, "Eff", {32, 59, 319, 327}});
    // The strip's own meter under a second name, not another control.
    pbLevelEff = FStrip->pbLevel;
    rzgRvbEcho = Add<TRzGroupBox>("rzgRvbEcho", {365, 59, 354, 327});
    // FBusy is passed by reference, so the sliders see its value at the moment of a change rather
    // than at construction.
    FEcho = std::make_unique<EffectSliders>(rzgRvbEcho, main, kEcho, FBusy);
    FReverb = std::make_unique<EffectSliders>(rzgRvbEcho, main, kReverb, FBusy);
    Label1 = Add<TLabel>("Label1", {469, 400, 119, 16},
                         {.Font = kDirectFont, .Caption = "Effect Direct", .Alignment = taCenter, .AutoSize = false});
    rzbOnOffEff = Add<TRzBmpButton>("rzbOnOffEff", {507, 434, 51, 23},
                                    BusToggle("Off", 0, 9, Method(this, &TfmEff::rzbOnOffEffClick)));
}

void TfmEff::LoadParams(LUnitControl* model) {
    if (!model) return;
    CountLoad();
    // Must be set before the sliders load and cleared after them. The strip doesn't look at it and
    // guards its gain with a flag of its own.
    FBusy = 1;
    FStrip->LoadSelects(*model);
    const bool on = model->GetEffectOn() != 0;
    rzbOnOffEff->SetDown(on);
    rzbOnOffEff->SetCaption(fmMain->GetLangText(on ? "SID_ON" : "SID_OFF"));
    FEcho->Load(*model);
    FReverb->Load(*model);
    FStrip->LoadGain(*model);
    FStrip->LoadMute(*model);
    FBusy = 0;
}

void TfmEff::SetLevel(float dB) { FStrip->SetLevel(dB); }

void TfmEff::rzbOnOffEffClick(TObject*) {
    const bool on = rzbOnOffEff->Down();
    rzbOnOffEff->SetCaption(fmMain->GetLangText(on ? "SID_ON" : "SID_OFF"));
    // The switch and the option are set in one call, so the current option is read and passed back
    // unchanged.
    if (auto* model = fmMain->FUnitControl.get()) model->SetEffectOn(on ? 1 : 0, model->GetEffectOption());
}

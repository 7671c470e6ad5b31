/*
 * Builds the AUX bus window and keeps two gate records, auto mix and camera, in step with the
 * model. A bus strip on the left handles the bus itself; two instances of one group class each
 * edit a whole record through member pointers chosen by their kind. A load runs from model to
 * controls with the window's busy flag set, so that control handlers do not write back what is
 * being read. A user's edit goes the other way: it changes the group's copy of the record, and the
 * complete copy is then stored in the model.
 */
#include "windows/routing/AuxWindow.h"

#include "device/Lunitcontrol.h"
#include "windows/common/LevelMeter.h"
#include "windows/common/MainServices.h"
#include "values/NumberEntry.h"
#include "windows/common/NumberField.h"
#include "windows/common/StripLook.h"

#include <cmath>
#include <cstdio>

namespace {

const TFont kCaptionFont{.Name = "Tahoma", .Height = -13, .Color = clWhite, .Style = fsBold};
const TFont kLabelFont{.Name = "Tahoma", .Height = -11, .Color = clWhite, .Style = fsBold};
const TFont kDisplayFont{.Name = "Tahoma", .Height = -12, .Color = RGBColor(120, 200, 230), .Style = fsBold};
const TFont kEditFont{.Name = "Tahoma", .Height = -12, .Color = clWindowText};

// Thresholds are half decibels; the record keeps them from -90 dB.
constexpr int kThresholdOffset = 180;

struct ParamRow {
    const char* part;   // "Attack": isMixAttack, udMixAttack, edMixAttack
    const char* label;  // "Attack"
    const char* unit;   // "ms"
    // Limits are holder positions, not displayed values: 0..4999 shows as 1..5000 ms, and -100..0
    // in half decibels shows as -50.0..0.0 dB.
    int min, max;
    int top;
};
// The row order must match the parameter indices kAttack, kRelease and kThreshold, because the
// constructor uses one index for the row, the record word and the control arrays.
constexpr std::array<ParamRow, 3> kParams{{
    {"Attack", "Attack", "ms", 0, 4999, 44},
    {"Release", "Release", "ms", 0, 4999, 78},
    {"Threshold", "Threshold", "dB", -100, 0, 112},
}};

// The selector 16 must agree with the test in SendMixGate, which picks the auto mix setter for 16
// and the camera setter for anything else.
const MixGateGroup::Kind kAutoMix{"Mix", "Auto Mix", 16, {322, 40, 284, 420}, true, {499, 99, 180, 0, 0},
                                  &LUnitControl::GetAutoMixGate, &LUnitControl::SetAutoMixGate};
// Outside the client area: loaded, wired and updated, never seen.
const MixGateGroup::Kind kCamera{"Camera", "Camera Access", 17, {700, 40, 284, 420}, false, {999, 2999, 180, 0, 0},
                                 &LUnitControl::GetCameraGate, &LUnitControl::SetCameraGate};

// Gives loading, storing and start values one shared mapping from parameter index to record field.
// Any index other than attack or release yields the threshold.
std::uint16_t MixGateParams::*wordOf(int param) {
    switch (param) {
    case MixGateGroup::kAttack: return &MixGateParams::Attack;
    case MixGateGroup::kRelease: return &MixGateParams::Release;
    default: return &MixGateParams::Threshold;
    }
}

// The argument's type picks the overload, so a floating-point pattern needs a double (position *
// 0.5) and an integer pattern an int. Text beyond 31 characters is cut off.
std::string format(const char* pattern, double value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}
std::string format(const char* pattern, int value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The holder position a record word stands for.
int positionOf(int param, std::uint16_t w) { return param == MixGateGroup::kThreshold ? w - kThresholdOffset : w; }

// Text shown after a load: threshold position -41 gives "-20.5" and 0 gives "+0.0"; time position
// 499 gives "500", and 9 gives " 10", padded to three places.
std::string loadText(int param, int position) {
    return param == MixGateGroup::kThreshold ? format("%+1.1f", position * 0.5) : format("%3d", position + 1);
}

} // namespace

// ---- one gate group

MixGateGroup::MixGateGroup(TfmAux& window, TWinControl* parent, const Kind& kind, MixGateParams& copy)
    : FWindow(window), fmMain(window.fmMain), FKind(kind), FCopy(copy) {
    const std::string P = kind.part;
    group = parent->Add<TRzGroupBox>("rzgAux" + std::string(kind.part == std::string("Mix") ? "AutoMix" : "Camera"),
                                     kind.place, {.Visible = kind.visible});
    group->Add<TLabel>("lb" + P + "Caption", {12, 10}, {.Font = kCaptionFont, .Caption = kind.caption});
    rzbOn = group->Add<TRzBmpButton>("rzb" + P + "On", {200, 6, 51, 23},
                                     BusToggle("Off", 0, 17, [this](TObject* s) { onClick(s); }));
    for (int p = 0; p < 3; ++p) {
        const ParamRow& r = kParams[p];
        const int start = positionOf(p, kind.start.*wordOf(p));
        group->Add<TLabel>("lb" + P + r.part, {12, r.top + 3}, {.Font = kLabelFont, .Caption = r.label});
        // The invisible track bar holds the parameter's current position; the edit field and the
        // stepper only follow it. The handlers capture this, so the group must stay at its address
        // while its controls live.
        holders[p] = group->Add<TAdvTrackBar>("is" + P + r.part, {0, 0, 20, 60},
                                              {.Visible = false, .Min = r.min, .Max = r.max, .Position = start,
                                               .OnChange = [this, p](TObject* s) { holderChange(p, s); }});
        edits[p] = group->Add<TEdit>("ed" + P + r.part, {90, r.top, 56, 21},
                                     {.Font = kEditFont, .Text = p == kThreshold ? "  +0.0" : std::to_string(start + 1),
                                      .Alignment = taCenter});
        numentry::BindNumberField(edits[p], [this, p](const std::string& typed) { return commitEntry(p, typed); });
        steppers[p] = group->Add<TUpDown>("ud" + P + r.part, {147, r.top, 16, 21},
                                          {.Min = r.min, .Max = r.max, .Position = start,
                                           .OnChangingEx = [this, p](TObject* s, bool& allow, int value, int direction) {
                                               stepperChangingEx(p, s, allow, value, direction);
                                           }});
        group->Add<TLabel>("lb" + P + r.part + "Unit", {170, r.top + 3}, {.Font = kLabelFont, .Caption = r.unit});
    }
    // Two columns of four: k = 5 lands in the right column at left 150, top 226 + 34 * 1 = 260.
    for (int k = 0; k < 8; ++k) {
        const int left = k < 4 ? 24 : 150, top = 226 + 34 * (k % 4);
        enables[k] = group->Add<TRzBmpButton>("rzb" + Letter(k) + "Matrix" + P, {left, top, 51, 23},
                                              BusToggle("In " + std::to_string(k + 1), k, k + 1,
                                                        [this](TObject* s) { enableClick(s); }));
        // Stays disabled until a load or SetInputEnable reports the input as part of the bus.
        enables[k]->SetEnabled(false);
        leds[k] = group->Add<TiLedRound>("iled" + P + "In" + Letter(k), {left + 58, top + 4, 15, 15});
    }
}

// Expects the caller to have set the busy flag, since moving a holder would otherwise run
// holderChange and send the record while it is still being loaded.
void MixGateGroup::Load(const LUnitControl& model) {
    const bool on = (model.*FKind.read)().On != 0;
    rzbOn->SetDown(on);
    rzbOn->SetCaption(fmMain->GetLangText(on ? "SID_ON" : "SID_OFF"));
    // Must precede the loops below, which take their values from the copy.
    FCopy = (model.*FKind.read)();
    for (int p : {kThreshold, kAttack, kRelease}) {
        holders[p]->SetPosition(positionOf(p, FCopy.*wordOf(p)));
        // Reading the position back from the holder makes the stepper and text show the value
        // after clamping to the holder's range.
        steppers[p]->SetPosition(holders[p]->Position());
        edits[p]->SetText(loadText(p, holders[p]->Position()));
    }
    // Bit k belongs to input k + 1: a mask of 5 presses In 1 and In 3.
    for (int k = 0; k < 8; ++k) enables[k]->SetDown((FCopy.EnableMask >> k) & 1u);
}

// Changes only the buttons and the copy and stores nothing. The input must be 0..7;
// SetInputEnables checks that before calling.
void MixGateGroup::SetInputEnable(int input, bool joined) {
    enables[input]->SetEnabled(joined);
    if (joined) enables[input]->SetDown(false);
    // The copy follows the model, which drops a leaving input's bit, and
    // the released button of a joining one.
    FCopy.EnableMask &= static_cast<std::uint16_t>(~(1u << input));
}

void MixGateGroup::SetLed(int input, bool lit) { leds[input]->SetActive(lit); }

// Goes through the window so that its busy and missing-model checks apply.
void MixGateGroup::send() { FWindow.SendMixGate(FKind.selector, FCopy); }

// Inverse of positionOf: threshold position -41 is stored as 139, while times are stored as they
// stand.
void MixGateGroup::storeWord(int param) {
    const int position = holders[param]->Position();
    FCopy.*wordOf(param) = static_cast<std::uint16_t>(param == kThreshold ? position + kThresholdOffset : position);
}

// Pads the threshold to five characters, so position 0 reads " +0.0"; entryText gives the same
// value without padding.
std::string MixGateGroup::stepText(int param) const {
    const int position = holders[param]->Position();
    return param == kThreshold ? format("%+5.1f", position * 0.5) : std::to_string(position + 1);
}

std::string MixGateGroup::entryText(int param) const {
    const int position = holders[param]->Position();
    if (param != kThreshold) return std::to_string(position + 1);
    // The plus sign is written by hand for zero and above; negative numbers bring their own sign.
    return format(position < 0 ? "%1.1f" : "+%1.1f", position * 0.5);
}

void MixGateGroup::onClick(TObject*) {
    const bool on = rzbOn->Down();
    rzbOn->SetCaption(fmMain->GetLangText(on ? "SID_ON" : "SID_OFF"));
    // The whole record is stored, so the copy must already hold the current values of the other
    // fields. Without a model, only the caption and the copy change.
    FCopy.On = on ? 1 : 0;
    if (auto* model = fmMain->FUnitControl.get()) (model->*FKind.store)(FCopy);
}

void MixGateGroup::enableClick(TObject* Sender) {
    auto* button = dynamic_cast<TRzBmpButton*>(Sender);
    // The tag is the input index and becomes a shift count below, hence the range check.
    if (!button || button->Tag() < 0 || button->Tag() >= 8) return;
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << button->Tag());
    FCopy.EnableMask = button->Down() ? (FCopy.EnableMask | bit) : (FCopy.EnableMask & ~bit);
    if (auto* model = fmMain->FUnitControl.get()) (model->*FKind.store)(FCopy);
}

void MixGateGroup::holderChange(int param, TObject*) {
    // Loads and steps move the holder with the busy flag set and do their own work; a typed entry
    // moves it with the flag clear and relies on this handler to store the value.
    if (FWindow.Busy()) return;
    storeWord(param);
    send();
}

// Steps the holder by one position, half a decibel or one millisecond, from the direction alone;
// the proposed new value is ignored.
void MixGateGroup::stepperChangingEx(int param, TObject*, bool&, int, int Direction) {
    if (FWindow.Busy()) return;
    // Keeps holderChange quiet while the holder moves, so a step stores the record once. It also
    // blocks send(), which is why the model is called directly below.
    FWindow.SetBusy(1);
    TAdvTrackBar* holder = holders[param];
    const int position = holder->Position();
    if (Direction == updUp && position < holder->Max()) holder->SetPosition(position + 1);
    else if (Direction == updDown && position > holder->Min()) holder->SetPosition(position - 1);
    edits[param]->SetText(stepText(param));
    storeWord(param);
    // A step past either end sends the record again unchanged.
    if (auto* model = fmMain->FUnitControl.get()) (model->*FKind.store)(FCopy);
    FWindow.SetBusy(0);
}

// Text that yields no value, or the value already held, leaves the holder alone; the returned text
// then restores the current value in the field. The second result is true when nothing was
// changed.
numentry::Commit MixGateGroup::commitEntry(int param, const std::string& typed) {
    TAdvTrackBar* holder = holders[param];
    bool changed = false;
    if (param == kThreshold) {
        // Compared in half decibels, the holder's unit: a typed -20.5 becomes -41.
        if (const auto dB = numentry::ThresholdDb(typed); dB && *dB * 2 != holder->Position()) {
            // The holder clamps to its range and runs its handler, which sends.
            holder->SetPosition(numentry::HalfDbPosition(*dB));
            changed = true;
        }
    } else if (const auto ms = numentry::TimeMilliseconds(typed, holder->Min(), holder->Max());
               ms && *ms - 1 != holder->Position()) {
        // Positions count from zero, so 250 ms is position 249. The holder's handler stores it.
        holder->SetPosition(*ms - 1);
        changed = true;
    }
    if (changed) {
        // Set only after the holder has moved; set earlier, it would make holderChange drop the
        // typed value. Here it keeps the stepper's update from acting as a step.
        FWindow.SetBusy(1);
        steppers[param]->SetPosition(holder->Position());
        FWindow.SetBusy(0);
    }
    return {entryText(param), !changed};
}

// ---- the window

TfmAux::TfmAux(TComponent* owner, MainServices& main) : TModelWindow(owner, main) {
    SetupForm("AutoMix", 614, 480);
    imAuxBackground = Add<TImage>("imAuxBackground", {0, 0, 614, 480}, {.Picture = ":/art/aux_background.jpg"});
    FStrip = std::make_unique<BusStrip>(this, main, BusStrip::Config{channel::kAux, "Aux", {8, 59, 310, 327}});
    // The callback reaches both gate groups, which are created further down, so it must not run
    // before construction is finished.
    FStrip->OnSelect = [this](int input, bool joined) { SetInputEnables(input, joined); };
    pbLevelAux = FStrip->pbLevel;
    pbLimitAux = FStrip->rzgGain->Add<TVrLevelBar>("pbLimitAux", {75, 30, 8, 12}, striplook::LimitLamp());
    FMix = std::make_unique<MixGateGroup>(*this, this, kAutoMix, FMixGate);
    FCamera = std::make_unique<MixGateGroup>(*this, this, kCamera, FCameraGate);
    // The records take the same start values the groups' controls were built with.
    FMixGate = kAutoMix.start;
    FCameraGate = kCamera.start;
    TRzGroupBox* mix = FMix->group;
    mix->Add<TLabel>("lbMixSlop", {12, 149}, {.Font = kLabelFont, .Caption = "Slop"});
    rzcMixSlop = mix->Add<TRzComboBox>("rzcMixSlop", {90, 146, 56, 21},
                                       {.Items = {"-3", "-4", "-5", "-6"}, .ItemIndex = 0,
                                        .OnChange = Method(this, &TfmAux::rzcMixSlopChange)});
    mix->Add<TLabel>("lbMixSlopUnit", {170, 149}, {.Font = kLabelFont, .Caption = "dB"});
    lbMixShowSlop = mix->Add<TLabel>("lbMixShowSlop", {12, 186}, {.Font = kDisplayFont, .Caption = "Gain :  0.0dB"});
    lbCameraShowPosition = FCamera->group->Add<TLabel>("lbCameraShowPosition", {12, 186},
                                                       {.Font = kDisplayFont, .Caption = "Position : In 1"});
}

void TfmAux::LoadParams(LUnitControl* model) {
    // Leaves before the busy flag is set, so a missing model cannot leave the window locked.
    if (!model) return;
    CountLoad();
    FBusy = 1;
    // The AUX routing mask decides which enable buttons can be used; whether they are pressed
    // comes from each gate's own mask.
    const RouteMask mask = model->GetMatrix(channel::kAux);
    for (int k = 0; k < 8; ++k) {
        const bool joined = (mask >> k) & 1u;
        FStrip->rzbMatrix[k]->SetDown(joined);
        for (auto* g : {FMix.get(), FCamera.get()}) {
            g->enables[k]->SetEnabled(joined);
            // Only a reset: the Load calls below press the buttons again from the records, so they
            // must follow this loop.
            g->enables[k]->SetDown(false);
        }
    }
    FStrip->LoadGain(*model);
    FStrip->LoadMute(*model);
    FMix->Load(*model);
    // The list has four entries; a slope of 4 or more shows as no selection.
    rzcMixSlop->SetItemIndex(model->GetMixSlope() < 4 ? model->GetMixSlope() : -1);
    FCamera->Load(*model);
    FBusy = 0;
}

void TfmAux::SetLevel(float dB) { FStrip->SetLevel(dB); }

void TfmAux::SetLimit(float position) { pbLimitAux->SetPosition(meter::LampPosition(position)); }

namespace {
bool inAuxBus(const LUnitControl* model, int input) {
    // The null test comes first, so without a model no input counts as routed.
    return model && (model->GetMatrix(channel::kAux) >> input) & 1u;
}
} // namespace

void TfmAux::SetMixLed(int input, bool lit) {
    if (input < 0 || input >= 8) return;
    // A lamp lights only while its input is routed to AUX, whatever the caller reports.
    FMix->SetLed(input, lit && inAuxBus(fmMain->FUnitControl.get(), input));
}

void TfmAux::SetCameraLed(int input, bool lit) {
    if (input < 0 || input >= 8) return;
    FCamera->SetLed(input, lit && inAuxBus(fmMain->FUnitControl.get(), input));
}

void TfmAux::SetInputEnables(int input, bool joined) {
    if (input < 0 || input >= 8) return;
    FMix->SetInputEnable(input, joined);
    FCamera->SetInputEnable(input, joined);
}

void TfmAux::SendMixGate(int selector, const MixGateParams& params) {
    auto* model = fmMain->FUnitControl.get();
    // Drops the record while the window is loading or stepping.
    if (FBusy || !model) return;
    if (selector == 16) model->SetAutoMixGate(params);
    else model->SetCameraGate(params);
}

void TfmAux::rzcMixSlopChange(TObject*) {
    auto* model = fmMain->FUnitControl.get();
    // An index of -1 means no selection and must not reach the unsigned conversion below. The
    // model receives the list index, so "-5" is sent as 2.
    if (FBusy || !model || rzcMixSlop->ItemIndex() < 0) return;
    model->SetMixSlope(static_cast<std::uint16_t>(rzcMixSlop->ItemIndex()));
}

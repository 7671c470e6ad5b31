/*
 * Builds the gate and FBQ window of one input from small tables and carries values between its
 * controls and the model. A user's change to the threshold, a time or the FBQ level ends in a
 * store for FChannel followed by a reload request for the linked channels. The times live in
 * invisible track bars, which arrows and typed text both act on, so the edits are only their
 * display. LoadParams goes the other way, from model to controls. FormCreate has to run before any
 * of this, because it sets FChannel, and the change handlers stand still while FBusy is set.
 */
#include "windows/dynamics/GateWindow.h"

#include "windows/common/MainServices.h"
#include "windows/common/DynamicsEntry.h"
#include "windows/common/DynamicsLook.h"
#include "windows/common/HolderStep.h"
#include "windows/common/LevelMeter.h"
#include "windows/common/TransferCurve.h"
#include "windows/common/TransferPlot.h"

#include <string>
#include <vector>

namespace {

// The family: one row per input.
struct GateMember {
    // Becomes FMember and, in FormCreate, the FChannel that stores and loads address.
    int channel;
    const char* caption;
    // The head window fills its group box and slider; the others let the
    // background show through. Its release arrow sits one pixel up and left.
    bool head;
};
constexpr GateMember kGateFamily[] = {
    {0, "Gate & FBQ : In1", true},   {1, "Gate & FBQ : In2", false}, {2, "Gate & FBQ : In3", false},
    {3, "Gate & FBQ : In4", false},  {4, "Gate & FBQ : In5", false}, {5, "Gate & FBQ : In6", false},
    {6, "Gate & FBQ : In7", false},  {7, "Gate & FBQ : In8", false},
};

constexpr TColor kHeadFill = 6908265;  // RGB 105, 105, 105
// The gate field number of the threshold, in the same numbering as the time rows' 1 to 3.
constexpr int kFieldThreshold = 0;

// The time rows: gate field, names, holder range and design values.
struct TimeDesign {
    // Also the Tag of the row's edit, arrow and holder, through which handlers find their way back
    // to the field.
    int field;
    const char* name;  // "Attack" gives isGateAttack, edGateAttack, udGateAttack, lbGateAttack
    const char* caption;
    // Positions are one less than the milliseconds shown: attack 0 to 998 reads 1 to 999, release
    // 9 to 2999 reads 10 to 3000, and hold starts at 99, shown as 100.
    int min, max, position;
    bool numbersOnly;
    int top;  // of the edit and arrow in the group box
};
constexpr TimeDesign kTimes[] = {
    {1, "Attack", "Attack", 0, 998, 0, true, 41},
    {2, "Release", "Release", 9, 2999, 2999, true, 93},
    {3, "Holdtime", "Hold", 0, 998, 99, false, 145},
};

// The index in this list is the level handed to SetFbqLevel, so the order is part of the stored
// value's meaning.
const std::vector<std::string> kFbqLevels{"Normal", "Level 1", "Level 2", "Level 3", "Level 4"};

// Holder position to edit text: 0 gives "1" and 2999 gives "3000". LoadParams applies the same
// offset by hand, so the two must change together.
std::string timeText(int position) { return std::to_string(position + 1); }

// A channel without a row gets the first row's caption and fill, yet the window keeps the number
// it was given as its channel.
const GateMember& memberOf(int channel) {
    for (const auto& m : kGateFamily)
        if (m.channel == channel) return m;
    return kGateFamily[0];
}

} // namespace

TfmGateIn::TfmGateIn(TComponent* owner, MainServices& main, int channel) : TModelWindow(owner, main), FMember(channel) {
    const GateMember& member = memberOf(channel);
    Apply({.Caption = member.caption, .ClientWidth = 624, .ClientHeight = 445, .BorderStyle = bsSingle,
           .BorderIcons = biSystemMenu, .Position = poMainFormCenter, .Font = TFont{},
           .OnCreate = Method(this, &TfmGateIn::FormCreate), .OnActivate = Method(this, &TfmGateIn::FormActivate)});

    imGateBackground = Add<TImage>("imGateBackground", {0, 0, 624, 445}, {.Picture = dynamicslook::kBackground});
    imGateBackground->AlignClient();
    ipGate = Add<TiXYPlot>("ipGate", {232, 56, 377, 353}, transfer::PlotProps());
    lbGateInput = Add<TLabel>("lbGateInput", {412, 414}, {.Font = dynamicslook::kLabelFont, .Caption = "In"});
    lbGateOutput = Add<TLabel>("lbGateOutput", {212, 224}, {.Font = dynamicslook::kLabelFont, .Caption = "Out"});

    rzgGate = Add<TRzGroupBox>("rzgGate", {24, 75, 174, 264}, {.Color = member.head ? kHeadFill : clNone});
    // Left column: a caption over each time's edit, its arrow and "ms".
    for (const TimeDesign& t : kTimes) {
        const std::string name = t.name;
        rzgGate->Add<TLabel>("lbGate" + name, {10, t.top - 18}, {.Font = dynamicslook::kLabelFont, .Caption = t.caption});
        rzgGate->Add<TLabel>("lbGate" + name + "Unit", {74, t.top + 3}, {.Font = dynamicslook::kLabelFont, .Caption = "ms"});
    }
    lbPeqBand = rzgGate->Add<TLabel>("lbPeqBand", {10, 180}, {.Font = dynamicslook::kLabelFont, .Caption = "FBQ"});
    // Right column: the threshold slider with the meter in its frame.
    lbGateThreshold = rzgGate->Add<TLabel>("lbGateThreshold", {96, 4, 64, 16},
                                           {.Font = dynamicslook::kLabelFont, .Caption = "Threshold", .Alignment = taCenter, .AutoSize = false});
    imGateLevel = rzgGate->Add<TImage>("imGateLevel", {136, 22, 18, 197}, {.Picture = dynamicslook::kMeterScale});
    pbLevel = rzgGate->Add<TVrLevelBar>("pbLevel", {141, 22, 8, 197}, dynamicslook::LevelMeter());
    lbGatedB = rzgGate->Add<TLabel>("lbGatedB", {148, 229}, {.Font = dynamicslook::kLabelFont, .Caption = "dB"});

    // Focusable controls in their tab order.
    auto addTime = [&](const TimeDesign& t) {
        const std::string name = t.name;
        // The starting text comes from the design position, so edit and holder agree before the
        // first load.
        auto* edit = rzgGate->Add<TEdit>("edGate" + name, {8, t.top, 44, 21},
                                         {.Tag = t.field, .Text = timeText(t.position), .NumbersOnly = t.numbersOnly});
        return edit;
    };
    auto addArrow = [&](const TimeDesign& t) {
        const std::string name = t.name;
        // Outside the head window the release arrow is placed at 52, 94 instead of 53, 93.
        const bool moved = t.field == 2 && !member.head;
        // The arrow's own range is far wider than any time's, so its counter does not limit the
        // clicks. The handler ignores that counter and uses only the direction and the holder.
        return rzgGate->Add<TUpDown>("udGate" + name, {moved ? 52 : 53, t.top + (moved ? 1 : 0), 17, 21},
                                     {.Tag = t.field, .Min = -100000, .Max = 100000, .Position = t.position,
                                      .OnChangingEx = Method(this, &TfmGateIn::udGateTimeChangingEx)});
    };
    udGateAttack = addArrow(kTimes[0]);
    // The slider runs from -180 at the bottom of the scale to 0, and its start at -180 matches the
    // "-90" put in the edit below.
    isGateThreshold = rzgGate->Add<TAdvTrackBar>(
        "isGateThreshold", {100, 22, 30, 197},
        {.Color = member.head ? kHeadFill : clNone, .Min = -180, .Max = 0, .Position = -180, .PageSize = 6,
         .Orientation = trVertical, .OnChange = Method(this, &TfmGateIn::isGateThresholdChange)});
    edGateThreshold = rzgGate->Add<TEdit>("edGateThreshold", {100, 226, 44, 21}, {.Text = "-90", .Alignment = taCenter});
    // Creation order decides the Tab order, which is why hold comes before release here although
    // the table lists release first.
    edGateAttack = addTime(kTimes[0]);
    edGateHoldtime = addTime(kTimes[2]);
    edGateRelease = addTime(kTimes[1]);
    udGateRelease = addArrow(kTimes[1]);
    udGateHoldtime = addArrow(kTimes[2]);
    cbFbqLevel = rzgGate->Add<TRzComboBox>("cbFbqLevel", {8, 198, 80, 21},
                                           {.Items = kFbqLevels, .ItemIndex = 0,
                                            .OnChange = Method(this, &TfmGateIn::cbFbqLevelChange),
                                            .OnMouseWheel = Method(this, &TfmGateIn::cbFbqLevelMouseWheel)});

    // The holders lie outside the group box and are never shown.
    auto addHolder = [&](const TimeDesign& t) {
        // Being track bars, the holders bring a range and a change event with them, and a change
        // of position reaches isGateTimeChange.
        return Add<TAdvTrackBar>("isGate" + std::string(t.name), {0, 0, 20, 20},
                                 {.Tag = t.field, .Visible = false, .Min = t.min, .Max = t.max, .Position = t.position,
                                  .OnChange = Method(this, &TfmGateIn::isGateTimeChange)});
    };
    isGateAttack = addHolder(kTimes[0]);
    isGateRelease = addHolder(kTimes[1]);
    isGateHoldtime = addHolder(kTimes[2]);

    // Typed values commit on Enter and when the field is left.
    for (TEdit* edit : {edGateAttack, edGateRelease, edGateHoldtime}) {
        // TimeRowOf reads the member pointers, so this loop must stay after the holders, arrows
        // and edits have been created.
        TAdvTrackBar* holder = TimeRowOf(edit->Tag()).holder;
        numentry::BindNumberField(edit, [holder](const std::string& typed) { return dynentry::CommitTime(typed, holder); });
    }
    numentry::BindNumberField(edGateThreshold,
                              [this](const std::string& typed) { return dynentry::CommitThreshold(typed, isGateThreshold); });
}

void TfmGateIn::FormCreate(TObject*) {
    transfer::Seed(ipGate, transfer::GateSeed());
    // Until this assignment FChannel is 0, and a store or load would address the first input
    // whatever the window's member is.
    FChannel = FMember;
}

holderstep::Row TfmGateIn::TimeRowOf(int field) const {
    switch (field) {
    case 1: return {isGateAttack, udGateAttack, edGateAttack};
    case 2: return {isGateRelease, udGateRelease, edGateRelease};
    case 3: return {isGateHoldtime, udGateHoldtime, edGateHoldtime};
    // Callers test the holder for null, which is how a Tag outside 1 to 3 is turned away.
    default: return {nullptr, nullptr, nullptr};
    }
}

void TfmGateIn::DrawCurve(int position) { transfer::Draw(ipGate, transfer::GatePoints(transfer::ThresholdDb(position))); }

void TfmGateIn::isGateThresholdChange(TObject*) {
    if (FBusy) return;
    const int position = isGateThreshold->Position();
    edGateThreshold->SetText(transfer::ThresholdText(position));
    DrawCurve(position);
    // The model is written before the linked channels are asked to reload, so that a reload finds
    // the new value. The position goes out as the slider has it, -180 to 0, without the offset
    // LoadParams applies.
    fmMain->SetGateParam(FChannel, kFieldThreshold, position);
    fmMain->ReloadLinkedGate(FChannel);
}

void TfmGateIn::isGateTimeChange(TObject* Sender) {
    if (FBusy) return;
    auto* holder = dynamic_cast<TAdvTrackBar*>(Sender);
    if (!holder) return;
    // Tag picks the field, so one handler serves the three times. The edit's text is not touched
    // here.
    fmMain->SetGateParam(FChannel, holder->Tag(), holder->Position());
    fmMain->ReloadLinkedGate(FChannel);
}

void TfmGateIn::udGateTimeChangingEx(TObject* Sender, bool&, int, int Direction) {
    auto* arrow = dynamic_cast<TUpDown*>(Sender);
    if (!arrow) return;
    const int field = arrow->Tag();
    const holderstep::Row row = TimeRowOf(field);
    if (!row.holder) return;
    // Step receives the busy flag, the row and the text function. Storing is left to the callback,
    // which makes the same two calls as isGateTimeChange.
    holderstep::Step(FBusy, row, Direction, timeText, [this, field](int position) {
        fmMain->SetGateParam(FChannel, field, position);
        fmMain->ReloadLinkedGate(FChannel);
    });
}

void TfmGateIn::cbFbqLevelChange(TObject*) {
    if (FBusy) return;
    const int level = cbFbqLevel->ItemIndex();
    // With nothing selected the index is -1, which must not be cast to an unsigned byte, where it
    // would become 255.
    if (level < 0 || level >= static_cast<int>(kFbqLevels.size())) return;
    // Held through both calls, so a change handler of this window that they set off returns at
    // once.
    FBusy = 1;
    fmMain->FUnitControl->SetFbqLevel(static_cast<ChannelIndex>(FChannel), static_cast<std::uint8_t>(level));
    fmMain->ReloadLinkedFbq(FChannel);
    FBusy = 0;
}

// Marking the wheel as handled keeps the list from scrolling to another level, which would be
// stored as a choice.
void TfmGateIn::cbFbqLevelMouseWheel(TObject*, TShiftState, int, TPoint, bool& Handled) { Handled = true; }

void TfmGateIn::LoadParams(LUnitControl* model) {
    if (!model) return;
    CountLoad();
    const GateParams gate = model->GetGate(static_cast<ChannelIndex>(FChannel));
    // No busy flag: a control that moves runs its handler as a user change
    // would; during the main window's refresh that stores and sends nothing.
    isGateThreshold->SetPosition(gate.Threshold + isGateThreshold->Min());
    // Read back from the slider, so the text shows the position it really took.
    edGateThreshold->SetText(transfer::ThresholdText(isGateThreshold->Position()));
    isGateHoldtime->SetPosition(gate.Hold);
    edGateHoldtime->SetText(std::to_string(gate.Hold + 1));
    isGateAttack->SetPosition(gate.Attack);
    edGateAttack->SetText(std::to_string(gate.Attack + 1));
    isGateRelease->SetPosition(gate.Release);
    edGateRelease->SetText(std::to_string(gate.Release + 1));
    // A level past the list's five items (a file or the unit) selects none;
    // the model keeps it until one is chosen.
    const int level = model->GetFbqLevel(static_cast<ChannelIndex>(FChannel));
    cbFbqLevel->SetItemIndex(level < static_cast<int>(kFbqLevels.size()) ? level : -1);
}

void TfmGateIn::FormActivate(TObject*) {
    if (FNeedReload == 0) return;
    // Cleared before the load, so a request raised while loading survives for the next activation.
    FNeedReload = 0;
    LoadParams(fmMain->FUnitControl.get());
}

void TfmGateIn::SetLevel(float dB) { pbLevel->SetPosition(meter::Position(dB)); }

/*
 * Builds the compressor windows and keeps four values in step between sliders, edits, steppers,
 * the plotted curve and the main window. Threshold has a visible slider; attack, release and ratio
 * live in hidden ones, and an edited value goes out through SetCompParam, followed by
 * ReloadLinkedComp. Loading runs the other way, from the model's record into the sliders and
 * texts. FormCreate has to run before any edit or load, since it copies the window's channel into
 * FChannel, which the handlers and LoadParams use.
 */
#include "windows/dynamics/CompWindow.h"

#include "windows/common/MainServices.h"
#include "windows/common/DynamicsEntry.h"
#include "windows/common/DynamicsLook.h"
#include "windows/common/LevelMeter.h"
#include "values/NumberEntry.h"
#include "windows/common/TransferCurve.h"
#include "windows/common/TransferPlot.h"

#include <string>

namespace {

// The family: one row per window.
struct CompMember {
    int channel;
    const char* caption;
};
// Rows are found by channel, so their order matters only for the first one, which memberOf falls
// back on.
constexpr CompMember kCompFamily[] = {
    {18, "Compressor : Out1"},  {19, "Compressor : Out2"},  {20, "Compressor : Out3"},  {21, "Compressor : Out4"},
    {22, "Compressor : Out5"},  {23, "Compressor : Out6"},  {24, "Compressor : Out7"},  {25, "Compressor : Out8"},
    {26, "Compressor : DOut1"}, {27, "Compressor : DOut2"}, {28, "Compressor : DOut3"}, {29, "Compressor : DOut4"},
    {30, "Compressor : DOut5"}, {31, "Compressor : DOut6"}, {32, "Compressor : DOut7"}, {33, "Compressor : DOut8"},
    {16, "Compressor : Aux"},
};

const CompMember& memberOf(int channel) {
    for (const auto& m : kCompFamily)
        if (m.channel == channel) return m;
    // An unlisted channel borrows the Out1 row. Only the caption is taken from it; the window
    // still keeps the channel it was given.
    return kCompFamily[0];
}

// Field numbers as SetCompParam takes them; attack (1) and release (2) stand as plain numbers in
// kHolders and RowOf.
constexpr int kFieldThreshold = 0;
constexpr int kFieldRatio = 3;

// The stepped fields: compressor field, names, holder range and the design
// values, which the first refresh replaces.
struct HolderDesign {
    int field;
    const char* name;  // "Attack" gives isCompAttack, edCompAttack, udCompAttack, lbCompAttack
    const char* unit;
    // Positions run from 0 to max. For the two times, 0..998 stands for 1..999 ms.
    int max, position;
    const char* text;
    bool numbersOnly;
    int top;  // of the edit and stepper in the group box
};
// The constructor picks these rows by index (0 attack, 1 release, 2 ratio), so a new order here
// would put the wrong controls behind the member pointers.
constexpr HolderDesign kHolders[] = {
    {1, "Attack", "ms", 998, 50, "50", true, 42},
    {2, "Release", "ms", 998, 499, "500", true, 94},
    {kFieldRatio, "Ratio", ": 1", 15, 0, "1", false, 146},
};

// What a stepped field shows: the time in ms, or the ratio's text.
std::string steppedText(int field, int position) {
    // Position 49 of a time reads "50", while a ratio position is looked up as text.
    return field == kFieldRatio ? transfer::RatioText(position) : std::to_string(position + 1);
}

// A loaded time, right-aligned in three places as the windows always showed it.
std::string paddedTime(int ms) {
    std::string text = std::to_string(ms);
    // 5 gets two spaces in front and 50 gets one. The size test keeps the unsigned subtraction
    // from wrapping on texts longer than three characters.
    if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
    return text;
}

} // namespace

TfmCompOut::TfmCompOut(TComponent* owner, MainServices& main, int channel) : TModelWindow(owner, main), FMember(channel) {
    const CompMember& member = memberOf(channel);
    Apply({.Caption = member.caption, .ClientWidth = 624, .ClientHeight = 445, .BorderStyle = bsSingle,
           .BorderIcons = biSystemMenu, .Position = poMainFormCenter, .Font = TFont{},
           .OnCreate = Method(this, &TfmCompOut::FormCreate), .OnActivate = Method(this, &TfmCompOut::FormActivate)});

    imCompBackground = Add<TImage>("imCompBackground", {0, 0, 624, 445}, {.Picture = dynamicslook::kBackground});
    imCompBackground->AlignClient();
    lbCompInput = Add<TLabel>("lbCompInput", {412, 414}, {.Font = dynamicslook::kLabelFont, .Caption = "In"});
    lbCompOutput = Add<TLabel>("lbCompOutput", {212, 224}, {.Font = dynamicslook::kLabelFont, .Caption = "Out"});
    // An invisible slider stores one value and limits it to 0..max; its Tag tells the shared
    // change handler which field moved.
    auto addHolder = [&](const HolderDesign& h) {
        return Add<TAdvTrackBar>("isComp" + std::string(h.name), {0, 0, 20, 20},
                                 {.Tag = h.field, .Visible = false, .Min = 0, .Max = h.max, .Position = h.position,
                                  .OnChange = Method(this, &TfmCompOut::isCompHolderChange)});
    };
    isCompRelease = addHolder(kHolders[1]);
    isCompRatio = addHolder(kHolders[2]);
    isCompAttack = addHolder(kHolders[0]);
    ipComp = Add<TiXYPlot>("ipComp", {232, 56, 377, 353}, transfer::PlotProps());

    rzgComp = Add<TRzGroupBox>("rzgComp", {24, 75, 174, 264});
    lbCompThreshold = rzgComp->Add<TLabel>("lbCompThreshold", {96, 4, 64, 16},
                                           {.Font = dynamicslook::kLabelFont, .Caption = "Threshold", .Alignment = taCenter, .AutoSize = false});
    lbCompdB = rzgComp->Add<TLabel>("lbCompdB", {148, 229}, {.Font = dynamicslook::kLabelFont, .Caption = "dB"});
    // h.top is the edit's top: the name goes 18 pixels above it and the unit 3 below, so Attack at
    // 42 gives 24 and 45.
    for (const HolderDesign& h : kHolders) {
        const std::string name = h.name;
        rzgComp->Add<TLabel>("lbComp" + name, {10, h.top - 18}, {.Font = dynamicslook::kLabelFont, .Caption = name});
        rzgComp->Add<TLabel>("lbComp" + name + "Unit", {74, h.top + 3}, {.Font = dynamicslook::kLabelFont, .Caption = h.unit});
    }
    imCompLevel = rzgComp->Add<TImage>("imCompLevel", {136, 22, 18, 197}, {.Picture = dynamicslook::kMeterScale});
    pbLevel = rzgComp->Add<TVrLevelBar>("pbLevel", {141, 38, 8, 181}, dynamicslook::LevelMeter());
    pbLimit = rzgComp->Add<TVrLevelBar>("pbLimit", {141, 23, 8, 15}, dynamicslook::LimitLamp());

    // Focusable controls in their tab order.
    isCompTHreshold = rzgComp->Add<TAdvTrackBar>(
        "isCompTHreshold", {100, 22, 30, 197},
        {.Min = -180, .Max = 40, .Position = 40, .PageSize = 6, .Orientation = trVertical,
         .OnChange = Method(this, &TfmCompOut::isCompTHresholdChange)});
    edCompThreshold = rzgComp->Add<TEdit>("edCompThreshold", {100, 226, 44, 21}, {.Text = "+12.0", .Alignment = taCenter});
    auto addEdit = [&](const HolderDesign& h) {
        return rzgComp->Add<TEdit>("edComp" + std::string(h.name), {8, h.top, 44, 21},
                                   {.Tag = h.field, .Text = h.text, .NumbersOnly = h.numbersOnly});
    };
    edCompAttack = addEdit(kHolders[0]);
    edCompRatio = addEdit(kHolders[2]);
    edCompRelease = addEdit(kHolders[1]);
    // The handler reads only the Tag and the arrow's direction, so -1000..1000 is not the range of
    // the value being stepped.
    auto addStepper = [&](const HolderDesign& h) {
        return rzgComp->Add<TUpDown>("udComp" + std::string(h.name), {53, h.top, 17, 21},
                                     {.Tag = h.field, .Min = -1000, .Max = 1000,
                                      .OnChangingEx = Method(this, &TfmCompOut::udCompChangingEx)});
    };
    udCompAttack = addStepper(kHolders[0]);
    udCompRelease = addStepper(kHolders[1]);
    udCompRatio = addStepper(kHolders[2]);

    // Typed values commit on Enter and when the field is left.
    numentry::BindNumberField(edCompThreshold,
                              [this](const std::string& typed) { return dynentry::CommitThreshold(typed, isCompTHreshold); });
    // RowOf reads the member pointers, so this loop has to come after the holders, edits and
    // steppers are created.
    for (TEdit* edit : {edCompAttack, edCompRelease}) {
        TAdvTrackBar* holder = RowOf(edit->Tag()).holder;
        numentry::BindNumberField(edit, [holder](const std::string& typed) { return dynentry::CommitTime(typed, holder); });
    }
    numentry::BindNumberField(edCompRatio, [this](const std::string& typed) { return CommitRatio(typed); });
}

void TfmCompOut::FormCreate(TObject*) {
    transfer::Seed(ipComp, transfer::CompSeed());
    FChannel = FMember;
}

holderstep::Row TfmCompOut::RowOf(int field) const {
    switch (field) {
    case 1: return {isCompAttack, udCompAttack, edCompAttack};
    case 2: return {isCompRelease, udCompRelease, edCompRelease};
    case kFieldRatio: return {isCompRatio, udCompRatio, edCompRatio};
    // The null holder tells udCompChangingEx that a Tag names no stepped field.
    default: return {nullptr, nullptr, nullptr};
    }
}

// Only threshold and ratio shape the curve. Both are read from the sliders, which must hold the
// new values before this is called.
void TfmCompOut::DrawCurve() {
    transfer::Draw(ipComp, transfer::CompPoints(transfer::ThresholdDb(isCompTHreshold->Position()),
                                                isCompRatio->Position()));
}

void TfmCompOut::isCompTHresholdChange(TObject* Sender) {
    // While FBusy is set, a moving slider neither rewrites the text nor stores and sends.
    if (FBusy) return;
    auto* slider = dynamic_cast<TAdvTrackBar*>(Sender);
    if (!slider) return;
    const int position = slider->Position();
    edCompThreshold->SetText(transfer::ThresholdText(position));
    DrawCurve();
    fmMain->SetCompParam(FChannel, kFieldThreshold, position);
    fmMain->ReloadLinkedComp(FChannel);
}

// Writes no text and draws no curve: the code that moves a holder has to do both, as CommitRatio
// and LoadParams do.
void TfmCompOut::isCompHolderChange(TObject* Sender) {
    if (FBusy) return;
    auto* holder = dynamic_cast<TAdvTrackBar*>(Sender);
    if (!holder) return;
    fmMain->SetCompParam(FChannel, holder->Tag(), holder->Position());
    fmMain->ReloadLinkedComp(FChannel);
}

void TfmCompOut::udCompChangingEx(TObject* Sender, bool&, int, int Direction) {
    auto* stepper = dynamic_cast<TUpDown*>(Sender);
    if (!stepper) return;
    const int field = stepper->Tag();
    const holderstep::Row row = RowOf(field);
    if (!row.holder) return;
    // The first function turns a position into the edit's text, the second stores and sends it.
    // The ratio alone also redraws, since the times do not enter the curve.
    holderstep::Step(
        FBusy, row, Direction, [field](int position) { return steppedText(field, position); },
        [this, field](int position) {
            fmMain->SetCompParam(FChannel, field, position);
            fmMain->ReloadLinkedComp(FChannel);
            if (field == kFieldRatio) DrawCurve();
        });
}

// An entry that yields no number leaves the slider alone, and the returned text puts the current
// ratio back. The text is read from the slider after the move, so it shows the position the slider
// really took.
numentry::Commit TfmCompOut::CommitRatio(const std::string& typed) {
    const auto x = numentry::RatioValue(typed);
    // Past every ratio gives one past "Limit", which the slider clamps and
    // still reports: typed again at "Limit", the ratio is sent again.
    if (x) isCompRatio->SetPosition(numentry::RatioIndex(*x, transfer::RatioTable));
    DrawCurve();
    return {transfer::RatioText(isCompRatio->Position()), !x};
}

void TfmCompOut::LoadParams(LUnitControl* model) {
    if (!model) return;
    CountLoad();
    // The record counts the threshold from 0 at the slider's bottom: 0 goes to -180 and 220 to 40.
    // Ratio, attack and release are slider positions as they stand.
    const CompParams comp = model->GetCompressor(static_cast<ChannelIndex>(FChannel));
    // No busy flag: a slider that moves runs its handler as a user change
    // would; during the main window's refresh that stores and sends nothing.
    isCompTHreshold->SetPosition(comp.Threshold + isCompTHreshold->Min());
    // Taken from the slider rather than the record, so the text agrees with the position after any
    // clamping.
    edCompThreshold->SetText(transfer::ThresholdText(isCompTHreshold->Position()));
    isCompRatio->SetPosition(comp.Ratio);
    edCompRatio->SetText(transfer::RatioText(comp.Ratio));
    isCompAttack->SetPosition(comp.Attack);
    // Positions start at 0 for 1 ms, hence the + 1. The holders' handler fills no edit, so the
    // text has to be set here.
    edCompAttack->SetText(paddedTime(comp.Attack + 1));
    isCompRelease->SetPosition(comp.Release);
    edCompRelease->SetText(paddedTime(comp.Release + 1));
    // Drawn last, with threshold and ratio both in place; a threshold move above may have drawn
    // the curve with the previous ratio.
    DrawCurve();
}

void TfmCompOut::FormActivate(TObject*) {
    if (FNeedReload == 0) return;
    // Cleared before the load, so a reload asked for while loading is kept for the next
    // activation.
    FNeedReload = 0;
    LoadParams(fmMain->FUnitControl.get());
}

void TfmCompOut::SetLevel(float dB) { pbLevel->SetPosition(meter::Position(dB)); }

void TfmCompOut::SetLimit(float value) { pbLimit->SetPosition(meter::LampPosition(value)); }

#include "tests/app/randomuser/Pace.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Vendor.h"
#include "tests/app/randomuser/Draw.h"
#include "tests/app/randomuser/Screen.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace randomuser {

namespace {

// Once an operation runs, its moment is drawn: the end this often, the
// closing this often, neither the rest (in tens).
constexpr int kEndInTen = 4, kClosingInTen = 3;
// Beside an operation, on a link, a step waits for a level request to go
// out once in so many.
constexpr int kLevelOneIn = 6;
// A step on a slider, an up-down, a field or a list starts a burst on it
// once in so many; a burst's further steps, and their pauses.
constexpr int kBurstOneIn = 4;
constexpr int kBurstLeast = 2, kBurstMost = 6;
constexpr int kBurstPauseMostMs = 60;
// In the middle of traffic: the edits before, and what then goes out as a
// level request does (weights: the link button, Lock, the quit), or a
// factory default confirmed at once, its reset queued behind the edits'
// answers.
constexpr int kTrafficEditsLeast = 2, kTrafficEditsMost = 5;
constexpr int kTrafficPauseMostMs = 30;
const std::vector<int> kFinalWeights{2, 2, 1, 3};

constexpr const char* kLinkButton = "rzbMenuLink";
constexpr const char* kLockDialog = "fmLockSetup";
constexpr const char* kQuitDialog = "fmExit";
constexpr const char* kFactoryDialog = "fmFactory";
constexpr const char* kOk = "btnOK";
// The main window's diagram labels, each of which opens its window.
constexpr const char* kDiagramLabel = "lbMatrix";
constexpr const char* kNameLabel = "ChName";

// The diagram row a label stands in, or the kind of a strip's control: its
// name without the channel's letter ("lbMatrixPeqOutC": "lbMatrixPeqOut",
// "udLineInB": "udLineIn").
std::string diagramRow(const std::string& label) {
    const std::size_t n = label.size();
    const bool lettered = n >= 4 && label[n - 1] >= 'A' && label[n - 1] <= 'Z' &&
                          (label.compare(n - 3, 2, "In") == 0 || (n >= 5 && label.compare(n - 4, 3, "Out") == 0));
    return lettered ? label.substr(0, n - 1) : label;
}

// The kind of window a diagram row opens: rows whose labels open the same
// window (an output's gain, phase and mute; an input's gate and FBQ; an
// equaliser's bands and its filters; the AUX bus's rows and the inputs'
// AUX selection) are one kind. A row is "lbMatrix", its role and its side
// ("lbMatrixFbqIn": Fbq, In).
std::string windowOfRow(const std::string& row) {
    struct Role {
        const char* role;
        const char* window;
    };
    static const Role roles[] = {{"AutoMix", "Sel"}, {"Camera", "Sel"}, {"Dante", "Gain"}, {"Phase", "Gain"},
                                 {"Mute", "Gain"},   {"Fbq", "Gate"},   {"HpLp", "Peq"},   {"Xover", "Peq"},
                                 {"Gain", "Gain"},   {"Gate", "Gate"},  {"Peq", "Peq"},    {"Sel", "Sel"},
                                 {"Comp", "Comp"},   {"Delay", "Delay"}, {"Efx", "Efx"}};
    const std::string prefix = kDiagramLabel;
    if (row.rfind(prefix, 0) != 0) return row;
    const std::string rest = row.substr(prefix.size());
    for (const Role& r : roles)
        if (rest.rfind(r.role, 0) == 0) {
            const std::string side = rest.substr(std::string(r.role).size());
            // The AUX bus's own rows and the inputs' selection open the AUX
            // window.
            return std::string(r.window) == "Sel" || side == "Aux" ? "Sel" : std::string(r.window) + side;
        }
    return row;
}

bool editKind(ControlKind kind) {
    return kind == ControlKind::Field || kind == ControlKind::Slider || kind == ControlKind::Stepper || kind == ControlKind::List;
}

// A button that stays down or up once clicked (a mute, a polarity, Line,
// +48V, a bypass): a value of its own.
bool toggle(TControl* c) {
    const auto* button = dynamic_cast<TRzBmpButton*>(c);
    return (button && button->GroupIndex() != 0) || dynamic_cast<TVrPowerButton*>(c);
}

// An input's microphone switches on its gain strip: Line/Mic, the mic
// gain's box and steps, +48V. A user who linked inputs for microphones
// reaches for them on a linked input this many times as often.
constexpr const char* kMicSwitches[] = {"rzbLineIn", "rzcLineIn", "udLineIn", "rzbPhantomIn"};
constexpr int kMicSwitchTimes = 6;
// The Line/Mic switch, which a user with inputs linked for microphones
// turns to Mic first this often in four.
constexpr const char* kLineMicSwitch = "rzbLineIn";
constexpr int kMicFirstInFour = 3;
// The controls of what the row a window was opened from stands for, by a
// part of their names: an equaliser's bands ("edPeqGain", "udPeqQ"), its
// crossover ("cbUpType", "udLowFrequency").
constexpr int kRowRoleTimes = 3;
constexpr const char* kBandRole = "Peq";
const std::vector<std::string> kCrossoverRole{"UpType", "UpFrequency", "LowType", "LowFrequency"};
std::vector<std::string> windowRoles(const std::string& row) {
    if (row.rfind("lbMatrixPeq", 0) == 0) return {kBandRole};
    if (row.rfind("lbMatrixXover", 0) == 0 || row.rfind("lbMatrixHpLp", 0) == 0) return kCrossoverRole;
    return {};
}
bool playsRole(const std::string& name, const std::vector<std::string>& roles) {
    return std::any_of(roles.begin(), roles.end(), [&](const std::string& r) { return name.find(r) != std::string::npos; });
}
// An equaliser's window is opened from an analog channel's band row this
// often in four.
constexpr int kBandsInFour = 3;
// The kind of window of the inputs' gain strips (windowOfRow), which a
// user with inputs linked for microphones opens first.
constexpr const char* kInputGainWindow = "GainIn";
bool micSwitch(const std::string& name) {
    return std::any_of(std::begin(kMicSwitches), std::end(kMicSwitches),
                       [&](const char* prefix) { return name.rfind(prefix, 0) == 0; });
}
// What a step just made usable on a window (the mic gain and +48V that Mic
// opens) is edited next this often in four, and a mic gain's steps then
// go up this often in four.
constexpr int kFollowUpInFour = 4;
constexpr int kRaiseOpenedInFour = 3;

// The channels a unit linked from the start keeps alike (inputs 1-4 in two
// pairs, outputs 1-2), by the letter that ends a window's or a control's
// name ("fmPeqOutB", "rzbLineInC", "lbMatrixGainInA").
bool ofLinkedChannel(const std::string& name) {
    const std::size_t n = name.size();
    if (n < 4 || name.find("Dante") != std::string::npos) return false;
    const char letter = name[n - 1];
    if (name.compare(n - 3, 2, "In") == 0) return letter >= 'A' && letter <= 'D';
    return n >= 5 && name.compare(n - 4, 3, "Out") == 0 && (letter == 'A' || letter == 'B');
}

TForm* mainWindow() { return LiveForms().empty() ? nullptr : LiveForms().front(); }

// The windows of controls on screen (a processing window): not the main
// window, not a question, not a busy window.
std::vector<TForm*> controlWindows() {
    std::vector<TForm*> out;
    for (TForm* f : FormsOnScreen())
        if (f != mainWindow() && !Asks(f) && !ShowsBusy(f)) out.push_back(f);
    return out;
}

std::vector<TControl*> controlsOf(TForm* form, bool editsOnly) {
    std::vector<TControl*> out;
    for (TControl* c : UsableControls(form)) {
        const ControlKind kind = KindOf(c);
        if (editKind(kind) || toggle(c) || (!editsOnly && (kind == ControlKind::Button || kind == ControlKind::Clickable)))
            out.push_back(c);
    }
    return out;
}

// A control of the form by name, if the hands can reach for it.
TControl* usable(TForm* form, const std::string& name) {
    if (!form || !form->Visible()) return nullptr;
    TControl* c = ControlNamed(form, name);
    const auto all = UsableControls(form);
    return c && std::find(all.begin(), all.end(), c) != all.end() ? c : nullptr;
}

template <class T>
T* pick(Rng& rng, const std::vector<T*>& items) {
    return items.empty() ? nullptr : items[static_cast<std::size_t>(rng.Below(static_cast<int>(items.size())))];
}

// How often a value edit takes a level (a slider, a typed number), a step
// or a choice (an up-down, a list), a toggle, as weights for each control.
constexpr int kLevelWeight = 3, kStepWeight = 2, kToggleWeight = 1;

// The windows of controls with a value to edit.
std::vector<TForm*> valueWindows() {
    std::vector<TForm*> windows;
    for (TForm* f : controlWindows())
        if (!controlsOf(f, true).empty()) windows.push_back(f);
    return windows;
}

} // namespace

Step::Moment Pace::NextMoment(bool operationRuns, bool onLine) {
    if (!FPlan.empty()) {
        const Intent next = FPlan.front().intent;
        const bool final = next == Intent::LinkButton || next == Intent::LockOk || next == Intent::QuitOk;
        return final ? Step::Moment::Level : Step::Moment::Now;
    }
    if (operationRuns) {
        if (FOperationSeen) return Step::Moment::Now;
        FOperationSeen = true;
        const int draw = FRng.Below(10);
        if (draw < kEndInTen) return Step::Moment::End;
        if (draw < kEndInTen + kClosingInTen) return Step::Moment::Closing;
        return Step::Moment::Now;
    }
    FOperationSeen = false;
    if (onLine && FRng.Below(kLevelOneIn) == 0) return Step::Moment::Level;
    return Step::Moment::Now;
}

std::optional<Step> Pace::Take(const Intended& next) {
    TForm* main = mainWindow();
    switch (next.intent) {
    case Intent::Burst: {
        TForm* form = FormNamed(next.form);
        TControl* c = usable(form, next.control);
        if (!c) return std::nullopt;
        return StepOnControl(FRng, form, c, form->Modal());
    }
    case Intent::LinkButton: {
        TControl* c = usable(main, kLinkButton);
        if (!c) return std::nullopt;
        return ClickOn(main, c);
    }
    case Intent::LockOpen: return Step{.kind = Step::Kind::Menu, .menu = {"Lock"}};
    case Intent::QuitOpen:
        if (FRng.Below(2) == 0) return Step{.kind = Step::Kind::CloseBox, .form = main ? main->Name() : ""};
        return Step{.kind = Step::Kind::Menu, .menu = {"File", "Exit"}};
    case Intent::FactoryOpen: return Step{.kind = Step::Kind::Menu, .menu = {"File", "Factory Default"}};
    case Intent::LockOk:
    case Intent::QuitOk:
    case Intent::FactoryOk: {
        TForm* dialog = FormNamed(next.intent == Intent::LockOk   ? kLockDialog
                                  : next.intent == Intent::QuitOk ? kQuitDialog
                                                                  : kFactoryDialog);
        TControl* c = usable(dialog, kOk);
        if (!c) return std::nullopt;
        return ClickOn(dialog, c);
    }
    }
    return std::nullopt;
}

std::optional<Step> Pace::Planned() {
    while (!FPlan.empty()) {
        const Intended next = FPlan.front();
        FPlan.pop_front();
        if (auto step = Take(next)) return step;
        // What the plan needed has gone (a window closed, the link went):
        // the user gives it up.
        FPlan.clear();
    }
    return std::nullopt;
}

void Pace::AfterControlStep(const Step& step) {
    if (!FPlan.empty() || FRng.Below(kBurstOneIn) != 0) return;
    TControl* c = ControlNamed(FormNamed(step.form), step.control);
    if (!c || !editKind(KindOf(c))) return;
    for (int n = FRng.Between(kBurstLeast, kBurstMost); n > 0; --n) FPlan.push_back({Intent::Burst, step.form, step.control});
}

std::optional<int> Pace::QuickPause() {
    if (FPlan.empty()) return std::nullopt;
    return FRng.Between(0, FPlan.front().intent == Intent::Burst ? kBurstPauseMostMs : kTrafficPauseMostMs);
}

std::optional<Step> Pace::BeginTraffic(bool mayQuit) {
    std::vector<TForm*> windows;
    for (TForm* f : controlWindows())
        if (!controlsOf(f, true).empty()) windows.push_back(f);
    TForm* form = pick(FRng, windows);
    if (!form || !FPlan.empty()) return std::nullopt;
    TControl* c = pick(FRng, controlsOf(form, true));
    for (int n = FRng.Between(kTrafficEditsLeast, kTrafficEditsMost); n > 0; --n)
        FPlan.push_back({Intent::Burst, form->Name(), c->Name()});
    std::vector<int> finals = kFinalWeights;
    if (!mayQuit) finals[2] = 0;
    switch (FRng.Pick(finals)) {
    case 0: FPlan.push_back({Intent::LinkButton, {}, {}}); break;
    case 1:
        FPlan.push_back({Intent::LockOpen, {}, {}});
        FPlan.push_back({Intent::LockOk, {}, {}});
        break;
    case 2:
        FPlan.push_back({Intent::QuitOpen, {}, {}});
        FPlan.push_back({Intent::QuitOk, {}, {}});
        break;
    default:
        FPlan.push_back({Intent::FactoryOpen, {}, {}});
        FPlan.push_back({Intent::FactoryOk, {}, {}});
        break;
    }
    return Planned();
}

std::optional<Step> Pace::OpenControlWindow() {
    if (!controlWindows().empty()) return std::nullopt;
    TForm* main = mainWindow();
    // The labels by the kind of window they open (the gain of every input,
    // the delay of every output...): a kind is as likely as any other
    // however many channels and rows it has, so the one matrix or delay
    // window is opened as often as the sixteen equalisers. A channel's name
    // opens its naming dialog, no window of controls.
    std::map<std::string, std::vector<TControl*>> rows;
    if (main)
        for (TControl* c : UsableControls(main)) {
            const std::string& name = c->Name();
            if (name.rfind(kDiagramLabel, 0) != 0 || name.find(kNameLabel) != std::string::npos) continue;
            rows[windowOfRow(diagramRow(name))].push_back(c);
        }
    if (rows.empty()) return std::nullopt;
    // The kinds of window in an order of the user's own, each once before
    // any again: over a sequence the user goes through them rather than
    // back to the same few.
    if (std::none_of(FRowsLeft.begin(), FRowsLeft.end(), [&](const std::string& r) { return rows.count(r) > 0; })) {
        FRowsLeft.clear();
        for (const auto& [name, labels] : rows) FRowsLeft.push_back(name);
        for (std::size_t i = FRowsLeft.size(); i > 1; --i)
            std::swap(FRowsLeft[i - 1], FRowsLeft[static_cast<std::size_t>(FRng.Below(static_cast<int>(i)))]);
        // Taken from the back: on a unit linked from the start, the inputs'
        // gain strips first, in the first round.
        const auto gainIn = std::find(FRowsLeft.begin(), FRowsLeft.end(), kInputGainWindow);
        if (FLinkedUnit && !std::exchange(FRoundsBegun, true) && gainIn != FRowsLeft.end()) std::iter_swap(gainIn, FRowsLeft.end() - 1);
    }
    while (!rows.count(FRowsLeft.back())) FRowsLeft.pop_back();
    const std::string kind = FRowsLeft.back();
    const std::vector<TControl*>& row = rows[kind];
    FRowsLeft.pop_back();
    // The inputs' gain strips of a linked unit: on a linked input, where its
    // microphone switches are.
    const auto linked = [](TControl* c) { return ofLinkedChannel(c->Name()); };
    std::vector<TControl*> labels =
        FLinkedUnit && kind == kInputGainWindow ? linkedFirst(row, linked, true) : linkedFirst(row, linked);
    // An equaliser's kind: mostly an analog channel's bands, which a Dante
    // output's crossover window has none of.
    std::vector<TControl*> bands;
    std::copy_if(labels.begin(), labels.end(), std::back_inserter(bands), [](TControl* c) {
        const std::string& name = c->Name();
        return playsRole(diagramRow(name), {kBandRole}) && name.back() >= 'A' && name.back() <= 'H';
    });
    if (!bands.empty() && FRng.Below(4) < kBandsInFour) labels = bands;
    TControl* label = pick(FRng, labels);
    FOpenedRow = diagramRow(label->Name());
    return ClickOn(main, label);
}

std::vector<TControl*> Pace::linkedFirst(std::vector<TControl*> controls, const std::function<bool(TControl*)>& linked,
                                         bool always) {
    if (!FLinkedUnit || (!always && FRng.Below(2) != 0)) return controls;
    std::vector<TControl*> members;
    std::copy_if(controls.begin(), controls.end(), std::back_inserter(members), linked);
    return members.empty() ? controls : members;
}

bool Pace::ValuesUp() { return !valueWindows().empty(); }

std::vector<std::string> Pace::newlyUsable(TForm* form) const {
    std::vector<std::string> names;
    if (form->Name() != FEditedOn) return names;
    for (TControl* c : controlsOf(form, true))
        if (std::find(FUsableBefore.begin(), FUsableBefore.end(), c->Name()) == FUsableBefore.end()) names.push_back(c->Name());
    return names;
}

bool Pace::OpenedSinceLastEdit() const {
    TForm* form = FormNamed(FEditedOn);
    if (!form || !form->Visible()) return false;
    return !newlyUsable(form).empty() ||
           std::any_of(FFollowUps.begin(), FFollowUps.end(), [&](const std::string& name) { return usable(form, name) != nullptr; });
}

std::optional<Step> Pace::FollowUp(TForm* form) {
    while (!FFollowUps.empty()) {
        const std::string name = FFollowUps.front();
        FFollowUps.erase(FFollowUps.begin());
        TControl* c = usable(form, name);
        if (!c) continue;
        Step step = StepOnControl(FRng, form, c, false);
        // A mic gain just opened starts at its lowest: the user mostly
        // raises it.
        if (step.kind == Step::Kind::UpDown && FRng.Below(4) < kRaiseOpenedInFour) step.item = 1;
        return step;
    }
    return std::nullopt;
}

std::optional<Step> Pace::CloseControlWindow() {
    TForm* form = pick(FRng, controlWindows());
    if (!form) return std::nullopt;
    return Step{.kind = Step::Kind::CloseBox, .form = form->Name()};
}

std::optional<Step> Pace::EditValue() {
    TForm* form = pick(FRng, valueWindows());
    if (!form) return std::nullopt;
    const std::vector<TControl*> all = controlsOf(form, true);
    // What an edit on this window made usable (Mic opens the mic gain and
    // +48V): the user mostly goes on with it, one control of each kind in
    // an order of the moment.
    std::vector<std::string> opened = newlyUsable(form);
    if (form->Name() != FEditedOn) FFollowUps.clear();
    if (!opened.empty() && FRng.Below(4) < kFollowUpInFour) {
        for (std::size_t i = opened.size(); i > 1; --i)
            std::swap(opened[i - 1], opened[static_cast<std::size_t>(FRng.Below(static_cast<int>(i)))]);
        for (const std::string& name : opened)
            if (std::none_of(FFollowUps.begin(), FFollowUps.end(), [&](const std::string& f) { return diagramRow(f) == diagramRow(name); }))
                FFollowUps.push_back(name);
    }
    FEditedOn = form->Name();
    FUsableBefore.clear();
    for (TControl* c : all) FUsableBefore.push_back(c->Name());
    if (auto followUp = FollowUp(form)) return followUp;
    const auto linked = [form](TControl* c) { return ofLinkedChannel(form->Name()) || ofLinkedChannel(c->Name()); };
    // A user who linked inputs for microphones: a linked input to Mic first.
    std::vector<TControl*> micLines;
    for (TControl* c : all)
        if (c->Name().rfind(kLineMicSwitch, 0) == 0 && linked(c)) micLines.push_back(c);
    if (!micLines.empty() && std::exchange(FMicFirst, false) && FRng.Below(4) < kMicFirstInFour)
        return StepOnControl(FRng, form, pick(FRng, micLines), false);
    const std::vector<TControl*> controls = linkedFirst(all, linked);
    if (controls.empty()) return std::nullopt;
    // On a window opened from a row of the diagram, what the row stands for
    // (an equaliser's bands, or its crossover) more often.
    const std::vector<std::string> roles = windowRoles(FOpenedRow);
    // A level (a slider, a number) more often than a step, a choice or a
    // toggle: a window of strips has as many toggles as levels. On a unit
    // linked from the start, a linked input's microphone switches more.
    std::vector<int> weights;
    for (TControl* c : controls) {
        const ControlKind kind = KindOf(c);
        int weight = kind == ControlKind::Slider || kind == ControlKind::Field ? kLevelWeight : toggle(c) ? kToggleWeight : kStepWeight;
        if (FLinkedUnit && micSwitch(c->Name()) && linked(c)) weight *= kMicSwitchTimes;
        if (playsRole(c->Name(), roles)) weight *= kRowRoleTimes;
        weights.push_back(weight);
    }
    return StepOnControl(FRng, form, controls[static_cast<std::size_t>(FRng.Pick(weights))], false);
}

std::optional<Step> Pace::Edit() {
    TForm* form = pick(FRng, controlWindows());
    TControl* c = form ? pick(FRng, controlsOf(form, false)) : nullptr;
    if (!c) return std::nullopt;
    return StepOnControl(FRng, form, c, false);
}

} // namespace randomuser

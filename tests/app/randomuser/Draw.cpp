#include "tests/app/randomuser/Draw.h"

#include "app/FMain.h"
#include "app/Globals.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestScreen.h"
#include "platform/ui/Vendor.h"
#include "tests/app/randomuser/Screen.h"
#include "tests/app/randomuser/Seam.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

namespace randomuser {

namespace {

// How often each kind of step is drawn, as weights; only the kinds that
// have something on screen to act on take part.
struct Weights {
    int answerBox = 30;       // a button of the message box up
    int keyToBox = 4;         // Return or Escape to it
    int modalQuestion = 35;   // a control of a modal window (it blocks the rest)
    int behindBox = 5;        // ... while a message box is up over it
    int leaveModal = 15;      // ... its answer buttons or its close box: the user wants on
    int menuBlocked = 3;      // the menu bar of a main window a modal window blocks
    int questionWhileBusy = 22;  // a question beside the others while a busy window is up
    int questionBeside = 3;   // ... while nothing is busy: the run should not end at its start
    int menu = 28;
    int control = 26;
    int closeBox = 12;
    int key = 6;
    int moveWhileBusy = 10;   // a busy window kept on top covers what the user wants
    int move = 3;
    int wait = 3;
    int topBar = 8;           // the main window's Store, Recall and link buttons
    int editValue = 20;       // a value on a window of controls up, nothing in the way
    int stayForErrands = 60;  // the quit dialog's Cancel, for a user whose errands are not all done
    int aheadInDialog = 30;   // what goes ahead in the modal window on top (a list's row, a field, OK)
    int aheadOnErrand = 300;  // ... for a user with errands: they came for what it does
};
constexpr Weights kWeights;

// In a dialog the user mostly goes ahead with what they opened it for:
// its buttons that go ahead, and what it is for (a list to choose from, a
// field to fill), are tried more often than leaving it.
constexpr int kAheadWeight = 4;
const std::vector<std::string> kAheadCaptions{"OK", "Yes", "Copy", "Set"};

// The top bar's buttons, and how often each is tried.
struct TopBarButton {
    const char* name;
    int weight;
};
constexpr TopBarButton kTopBar[] = {{"bStore", 3}, {"bRecall", 3}, {"rzbMenuLink", 1}};

// How often in ten the user edits values before reaching for the next
// errand: on three to six windows of controls in turn before the first
// (the one up closed, the next opened from the diagram), one to three
// before each later one, one to four values on each; then looks at them
// for a while (longer than the editor takes to send them and settle).
constexpr int kEditsBeforeInTen = 9;
constexpr int kWindowsBeforeLeast = 3, kWindowsBeforeMost = 6, kEditsOnAWindowMost = 4;
constexpr int kLaterWindowsBeforeLeast = 1, kLaterWindowsBeforeMost = 3;
constexpr int kLookLeastMs = 2500, kLookMostMs = 4000;

// A field of a dialog gets the unit's lock code this often in ten: the
// user knows it.
constexpr int kLockCodeInTen = 5;
// The connect window.
constexpr const char* kConnectWindow = "fmNetwork";
// What the user knows of the unit's ID and address (the unit's own, as it
// left the factory), and types into the ID/IP dialog's fields this often
// in four while the connect window is up: a user back in it after a cut
// checks the address to dial rather than making one up. On-line (over USB)
// the dialog is for giving the unit a new one.
struct KnownField {
    const char* field;
    const char* value;
};
constexpr KnownField kKnownFields[] = {{"edId", "1"},   {"edIp1", "192"}, {"edIp2", "168"},
                                       {"edIp3", "1"},  {"edIp4", "101"}};
constexpr int kKnownInFour = 3;
bool connectWindowUp() {
    TForm* connect = FormNamed(kConnectWindow);
    return connect && connect->Visible();
}
const char* knownValue(const std::string& field) {
    for (const KnownField& k : kKnownFields)
        if (field == k.field) return k.value;
    return nullptr;
}

// The errands, each with its entry point on the main window: a top-bar
// button or a menu row; and the operation it runs on the unit, if any (the
// unit's ID and address, set over USB, are none; nor is saving the
// settings to a preset file, which writes a file only).
struct Errand {
    const char* button;             // the top bar's button, or
    std::vector<std::string> menu;  // the menu path
    std::optional<OpKind> op;
};
// The ID/IP errand's entry.
constexpr const char* kIdIpMenu = "Setting ID/IP";
const std::vector<Errand> kErrands{
    {"bStore", {}, OpKind::Store},
    {"bRecall", {}, OpKind::Recall},
    {nullptr, {"File", "Factory Default"}, OpKind::FactoryDefault},
    {nullptr, {"File", "Open"}, OpKind::PresetFile},
    {nullptr, {"File", "Upload"}, OpKind::Upload},
    {nullptr, {"File", "Download"}, OpKind::Download},
    {nullptr, {"Copy"}, OpKind::ReadBack},
    {nullptr, {"Link"}, OpKind::ReadBack},
    {nullptr, {kIdIpMenu}, std::nullopt},
    {nullptr, {"File", "Save"}, std::nullopt},
};
// The errands that put a whole preset in place; one of them comes first
// this often in eight, and the others third and fourth. The errands that
// write a file (an upload, the settings saved to a preset file); one of
// them comes second this often in three.
constexpr OpKind kPresetFirst[] = {OpKind::FactoryDefault, OpKind::Recall, OpKind::PresetFile};
constexpr int kPresetFirstInEight = 7;
constexpr int kFileSecondInThree = 2;
const std::vector<int> kPresetFirstWeights{2, 3, 3};
bool putsAPreset(const Errand& e) {
    return e.op && std::find(std::begin(kPresetFirst), std::end(kPresetFirst), *e.op) != std::end(kPresetFirst);
}
bool writesAFile(const Errand& e) {
    return e.op == OpKind::Upload || (e.menu.size() == 2 && e.menu[1] == "Save");
}
// The ID/IP errand comes first on a USB unit once in so many sequences.
constexpr int kIdIpFirstOneIn = 2;
// How many times in a row the user reaches for an errand that never showed
// its busy window.
constexpr int kErrandTriesMost = 3;
// Nothing in particular, once in so many sequences.
constexpr int kNoErrandOneIn = 8;
// How often the errand's entry is reached for, beside the other kinds of
// step: while the main window can be reached, and far more once the editor
// shows it is on-line and nothing is in the way (the user waited for it).
constexpr int kErrandWeight = 4;
constexpr int kErrandWeightWhenReady = 300;
// How often in ten a user about to reach for the errand with no window of
// controls up opens one first, to edit in as the operation ends.
constexpr int kOpenFirstInTen = 5;
// Its button that scans for the unit (kConnectWindow): a user with errands
// left, back in the connect window after a cut, mostly connects again.
constexpr const char* kScanButton = "btnOK";
constexpr int kScanWeight = 300;
// The question the close box and File > Exit ask.
constexpr const char* kQuitDialog = "fmExit";
// How often in ten a click or a drag is a hand's, the button held about
// 100 ms with the program running meanwhile; the others are at once.
constexpr int kHeldInTen = 5;
// How often in ten a user with an errand waits while a busy window is up.
constexpr int kWaitWhenBusyInTen = 5;
// Once in so many steps drawn with nothing in the way, on-line, the user
// edits in a burst and then takes the link button, Lock or the quit in the
// middle of the traffic (Pace.h).
constexpr int kTrafficOneIn = 20;
// The link button, and what it reads on-line.
constexpr const char* kLinkButton = "rzbMenuLink";
constexpr const char* kOnLine = "OnLine";

// The rows the user in a hurry reaches for: the file loads start an
// operation with no question first, mostly with a file of the kind their
// dialog lists, and the quit. Every other row is as likely as any other.
struct Hurry {
    const char* row;
    int weight;
    const char* file;  // mostly answered with, if anything
};
constexpr Hurry kHurry[] = {
    {"Open", 8, "good.prs"}, {"Download", 8, "good.unt"}, {"Upload", 6, "new"},          {"Save", 1, "new"},
    {"Exit", 2, nullptr},    {"Factory Default", 5, nullptr},
};
const Hurry* hurryOf(const std::string& row) {
    for (const Hurry& h : kHurry)
        if (row == h.row) return &h;
    return nullptr;
}

// Numbers a user types: plain, signed, fractional, out of every range,
// and the unit's lock code; levels below 0 dB as often as not (a
// crosspoint or a gain is mostly turned down from its default at the top).
const std::vector<std::string> kNumbers{"0",    "1",  "12",  "-6",  "0.5",   "250",  "1000", "99999",
                                        "0958", "-",  "-3",  "-10", "-20.5", "-40",  "-1.5", "-15"};

// A number near the one a field shows ("-3.5 dB": -4.5, 6.5 ...), as a user
// nudges a value: written with "." whatever the locale. Nothing when the
// field shows no number.
std::optional<std::string> nearShown(Rng& rng, const std::string& shown) {
    const char* begin = shown.data();
    const char* end = begin + shown.size();
    while (begin < end && *begin == ' ') ++begin;
    double value = 0;
    const auto read = std::from_chars(begin, end, value);
    if (read.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    static constexpr double kNudges[] = {-10, -3, -1, -0.5, 0.5, 1, 3, 10};
    const long long tenths = std::llround((value + kNudges[rng.Below(static_cast<int>(std::size(kNudges)))]) * 10);
    const long long whole = std::llabs(tenths) / 10, tenth = std::llabs(tenths) % 10;
    return (tenths < 0 ? "-" : "") + std::to_string(whole) + (tenth ? "." + std::to_string(tenth) : "");
}
// How often in two a number typed into a processing window's field is one
// near what it shows.
constexpr int kNearInTwo = 1;
// How often in four an up-down at an end of its range is stepped away from
// it.
constexpr int kAwayFromTheEndInFour = 3;

template <class T>
T pickFrom(Rng& rng, const std::vector<T>& items) {
    return items[static_cast<std::size_t>(rng.Below(static_cast<int>(items.size())))];
}

TForm* pickForm(Rng& rng, const std::vector<TForm*>& forms, const std::function<int(TForm*)>& weight) {
    std::vector<int> weights;
    for (TForm* f : forms) weights.push_back(weight(f));
    return forms[static_cast<std::size_t>(rng.Pick(weights))];
}

bool goesAhead(TControl* c) {
    return KindOf(c) == ControlKind::Button &&
           std::find(kAheadCaptions.begin(), kAheadCaptions.end(), c->Caption()) != kAheadCaptions.end();
}

// A control of the form, each as likely as any other; in a dialog, what
// goes ahead (its buttons that do, its lists and fields) more often than
// what leaves or does nothing.
TControl* pickControl(Rng& rng, TForm* form, bool dialog) {
    const std::vector<TControl*> usable = UsableControls(form);
    if (!dialog) return pickFrom(rng, usable);
    std::vector<int> weights;
    for (TControl* c : usable) {
        const ControlKind kind = KindOf(c);
        const bool ahead = goesAhead(c) || kind == ControlKind::Field || kind == ControlKind::Surface;
        weights.push_back(ahead ? kAheadWeight : 1);
    }
    return usable[static_cast<std::size_t>(rng.Pick(weights))];
}

Step onControl(Rng& rng, TForm* form, bool dialog = false, bool aheadOnly = false) {
    TControl* c = pickControl(rng, form, dialog);
    if (aheadOnly) {
        // A dialog of toggles (the links) is for setting some before going
        // ahead: a toggle as often as what goes ahead, however many there are.
        std::vector<TControl*> ahead, toggles;
        for (TControl* a : UsableControls(form)) {
            if (goesAhead(a) || KindOf(a) == ControlKind::Field || KindOf(a) == ControlKind::Surface) ahead.push_back(a);
            if (dynamic_cast<TVrPowerButton*>(a)) toggles.push_back(a);
        }
        if (!toggles.empty() && (ahead.empty() || rng.Below(2) == 0)) c = pickFrom(rng, toggles);
        else if (!ahead.empty()) c = pickFrom(rng, ahead);
    }
    return StepOnControl(rng, form, c, dialog);
}

} // namespace

Step ClickOn(TForm* form, TControl* control) {
    return Step{.kind = Step::Kind::Click, .form = form->Name(), .control = control->Name(), .x = control->Width() / 2,
                .y = control->Height() / 2};
}

Step StepOnControl(Rng& rng, TForm* form, TControl* c, bool dialog) {
    Step s;
    s.form = form->Name();
    s.control = c->Name();
    const int w = std::max(1, c->Width()), h = std::max(1, c->Height());
    auto anywhere = [&](int& x, int& y) {
        x = rng.Below(w);
        y = rng.Below(h);
    };
    s.kind = Step::Kind::Click;
    s.x = w / 2;
    s.y = h / 2;
    switch (KindOf(c)) {
    case ControlKind::Field:
        // A number is left with Tab as often as with Return: the focus
        // leaving the field commits it as Return does.
        s.kind = Step::Kind::Type;
        if (const char* known = dialog && connectWindowUp() ? knownValue(c->Name()) : nullptr;
            known && rng.Below(4) < kKnownInFour)
            s.text = known;
        else if (const auto near = !dialog && rng.Below(2) < kNearInTwo ? nearShown(rng, static_cast<TEdit*>(c)->Text()) : std::nullopt)
            s.text = *near;
        else
            s.text = dialog && rng.Below(10) < kLockCodeInTen ? "0958" : pickFrom(rng, kNumbers);
        s.text += rng.Below(2) ? " Return" : " Tab";
        break;
    case ControlKind::List: {
        const int items = static_cast<TComboBox*>(c)->ItemCount();
        if (items > 0) {
            s.kind = Step::Kind::Choose;
            s.item = rng.Below(items);
        }
        break;
    }
    case ControlKind::Stepper: {
        s.kind = Step::Kind::UpDown;
        s.item = rng.Below(2) ? 1 : -1;
        // At an end of its range (a crosspoint at 0 dB, its top) the user
        // mostly steps the way that shows a change.
        if (const auto* ud = dynamic_cast<TUpDown*>(c); ud && ud->Max() - ud->Min() > 1 && rng.Below(4) < kAwayFromTheEndInFour) {
            if (ud->Position() >= ud->Max()) s.item = -1;
            else if (ud->Position() <= ud->Min()) s.item = 1;
        }
        break;
    }
    case ControlKind::Slider:
    case ControlKind::Surface: {
        // A dialog's surface is mostly a list to choose from.
        const int how = dialog && KindOf(c) == ControlKind::Surface ? 6 + rng.Below(10) : rng.Below(10);
        anywhere(s.x, s.y);
        if (how < 4) {
            s.kind = Step::Kind::Drag;
            // A slider's thumb is taken hold of half the time.
            if (auto* slider = dynamic_cast<TTrackBar*>(c); slider && rng.Below(2)) {
                const TestScreen::Point thumb = TestScreen::SliderThumb(slider);
                s.x = thumb.x;
                s.y = thumb.y;
            }
            anywhere(s.x2, s.y2);
        } else if (how < 6) {
            s.kind = Step::Kind::Wheel;
            s.x2 = rng.Below(2) ? 120 : -120;
        }
        break;
    }
    default: break;
    }
    return s;
}

void Drawer::DrawErrand() {
    FErrands.clear();
    FErrandAt = 0;
    FLastErrand.reset();
    if (FRng.Below(kNoErrandOneIn) == 0) return;
    // One errand after the other, in an order of the user's own, and from
    // the first again once all are done.
    for (std::size_t i = 0; i < kErrands.size(); ++i) FErrands.push_back(static_cast<int>(i));
    for (std::size_t i = FErrands.size(); i > 1; --i) std::swap(FErrands[i - 1], FErrands[static_cast<std::size_t>(FRng.Below(static_cast<int>(i)))]);
    // Mostly one that puts a whole preset in place first (a factory
    // default, a recall, a preset file), over the values the user edits
    // before it: what it leaves against those is held; then, half the
    // time, one that writes a file, held against what it was written from.
    const auto bringTo = [&](std::size_t to, const std::function<bool(const Errand&)>& which) {
        std::vector<std::size_t> fit;
        for (std::size_t i = to; i < FErrands.size(); ++i)
            if (which(kErrands[static_cast<std::size_t>(FErrands[i])])) fit.push_back(i);
        if (fit.empty()) return;
        const std::size_t from = fit[static_cast<std::size_t>(FRng.Below(static_cast<int>(fit.size())))];
        std::rotate(FErrands.begin() + static_cast<std::ptrdiff_t>(to), FErrands.begin() + static_cast<std::ptrdiff_t>(from),
                    FErrands.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    };
    // A factory default less often: the user also reaches for one in the
    // middle of traffic (Pace.h).
    if (FRng.Below(8) < kPresetFirstInEight) {
        const OpKind first = kPresetFirst[static_cast<std::size_t>(FRng.Pick(kPresetFirstWeights))];
        bringTo(0, [first](const Errand& e) { return e.op == first; });
    }
    if (FRng.Below(3) < kFileSecondInThree) bringTo(1, writesAFile);
    // The other two that put a preset in place come next.
    bringTo(2, putsAPreset);
    bringTo(3, putsAPreset);
    DrawEditsBefore();
}

void Drawer::DrawEditsBefore() {
    const bool first = FErrandAt == 0;
    FWindowsBefore = FRng.Below(10) < kEditsBeforeInTen
                         ? FRng.Between(first ? kWindowsBeforeLeast : kLaterWindowsBeforeLeast,
                                        first ? kWindowsBeforeMost : kLaterWindowsBeforeMost)
                         : 0;
    // The edits are for an operation to meet as it ends, or a preset file
    // saved to hold; the ID and the address take none.
    if (!FErrands.empty()) {
        const Errand& next = kErrands[static_cast<std::size_t>(FErrands[FErrandAt % FErrands.size()])];
        if (!next.op && !writesAFile(next)) FWindowsBefore = 0;
    }
    FEditsOnWindow = 0;
    FOpenNext = false;
}

void Drawer::KnowUsbUnit(bool usb) {
    if (!usb || FErrands.empty() || FRng.Below(kIdIpFirstOneIn) != 0) return;
    const auto idIp = std::find_if(FErrands.begin(), FErrands.end(), [](int i) {
        const Errand& e = kErrands[static_cast<std::size_t>(i)];
        return !e.menu.empty() && e.menu.front() == kIdIpMenu;
    });
    if (idIp == FErrands.end()) return;
    std::rotate(FErrands.begin(), idIp, idIp + 1);
    FWindowsBefore = 0;
}

std::string Drawer::ErrandText() const {
    if (FErrands.empty()) return "none";
    std::string text;
    for (int i : FErrands) {
        const Errand& e = kErrands[static_cast<std::size_t>(i)];
        std::string what = e.button ? e.button : "";
        for (const std::string& m : e.menu) what += (what.empty() ? "" : " > ") + m;
        text += (text.empty() ? "" : ", ") + what;
    }
    return text;
}

std::vector<OpKind> Drawer::ErrandOperations() const {
    std::vector<OpKind> ops;
    for (int i : FErrands)
        if (const auto& op = kErrands[static_cast<std::size_t>(i)].op) ops.push_back(*op);
    return ops;
}

int Drawer::Pause() {
    // A burst, or traffic planned, goes on at once.
    if (const auto quick = FPace.QuickPause()) return *quick;
    // After reaching for the errand's entry the user looks at what it opens;
    // after the edits before it, at the values.
    if (std::exchange(FErrandTaken, false)) return FRng.Between(300, 1500);
    if (std::exchange(FLooks, false)) return FRng.Between(kLookLeastMs, kLookMostMs);
    // A user with an errand mostly waits while the editor shows it is busy.
    const auto forms = FormsOnScreen();
    if (!FErrands.empty() && std::any_of(forms.begin(), forms.end(), ShowsBusy) && FRng.Below(10) < kWaitWhenBusyInTen)
        return FRng.Between(800, 3000);
    switch (FRng.Pick({15, 25, 25, 20, 12, 3})) {
    case 0: return 0;
    case 1: return FRng.Between(1, 60);
    case 2: return FRng.Between(60, 200);
    case 3: return FRng.Between(200, 500);
    case 4: return FRng.Between(500, 1200);
    default: return FRng.Between(1500, 3000);
    }
}

std::string Drawer::FileAnswer(const std::string& row, bool errand) {
    // A user who came for it mostly has the file at hand.
    const Hurry* hurry = hurryOf(row);
    if (hurry && hurry->file && FRng.Below(errand ? 10 : 4) != 0) return hurry->file;
    return kFileAnswers[static_cast<std::size_t>(FRng.Pick({30, 30, 10, 10, 10, 10}))];
}

Step::Moment Drawer::Moment() {
    TControl* link = LiveForms().empty() ? nullptr : ControlNamed(LiveForms().front(), kLinkButton);
    return FPace.NextMoment(fmMain->CurrentOperation() != TfmMain::Operation::None, link && link->Caption() == kOnLine);
}

std::optional<Step> Drawer::EditBefore() {
    // The window the last one was closed for.
    if (std::exchange(FOpenNext, false))
        if (auto open = FPace.OpenControlWindow()) return open;
    // What the edits made usable on the window up (Mic: the mic gain and
    // +48V) is more to edit there, however many were planned.
    if (FEditsOnWindow == 0 && FPace.OpenedSinceLastEdit()) FEditsOnWindow = 1;
    if (FEditsOnWindow > 0) {
        if (auto edit = FPace.EditValue()) {
            if (--FEditsOnWindow == 0 && FWindowsBefore == 0) FLooks = true;
            return edit;
        }
        FEditsOnWindow = 0;  // the window went
    }
    if (FWindowsBefore == 0) return std::nullopt;
    --FWindowsBefore;
    FEditsOnWindow = FRng.Between(1, kEditsOnAWindowMost);
    if (auto close = FPace.CloseControlWindow()) {
        FOpenNext = true;
        return close;
    }
    return FPace.OpenControlWindow();
}

Step Drawer::Drawn(Step step) {
    // A hand holds the button a while, or clicks in a flash; a drag held
    // for a while of its own, so that its release meets the level traffic
    // wherever it is.
    if (step.kind == Step::Kind::Click || step.kind == Step::Kind::Drag) step.held = FRng.Below(10) < kHeldInTen;
    if (step.held && step.kind == Step::Kind::Drag) step.holdMs = FRng.Between(1, 15) * 10;
    return step;
}

Step Drawer::Next(Step::Moment moment) {
    if (auto planned = FPace.Planned()) return Drawn(*planned);
    if (moment == Step::Moment::End || moment == Step::Moment::Closing)
        if (auto edit = FPace.Edit()) {
            FPace.AfterControlStep(*edit);
            return Drawn(*edit);
        }
    const std::vector<TForm*> forms = FormsOnScreen();
    const std::vector<std::string> box = TestScreen::MessageBoxButtons();
    TForm* main = LiveForms().front();
    const bool busy = std::any_of(forms.begin(), forms.end(), ShowsBusy);
    if (busy) FBusySinceErrand = true;
    // A question beside the others is answered by its own option only, so
    // that how often it is weighs as the screen says.
    std::vector<TForm*> modal, beside, usable;
    for (TForm* f : forms) {
        if (UsableControls(f).empty()) continue;
        if (f->Modal()) modal.push_back(f);
        else if (Asks(f)) beside.push_back(f);
        if (f->Modal() || !Asks(f)) usable.push_back(f);
    }

    std::vector<int> weights;
    std::vector<std::function<Step()>> makes;
    auto option = [&](bool available, int weight, std::function<Step()> make) {
        if (!available) return;
        weights.push_back(weight);
        makes.push_back(std::move(make));
    };
    option(!box.empty(), kWeights.answerBox, [&] { return Step{.kind = Step::Kind::Answer, .text = pickFrom(FRng, box)}; });
    option(!box.empty(), kWeights.keyToBox,
           [&] { return Step{.kind = Step::Kind::Key, .text = FRng.Below(2) ? "Return" : "Escape"}; });
    // A message box up is over every window: the user answers it, and
    // only now and then clicks at a window behind it.
    option(!modal.empty(), box.empty() ? kWeights.modalQuestion : kWeights.behindBox,
           [&] { return onControl(FRng, pickFrom(FRng, modal), true); });
    // The modal window on top, the newest: the one the user just opened.
    // Not the quit dialog: that the user answers as any question.
    option(!modal.empty() && box.empty() && modal.back()->Name() != kQuitDialog,
           FErrands.empty() ? kWeights.aheadInDialog : kWeights.aheadOnErrand,
           [&] { return onControl(FRng, modal.back(), true, true); });
    // Answered with its own buttons; while a busy window is up the user in
    // a hurry goes ahead more often than not.
    option(!beside.empty(), busy ? kWeights.questionWhileBusy : kWeights.questionBeside, [&] {
        TForm* f = pickFrom(FRng, beside);
        const std::vector<TControl*> answers = AnswerButtons(f);
        if (answers.empty()) return onControl(FRng, f);
        std::vector<int> weights;
        for (TControl* c : answers) weights.push_back(busy && (c->Caption() == "OK" || c->Caption() == "Yes") ? 3 : 1);
        TControl* c = answers[static_cast<std::size_t>(FRng.Pick(weights))];
        return ClickOn(f, c);
    });
    // A user who came for errands and has not done them all mostly thinks
    // better of quitting (a planned quit in the middle of traffic goes on).
    if (!modal.empty() && modal.back()->Name() == kQuitDialog && !FErrands.empty() && FErrandAt < FErrands.size()) {
        TForm* quit = modal.back();
        TControl* cancel = nullptr;
        for (TControl* c : AnswerButtons(quit))
            if (c->Caption() == "Cancel") cancel = c;
        option(cancel != nullptr, kWeights.stayForErrands, [quit, cancel] { return ClickOn(quit, cancel); });
    }
    if (!modal.empty() && box.empty() && modal.back()->Name() == kConnectWindow && !FErrands.empty()) {
        TForm* connect = modal.back();
        const std::vector<TControl*> controls = UsableControls(connect);
        TControl* scan = ControlNamed(connect, kScanButton);
        option(std::find(controls.begin(), controls.end(), scan) != controls.end(), kScanWeight,
               [connect, scan] { return ClickOn(connect, scan); });
    }
    option(!modal.empty(), kWeights.leaveModal, [&] {
        TForm* f = pickFrom(FRng, modal);
        const std::vector<TControl*> answers = AnswerButtons(f);
        if (answers.empty() || FRng.Below(4) == 0) return Step{.kind = Step::Kind::CloseBox, .form = f->Name()};
        return ClickOn(f, pickFrom(FRng, answers));
    });
    option(main->Visible(), TestDriver::WindowBlocked(main) ? kWeights.menuBlocked : kWeights.menu, [&] {
        const std::vector<TestScreen::MenuEntry> entries = TestScreen::MenuBarEntries(main);
        if (entries.empty()) return Step{.kind = Step::Kind::Wait};
        // An entry with more behind it is tried more often.
        std::vector<int> behind;
        for (const auto& e : entries) behind.push_back(1 + e.rows);
        return Step{.kind = Step::Kind::Menu, .menu = {entries[static_cast<std::size_t>(FRng.Pick(behind))].caption}};
    });
    std::vector<TControl*> topBar;
    std::vector<int> topBarWeights;
    const std::vector<TControl*> mainControls = UsableControls(main);
    for (const TopBarButton& b : kTopBar) {
        TControl* c = ControlNamed(main, b.name);
        if (c && std::find(mainControls.begin(), mainControls.end(), c) != mainControls.end()) {
            topBar.push_back(c);
            topBarWeights.push_back(b.weight);
        }
    }
    const bool mainReached = main->Visible() && !TestDriver::WindowBlocked(main);
    // Ready: nothing in the way. Off-line, the errand needs the unit first:
    // the link button.
    TControl* link = ControlNamed(main, kLinkButton);
    const bool ready = mainReached && modal.empty() && !busy && box.empty() && link;
    const bool online = link && link->Caption() == kOnLine;
    // The quit among them only once two errands are done: it ends the
    // sequence.
    if (ready && online && FRng.Below(kTrafficOneIn) == 0)
        if (auto traffic = FPace.BeginTraffic(FErrands.empty() || FErrandAt >= 2)) return Drawn(*traffic);
    option(!FErrands.empty() && mainReached, ready ? kErrandWeightWhenReady : kErrandWeight, [&] {
        // Values edited first, on a window of controls (opened from the
        // diagram when none is up), then looked at.
        if (online) {
            if (auto edit = EditBefore()) return *edit;
        }
        if (online && FRng.Below(10) < kOpenFirstInTen)
            if (auto open = FPace.OpenControlWindow()) return *open;
        // An errand reached for whose busy window never came (its dialog
        // left, refused, or not opened at all; the ID and address, which
        // show none, each time) is reached for again, a few times;
        // otherwise one errand leads to the next.
        const bool again = FLastErrand && !FBusySinceErrand && FErrandTries < kErrandTriesMost;
        const int index = again ? *FLastErrand : FErrands[FErrandAt % FErrands.size()];
        const Errand& e = kErrands[static_cast<std::size_t>(index)];
        if (online) {
            if (again) {
                ++FErrandTries;
            } else {
                ++FErrandAt;
                FErrandTries = 1;
            }
            FLastErrand = index;
            FBusySinceErrand = false;
            DrawEditsBefore();
        }
        FErrandTaken = true;
        const char* button = online ? e.button : kLinkButton;
        if (!button) return Step{.kind = Step::Kind::Menu, .menu = e.menu};
        TControl* c = ControlNamed(main, button);
        return Step{.kind = Step::Kind::Click, .form = main->Name(), .control = button,
                    .x = c ? c->Width() / 2 : 0, .y = c ? c->Height() / 2 : 0};
    });
    option(!topBar.empty() && mainReached, kWeights.topBar, [&] {
        return ClickOn(main, topBar[static_cast<std::size_t>(FRng.Pick(topBarWeights))]);
    });
    // What the windows of controls are for: their values.
    option(ready && online && Pace::ValuesUp(), kWeights.editValue, [&] {
        auto edit = FPace.EditValue();
        if (!edit) return Step{.kind = Step::Kind::Wait};
        FPace.AfterControlStep(*edit);
        return *edit;
    });
    option(!usable.empty(), kWeights.control, [&] {
        const Step step = onControl(FRng, pickForm(FRng, usable, [&](TForm* f) {
                                        return TestDriver::WindowBlocked(f) ? 1 : f == main || Asks(f) ? 3 : 2;
                                    }));
        FPace.AfterControlStep(step);
        return step;
    });
    option(!forms.empty(), kWeights.closeBox, [&] {
        // The main window's, which asks to quit, less often while errands
        // are left.
        const int mainWeight = FErrands.empty() ? 6 : 2;
        TForm* f = pickForm(FRng, forms, [&](TForm* f) { return f == main ? mainWeight : Asks(f) || ShowsBusy(f) ? 2 : 1; });
        return Step{.kind = Step::Kind::CloseBox, .form = f->Name()};
    });
    option(true, kWeights.key, [&] {
        static const std::vector<std::string> keys{"Return", "Return", "Escape", "Escape", "Tab"};
        return Step{.kind = Step::Kind::Key, .text = pickFrom(FRng, keys)};
    });
    option(forms.size() >= 2, busy ? kWeights.moveWhileBusy : kWeights.move, [&] {
        TForm* f = pickForm(FRng, forms, [](TForm* f) { return ShowsBusy(f) ? 4 : 1; });
        const int dx = (FRng.Below(2) ? 1 : -1) * FRng.Between(150, 400);
        const int dy = (FRng.Below(2) ? 1 : -1) * FRng.Between(0, 250);
        return Step{.kind = Step::Kind::MoveWindow, .form = f->Name(), .x = dx, .y = dy};
    });
    option(true, kWeights.wait, [] { return Step{.kind = Step::Kind::Wait}; });
    return Drawn(makes[static_cast<std::size_t>(FRng.Pick(weights))]());
}

int Drawer::Row(const std::vector<TestDriver::MenuRow>& rows) {
    std::vector<int> enabled, weights;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].separator && rows[i].enabled) {
            enabled.push_back(static_cast<int>(i));
            const Hurry* hurry = hurryOf(rows[i].caption);
            weights.push_back(hurry ? hurry->weight : 1);
        }
    if (enabled.empty() || FRng.Below(20) == 0) return -1;
    return enabled[static_cast<std::size_t>(FRng.Pick(weights))];
}

} // namespace randomuser

#pragma once
// The random user's pace, beside what Draw.h draws step by step: what the
// faults of timing need a user to do.
//   - A burst: several quick steps on one control (a slider dragged and
//     turned again, an up-down clicked on, a field typed into again).
//   - Steps at an operation's end: once an operation runs, the user mostly
//     watches for its end, and acts as it awaits only the answer that ends
//     it, or right after its busy window has gone (an edit, mostly).
//   - Steps as level traffic comes and goes: taken as a level request goes
//     out, a held drag let go some while later.
//   - In the middle of traffic: a burst of edits on a window of controls,
//     then the link button, Lock Setting's OK or the quit dialog's OK as a
//     level request goes out, or a factory default confirmed at once,
//     while the edits are still on their way.
// The steps in between stay the drawer's; each planned step is taken only
// when what it acts on is still on screen, or the plan is dropped.

#include "tests/app/randomuser/Rng.h"
#include "tests/app/randomuser/Steps.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TForm;
class TControl;

namespace randomuser {

class Pace {
public:
    explicit Pace(Rng& rng) : FRng(rng) {}

    // The moment the next step waits for: a plan's own, or once for each
    // operation the program runs, its end or its closing; now and then, on
    // a link with no operation (which holds the level requests back), a
    // level request going out.
    Step::Moment NextMoment(bool operationRuns, bool onLine);
    // The next step of a burst or plan under way, if its window and control
    // are still there; the plan is dropped otherwise.
    std::optional<Step> Planned();
    // A step on a control was drawn: a burst on it may follow.
    void AfterControlStep(const Step& step);
    // The pause before a burst's next step.
    std::optional<int> QuickPause();
    // Maybe begins a plan of traffic, with its first step: a window of
    // controls must be up and the link on-line, nothing in the way. The
    // quit ends it only when `mayQuit`.
    std::optional<Step> BeginTraffic(bool mayQuit);
    // An edit on a window of controls, for a step at an operation's end.
    std::optional<Step> Edit();
    // An edit of a value (a field, a slider, an up-down, a list) on a
    // window of controls up, for the edits before an errand.
    std::optional<Step> EditValue();
    // Whether a window of controls with a value to edit is up.
    static bool ValuesUp();
    // Whether a value edit made more usable on its window (Mic, the mic
    // gain and +48V) that the user has not gone on with yet: the next
    // EditValue does, one control of each kind opened.
    bool OpenedSinceLastEdit() const;
    // The close box of a window of controls up, to open another.
    std::optional<Step> CloseControlWindow();
    // Before an operation the user mostly has a window of controls up, to
    // edit in as the operation ends: when none is, a click on a diagram
    // label of the main window, which opens one (the kinds of window the
    // diagram's rows open in an order of the user's own, each once before
    // any again).
    std::optional<Step> OpenControlWindow();
    // The unit has channels linked from the start, set up by this user in
    // an earlier session: the user edits them half the time.
    void KnowLinkedUnit(bool linked) { FLinkedUnit = FMicFirst = linked; }

private:
    enum class Intent { Burst, LinkButton, LockOpen, LockOk, QuitOpen, QuitOk, FactoryOpen, FactoryOk };
    struct Intended {
        Intent intent;
        std::string form, control;  // Burst
    };
    std::optional<Step> Take(const Intended& next);

    Rng& FRng;
    std::deque<Intended> FPlan;
    bool FOperationSeen = false;  // an operation runs, and its moment was drawn
    bool FLinkedUnit = false;
    // A user who linked inputs for microphones switches one to Mic first,
    // on the first of their gain strips the user edits.
    bool FMicFirst = false;
    // The diagram row the last window was opened from ("lbMatrixPeqOut"):
    // on it the user mostly edits what that row stands for.
    std::string FOpenedRow;
    // The kinds of window not yet opened in this round (OpenControlWindow).
    std::vector<std::string> FRowsLeft;
    bool FRoundsBegun = false;
    // The window the last value edit was drawn on, and what was usable on
    // it then; what an edit there made usable and the user goes on with,
    // one control of each kind (the mic gain's steps, +48V).
    std::string FEditedOn;
    std::vector<std::string> FUsableBefore;
    std::vector<std::string> FFollowUps;
    std::vector<std::string> newlyUsable(TForm* form) const;
    std::optional<Step> FollowUp(TForm* form);
    // Half the time on a linked unit (`always`: every time), those of
    // `controls` that stand for a linked channel, if any; `controls`
    // otherwise.
    std::vector<TControl*> linkedFirst(std::vector<TControl*> controls, const std::function<bool(TControl*)>& linked,
                                       bool always = false);
};

} // namespace randomuser

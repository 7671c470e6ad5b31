#pragma once
// What the random user does next, drawn from what is on screen: the main
// menu's entries and the rows they open, the controls of the windows shown,
// the close boxes, the keys, the answers to the message box up, a window
// dragged aside. A seed gives the same draws; what they pick depends on the
// screen at that moment, and the step is noted as it was taken.
//
// The user is in a hurry: the questions up (a message box, a dialog, the
// quit dialog beside the main window) and the menus are tried often, a busy
// window is dragged aside to reach what it covers, and the pauses are short.
// Each sequence has an errand, an operation the user came for, and in a
// dialog the user mostly goes ahead: every operation is reached often.

#include "platform/ui/TestDriver.h"
#include "tests/app/randomuser/Pace.h"
#include "tests/app/randomuser/Rng.h"
#include "tests/app/randomuser/Steps.h"

#include <optional>
#include <string>
#include <vector>

namespace randomuser {

// The unit, drawn to fit the user's errands (their operations, in the
// user's order): a unit that fails inside an operation fails inside one
// the user came for.
UnitVariant DrawUnit(Rng& rng, const std::vector<OpKind>& errands);

// A step on `control` of `form`, as its kind takes it: a number typed into a
// field (ended by Return or Tab alike), an item chosen, an up-down's half
// clicked, a slider or surface dragged, turned or clicked, anything else
// clicked. `dialog`: in a modal window, where a field gets the lock code
// half the time.
Step StepOnControl(Rng& rng, TForm* form, TControl* control, bool dialog);
// A click at the middle of `control` of `form`.
Step ClickOn(TForm* form, TControl* control);

class Drawer {
public:
    explicit Drawer(std::uint64_t seed) : FRng(seed), FPace(FRng) {}

    // How many steps a sequence has.
    int SequenceLength() { return FRng.Between(80, 150); }
    // What the user came to do this time (operations on the unit, one
    // after the other, or nothing in particular): the entry point of the
    // one at hand, on the main window, is reached for more often than the
    // rest. Drawn once, first: the unit is drawn to fit them.
    void DrawErrand();
    // The errands in a few words ("bStore, File > Upload, ..."), or "none".
    std::string ErrandText() const;
    // The operations the errands run on the unit, in the user's order.
    std::vector<OpKind> ErrandOperations() const;
    // The pause before the next step, as the screen is now.
    int Pause();
    // The answer the next file dialog gets (one of kFileAnswers); after a
    // menu row, the one that row's dialog mostly gets, all the more for an
    // errand's row.
    std::string FileAnswer(const std::string& row = {}, bool errand = false);
    // The moment the next step waits for (Pace.h), drawn before the step.
    Step::Moment Moment();
    // The next step, from the screen as it is now, once `moment` came. A
    // menu step names only the bar's entry: its row is drawn once the menu
    // is open (Row). At an operation's end or closing, an edit mostly.
    Step Next(Step::Moment moment = Step::Moment::Now);
    // A row of the menu open now; -1 leaves it.
    int Row(const std::vector<TestDriver::MenuRow>& rows);

    Rng& Random() { return FRng; }
    // The unit drawn has channels linked from the start (UnitVariant):
    // the user, who linked them, edits them more often.
    void KnowLinkedUnit(bool linked) { FPace.KnowLinkedUnit(linked); }
    // The unit drawn is on USB, the one link that takes a new ID or
    // address: the user came with it for that first, half the time.
    void KnowUsbUnit(bool usb);

private:
    Step Drawn(Step step);

    Rng FRng;
    Pace FPace;
    // The errands in the user's order (into kErrands, Draw.cpp), and the
    // one at hand; none: nothing in particular.
    std::vector<int> FErrands;
    std::size_t FErrandAt = 0;
    bool FErrandTaken = false;  // the step just drawn reached for it
    // The errand last reached for on-line, how many times in a row, and
    // whether a busy window has been seen since (its operation ran).
    std::optional<int> FLastErrand;
    int FErrandTries = 0;
    bool FBusySinceErrand = false;
    // The edits the user makes before reaching for the errand at hand, on
    // windows of controls one after the other, so that the errand meets a
    // model away from its defaults: the windows still to edit on, the edits
    // left on the one up, whether the next is to be opened (the last one was
    // closed for it); and whether the user, done with them, looks at the
    // values a while before going on.
    int FWindowsBefore = 0;
    int FEditsOnWindow = 0;
    bool FOpenNext = false;
    bool FLooks = false;
    void DrawEditsBefore();
    // The next of those steps, if any is left.
    std::optional<Step> EditBefore();
};

} // namespace randomuser

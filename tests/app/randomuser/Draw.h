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

#include "platform/ui/TestDriver.h"
#include "tests/app/randomuser/Rng.h"
#include "tests/app/randomuser/Steps.h"

#include <string>
#include <vector>

namespace randomuser {

UnitVariant DrawUnit(Rng& rng);

class Drawer {
public:
    explicit Drawer(std::uint64_t seed) : FRng(seed) {}

    // How many steps a sequence has.
    int SequenceLength() { return FRng.Between(20, 50); }
    // The pause before the next step.
    int Pause();
    // The answer the next file dialog gets (one of kFileAnswers); after a
    // menu row, the one that row's dialog mostly gets.
    std::string FileAnswer(const std::string& row = {});
    // The next step, from the screen as it is now. A menu step names only
    // the bar's entry: its row is drawn once the menu is open (Row).
    Step Next();
    // A row of the menu open now; -1 leaves it.
    int Row(const std::vector<TestDriver::MenuRow>& rows);

    Rng& Random() { return FRng; }

private:
    Rng FRng;
};

} // namespace randomuser

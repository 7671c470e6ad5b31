#pragma once
// The random user's hands: a step carried out through the test driver, as a
// user does it. A step whose window or control is not on screen, or that a
// window over it takes, does nothing; whatever reach the driver reports
// other than the target counts as nothing done.

#include "platform/ui/TestDriver.h"
#include "tests/app/randomuser/Steps.h"

#include <functional>
#include <string>
#include <vector>

namespace randomuser {

// Carries out `step`. A menu step clicks the bar's entry and, when that
// opened a menu, the row `chooseRow` picks from the rows shown (its index;
// -1 closes the menu); the chosen row's caption is added to the step's
// path before it is clicked, and `beforeRow` runs right then.
struct MenuChoice {
    std::function<int(const std::vector<TestDriver::MenuRow>& rows)> chooseRow;
    std::function<void()> beforeRow;
};
TestDriver::Reach Perform(Step& step, const MenuChoice& menu = {});

// A window kept on top over the control is dragged below the control's
// window, as a user moves what covers the thing aimed at. True when one was.
bool Uncover(TControl* control);

// A point of the control beyond the screen's edge is brought onto it, its
// window dragged by the title bar as a user drags a window larger than the
// screen, or one left half off it, so that the point shows with a margin.
// True when the window was moved.
bool Reveal(TControl* control, int x, int y);

// Where an action landed, in a few words ("blocked", "not on screen").
std::string ReachText(TestDriver::Reach reach);

// The key a step names ("Return", "Escape", "Tab").
uint16_t KeyCode(const std::string& name);

} // namespace randomuser

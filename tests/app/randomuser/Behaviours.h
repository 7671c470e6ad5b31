#pragma once
// What a sequence did of what the faults of timing need, counted by name,
// for the explorer's closing lines: from its steps (numbers left with Tab
// and with Return, held drags, bursts on one control, steps at an
// operation's end, at its closing and as a level request went out, the link
// button, Lock Setting's OK and the quit dialog's OK then, the misanswering
// units), and from its report's "came:" notes (what the moments and the
// misanswered request met as it ran). Pure: no windows, no unit.

#include "tests/app/randomuser/Steps.h"

#include <map>
#include <string>

namespace randomuser {

using Counts = std::map<std::string, int>;

Counts StepBehaviours(const StepList& list);
// Each "came: WORD ..." line of a report, counted by WORD.
Counts CameInReport(const std::string& report);
void AddCounts(Counts& into, const Counts& more);
// "name=N ...", in the names' order; "none" when empty.
std::string CountsText(const Counts& counts);

} // namespace randomuser

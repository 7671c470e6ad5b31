#pragma once
// The rules (Rules.h) held over one run as it goes: after each step and
// each tick of the way out, and once more at the end. Each rule is noted
// once for each thing that broke it, in the order found.

#include "tests/app/randomuser/Rules.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace randomuser {

class Checks {
public:
    // `stillBound`: how long an operation may go without progress (StillWatch);
    // `tellings`: the program's own texts for a cut download.
    Checks(std::chrono::milliseconds stillBound, std::vector<std::string> tellings)
        : FStill(stillBound), FTellings(std::move(tellings)) {}

    // The run as it stands; `running`, `asking` and `linked` (a link to the
    // unit open) as the program and the screen say now.
    void Hold(const Evidence& run, std::optional<OpKind> running, bool asking, bool linked = true);
    // At its end: the rules that can only be judged then as well.
    void HoldAtTheEnd(const Evidence& run);
    void Note(const Violation& v);

    const std::vector<Violation>& Broken() const { return FBroken; }

private:
    StillWatch FStill;
    std::vector<std::string> FTellings;
    std::vector<Violation> FBroken;
};

// How many operations of each kind the unit received the first frame of.
std::map<OpKind, int> Reached(const Evidence& run);
// Of them, how many ended as `end` says (done, or cut).
std::map<OpKind, int> Ended(const Evidence& run, Operation::End end);

} // namespace randomuser

#pragma once
// One sequence of the random user, in this process: the simulated unit at
// the unit's address, the editor started as a user starts it (its connect
// window comes up and finds the unit), the steps, drawn from a seed or
// replayed from a list, then the way out; the rules of Rules.h are held
// after every step and every tick of the way out (Checks.h). The program ends
// with the sequence, so a process runs one.

#include "tests/app/randomuser/Rules.h"
#include "tests/app/randomuser/Steps.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace randomuser {

struct Plan {
    std::uint64_t seed = 0;            // the draws, when nothing is replayed
    std::optional<StepList> replay;    // the steps to replay
    std::string report;                // where the report is written too
};

struct Verdict {
    bool ok = true;
    std::string rule;    // the first rule broken (Rules.h, rule::)
    std::string detail;  // by what, in a few words
    std::string why;
    // Rules broken after it, each by something else.
    std::vector<Violation> also;
};

// Runs the sequence and returns its verdict once the program has ended.
// A broken rule is noted and the sequence goes on, so that what it leads
// to is seen too; at the end, or at a lock-out, the rules broken are
// reported (standard output and the report file) and the process ends at
// once with status 1: the windows may be inside loops that nothing ends
// any more.
Verdict RunSession(const Plan& plan);

} // namespace randomuser

#pragma once
// Runs the random user's sequences in processes of their own, each in its
// own network namespace (the isolation script), a few at once, and reads
// what each left: its report, its exit status, a sanitizer's report in its
// log. For the explorer (Explore.cpp).

#include "tests/app/randomuser/Behaviours.h"
#include "tests/app/randomuser/Confirmed.h"
#include "tests/app/randomuser/Cuts.h"
#include "tests/app/randomuser/EditKinds.h"
#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Steps.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace randomuser {

struct Outcome {
    bool ok = true;
    bool skipped = false;  // it never ran: no network namespace could be made, or the isolation failed first
    std::string skippedWhy;
    std::string rule, detail, why;  // the first rule broken
    // Every rule broken, by what ("rule (detail)").
    std::vector<std::string> broken;
    // When it ended, from the start of the exploration.
    std::chrono::seconds at{0};
    std::uint64_t seed = 0;
    StepList steps;
    std::map<OpKind, int> reached;  // the operations whose first frame the unit received
    std::map<OpKind, int> done, cutShort;  // ... of them those that ran whole, and those cut
    Tally tally;                    // the edits and commands confirmed, and what came of them
    std::vector<CutPlace> cuts;     // where each of its unit's cuts fell
    EditsReached edits;             // the value edits that reached the unit, by kind
    std::string report;  // the report's text, or the log's end when there is none
};

struct Exploration {
    int sequences = 0, steps = 0, skipped = 0;
    std::chrono::seconds elapsed{0};
    std::vector<Outcome> failures;
    std::map<OpKind, int> reached, done, cutShort;
    Tally tally;
    // The value edits that reached the units, by kind of window.
    EditsSeen edits;
    // Where the units' cuts fell (CutsText), and how many units were on USB.
    std::map<std::string, int> cuts;
    int usb = 0;
    // What the sequences did of what the faults of timing need (Behaviours.h).
    Counts behaviours;
    // Why the last skipped sequence was skipped, as its log said.
    std::string skippedWhy;
};

// A file's whole text; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

class Runner {
public:
    Runner(std::string session, std::string isolate, std::filesystem::path out, int jobs);
    // Sequences drawn from seeds derived from `seed`, as many at once as
    // the jobs, until `budget` has passed (none starts after it) or, unless
    // `keepGoing`, one breaks a rule; or as soon as the first are skipped.
    Exploration Explore(std::uint64_t seed, std::chrono::seconds budget, bool keepGoing = false);
    // Each list replayed in a process of its own, all at once.
    std::vector<Outcome> Replay(const std::vector<StepList>& lists);

private:
    struct Child {
        pid_t pid = -1;
        std::filesystem::path report, log;
        std::chrono::steady_clock::time_point started;
        std::uint64_t seed = 0;
        bool done = false;
        Outcome outcome;
    };
    Child Spawn(const std::string& name, const std::vector<std::string>& env);
    // Waits for the children not done yet; true when one has ended.
    bool Reap(std::vector<Child>& children);
    Outcome Read(const Child& child, int status) const;

    std::string FSession, FIsolate;
    std::filesystem::path FOut;
    int FJobs;
    int FReplays = 0;
};

} // namespace randomuser

#pragma once
// A sequence's report: its verdict, its seed, the steps as taken (a step
// list that replays it), what the way out did, and what the unit received
// with the steps between, in milliseconds from the start. Written to
// standard output and to a file the explorer reads back.

#include "tests/app/randomuser/Confirmed.h"
#include "tests/app/randomuser/Cuts.h"
#include "tests/app/randomuser/EditKinds.h"
#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Rules.h"
#include "tests/app/randomuser/Session.h"
#include "tests/app/randomuser/Steps.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace randomuser {

struct ReportContents {
    Verdict verdict;
    std::optional<std::uint64_t> seed;
    StepList taken;
    std::vector<StepMark> marks;
    std::vector<Frame> frames;
    Clock::time_point start;
    std::vector<std::string> wayOut;
    std::vector<std::string> notes;
    // How many operations of each kind the unit received the first frame of.
    std::map<OpKind, int> reached;
    // Of them, how many ran whole and how many were cut.
    std::map<OpKind, int> done, cutShort;
    // The edits and commands the user confirmed, and what came of them.
    Tally tally;
    // Where each of the unit's cuts fell, for a unit that fails inside
    // operations.
    std::vector<CutPlace> cuts;
    // The value edits that reached the unit, by kind of window.
    EditsReached edits;
};

std::string ReportText(const ReportContents& report);
// To standard output, and to `path` unless it is empty.
void WriteReport(const ReportContents& report, const std::string& path);

// What the explorer reads back.
struct ReadReport {
    bool ok = false;
    std::string rule;
    std::string detail;
    std::string why;
    // Every rule broken, by what: the first, then the others.
    std::vector<std::pair<std::string, std::string>> broken;
    StepList steps;
    std::map<OpKind, int> reached, done, cutShort;
    Tally tally;
    std::vector<CutPlace> cuts;
    EditsReached edits;
    // The report's own lines from the steps on, for printing.
    std::string rest;
};
std::optional<ReadReport> ParseReport(const std::string& text);

// "read=N factory-default=N ...": every kind, in the order of kOpKinds.
std::string ReachedText(const std::map<OpKind, int>& reached);

// Where the cuts of an exploration's units fell: "read=N ... beside=N
// none=N", inside an operation of each kind in the order of kOpKinds (a
// cut counted among a kind's frames may fall in another's), then between
// operations, then where the unit never came to it.
std::string CutsText(const std::map<std::string, int>& cuts);

} // namespace randomuser

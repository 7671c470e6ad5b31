/*
 * Gathers the rule violations that a run's evidence shows and counts its operations by kind. Hold
 * can look at the same evidence repeatedly, since Note drops repeats; HoldAtTheEnd makes one last
 * such pass, then applies two further rules.
 */
#include "tests/app/randomuser/Checks.h"

namespace randomuser {

void Checks::Hold(const Evidence& run, std::optional<OpKind> running, bool asking, bool linked) {
    std::vector<Violation> broken = Intrusions(run);
    for (auto more : {HandedBeforeTheAnswer(run), StartedDuringAnother(run), AfterDisconnect(run.received)})
        broken.insert(broken.end(), more.begin(), more.end());
    for (const Violation& v : broken) Note(v);
    if (const auto still = FStill.Look(Clock::now(), running, Progress(run), asking, linked)) Note(*still);
}

void Checks::HoldAtTheEnd(const Evidence& run) {
    Hold(run, std::nullopt, false);
    for (const Violation& v : DownloadsLeftUntold(run, FTellings)) Note(v);
    for (const Violation& v : AheadOfTheAnswer(run)) Note(v);
}

void Checks::Note(const Violation& v) {
    // Rule and detail must both match: one rule broken with two different details gives two
    // entries, in the order found.
    for (const Violation& seen : FBroken)
        if (seen.rule == v.rule && seen.detail == v.detail) return;
    FBroken.push_back(v);
}

std::map<OpKind, int> Reached(const Evidence& run) {
    std::map<OpKind, int> reached;
    for (const Operation& op : ParseOperations(run.received, run.AsRead()).ops) ++reached[op.kind];
    return reached;
}

std::map<OpKind, int> Ended(const Evidence& run, Operation::End end) {
    std::map<OpKind, int> ended;
    // Adds 0 or 1, so a kind that ran but never ended this way is still listed, with 0.
    for (const Operation& op : ParseOperations(run.received, run.AsRead()).ops) ended[op.kind] += op.end == end;
    return ended;
}

} // namespace randomuser

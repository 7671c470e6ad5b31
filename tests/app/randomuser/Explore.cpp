// The random user's explorer: runs sequences, each in a process of its own
// (the program ends with each) and in a network namespace of its own (each
// has the unit at the unit's address), a few at once, from a seed, for a
// while. A sequence that breaks a rule is replayed and shrunk to the
// shortest step list that still breaks it (Shrink.h), which is printed with
// its seed and the unit's frames, and written beside the reports to be kept
// under tests/app/randomuser/found/. Every exploration ends with the count
// of the operations the unit received the first frame of, where the cuts of
// the units that fail inside an operation fell, and how many units were on
// USB. Exit status 1
// when a rule was broken; 3 when nothing was tested (every sequence
// skipped, or none ran).
//
//   tiro-explore --session BIN --isolate SCRIPT --out DIR --seconds S
//                [--seed N] [--jobs J] [--shrink-seconds T] [--steps FILE]
//                [--keep-going 1] [--shrink REPORT [--broken "RULE (DETAIL)"]]
//
// With --steps it replays that list once instead. With --keep-going it
// runs on after a broken rule, shrinks nothing and counts what broke what.
// With --shrink it shrinks the steps of a sequence's report, by the rule
// it broke first or by --broken.

#include "tests/app/randomuser/Report.h"
#include "tests/app/randomuser/Runner.h"
#include "tests/app/randomuser/Shrink.h"
#include "tests/app/randomuser/Steps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace randomuser;

namespace {

constexpr int kNothingTested = 3;

struct Options {
    std::string session, isolate, out, steps, shrinkReport, broken;
    int seconds = 60, jobs = 2, shrinkSeconds = 600;
    bool keepGoing = false;
    std::uint64_t seed = 0;
};

// A replay still fails when it breaks the rule aimed at ("rule (detail)").
bool stillFails(const Outcome& o, const std::string& target) {
    return !o.ok && std::find(o.broken.begin(), o.broken.end(), target) != o.broken.end();
}

bool parse(int argc, char** argv, Options& opt) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--session") opt.session = value;
        else if (key == "--isolate") opt.isolate = value;
        else if (key == "--out") opt.out = value;
        else if (key == "--steps") opt.steps = value;
        else if (key == "--seconds") opt.seconds = std::atoi(value.c_str());
        else if (key == "--jobs") opt.jobs = std::max(1, std::atoi(value.c_str()));
        else if (key == "--shrink-seconds") opt.shrinkSeconds = std::atoi(value.c_str());
        else if (key == "--seed") opt.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "--keep-going") opt.keepGoing = value == "1";
        else if (key == "--shrink") opt.shrinkReport = value;
        else if (key == "--broken") opt.broken = value;
        else return false;
    }
    return !opt.session.empty() && !opt.out.empty() && argc % 2 == 1;
}

int replayOnce(const Options& opt, Runner& runner) {
    // A list that cannot be read, or has no step, would replay nothing and
    // pass for one that held.
    const LoadedSteps loaded = LoadSteps(opt.steps);
    if (!loaded.list) {
        std::fprintf(stderr, "explore: %s\n", loaded.error.c_str());
        return 2;
    }
    const Outcome o = runner.Replay({*loaded.list}).front();
    if (o.skipped) {
        std::printf("explore: the steps were not replayed, nothing was tested: %s\n", o.skippedWhy.c_str());
        return kNothingTested;
    }
    std::printf("%s%s\n", o.report.c_str(), o.ok ? "" : ("broken: " + o.rule + ": " + o.why).c_str());
    return o.ok ? 0 : 1;
}

// Replays the steps; when they break `target` again, shrinks them; prints
// the steps kept and their replay, and writes them to OUT/NAME.steps.
void shrinkAndPrint(const Options& opt, Runner& runner, const StepList& taken, const std::string& target,
                    const std::string& name, const std::string& comment) {
    StepList steps = taken;
    if (target != "crash" && !taken.steps.empty()) {
        const StillBreaks stillBreaks = [&](const std::vector<StepList>& lists) {
            std::vector<bool> fails;
            for (const Outcome& o : runner.Replay(lists)) fails.push_back(stillFails(o, target));
            return fails;
        };
        const ShrinkOptions how{.atOnce = opt.jobs, .budget = std::chrono::seconds(opt.shrinkSeconds), .log = [](const std::string& line) {
                                    std::printf("  shrinking: %s\n", line.c_str());
                                    std::fflush(stdout);
                                }};
        if (const auto shrunk = ShrinkSteps(taken, stillBreaks, how)) steps = *shrunk;
        else std::printf("  the steps as taken did not break %s again when replayed: not shrunk\n", target.c_str());
    }
    const Outcome last = runner.Replay({steps}).front();
    // As the last replay took them: each step with the windows it met.
    if (stillFails(last, target)) steps = last.steps;
    const fs::path kept = fs::path(opt.out) / (name + ".steps");
    std::ofstream(kept) << comment << ": " << target << "\n" << FormatSteps(steps);
    std::printf("\n== the steps (%zu), kept in %s:\n%s\n== their replay:\n%s", steps.steps.size(), kept.c_str(),
                FormatSteps(steps).c_str(), last.report.c_str());
}

int shrinkReport(const Options& opt, Runner& runner) {
    const auto report = ParseReport(ReadText(opt.shrinkReport));
    if (!report || report->ok) {
        std::fprintf(stderr, "explore: %s is no report of a broken rule\n", opt.shrinkReport.c_str());
        return 2;
    }
    const std::string target =
        !opt.broken.empty() ? opt.broken : report->rule + (report->detail.empty() ? "" : " (" + report->detail + ")");
    shrinkAndPrint(opt, runner, report->steps, target, fs::path(opt.shrinkReport).stem().string() + "-shrunk",
                   "# shrunk from " + fs::path(opt.shrinkReport).filename().string());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::fprintf(stderr, "usage: tiro-explore --session BIN --isolate SCRIPT --out DIR --seconds S [--seed N] [--jobs J] "
                             "[--shrink-seconds T] [--steps FILE] [--keep-going 1] [--shrink REPORT [--broken \"RULE (DETAIL)\"]]\n");
        return 2;
    }
    fs::create_directories(opt.out);
    Runner runner(opt.session, opt.isolate, opt.out, opt.jobs);
    if (!opt.steps.empty()) return replayOnce(opt, runner);
    if (!opt.shrinkReport.empty()) return shrinkReport(opt, runner);

    std::printf("random user: seed %llu, %d s, %d at once\n", static_cast<unsigned long long>(opt.seed), opt.seconds, opt.jobs);
    std::fflush(stdout);
    const Exploration found = runner.Explore(opt.seed, std::chrono::seconds(opt.seconds), opt.keepGoing);
    std::printf("random user: %d sequences, %d steps, %lld s; %d skipped\n", found.sequences, found.steps,
                static_cast<long long>(found.elapsed.count()), found.skipped);
    // Each rule, by what broke it: how many sequences, the first when.
    std::map<std::string, std::pair<int, long long>> rules;
    for (const Outcome& o : found.failures)
        for (const std::string& b : o.broken) {
            auto [it, fresh] = rules.try_emplace(b, 0, o.at.count());
            ++it->second.first;
        }
    for (const auto& [rule, seen] : rules)
        std::printf("  %s: %d, the first after %lld s\n", rule.c_str(), seen.first, seen.second);

    int status = 0;
    if (found.sequences == 0) {
        // A run that tested nothing must not pass for one that found nothing.
        std::printf("random user: nothing was tested: %s\n",
                    found.skipped > 0 ? ("every sequence was skipped (" + found.skippedWhy + ")").c_str()
                                      : "no sequence ran in the time given");
        status = kNothingTested;
    } else if (!found.failures.empty() && !opt.keepGoing) {
        // The first failure, shrunk (the others are in their reports).
        const Outcome& first = found.failures.front();
        std::printf("\n== seed %llu broke %s: %s\n", static_cast<unsigned long long>(first.seed), first.rule.c_str(),
                    first.why.c_str());
        shrinkAndPrint(opt, runner, first.steps, first.broken.empty() ? first.rule : first.broken.front(),
                       "found-" + first.rule + "-" + std::to_string(first.seed), "# seed " + std::to_string(first.seed));
        status = 1;
    } else if (!found.failures.empty()) {
        status = 1;
    }
    std::printf("behaviours: %s\n", CountsText(found.behaviours).c_str());
    std::printf("operations reached: %s %s\n", ReachedText(found.reached).c_str(), TallyText(found.tally).c_str());
    std::printf("operations done: %s\n", ReachedText(found.done).c_str());
    std::printf("operations cut: %s\n", ReachedText(found.cutShort).c_str());
    std::printf("edits reached: %s\n", EditsSeenText(found.edits).c_str());
    std::printf("values moved: %s\n", MovedSeenText(found.edits).c_str());
    std::printf("link-group edits: %s\n", LinkGroupText(found.edits).c_str());
    std::printf("cuts: %s\n", CutsText(found.cuts).c_str());
    std::printf("units: usb=%d of %d\n", found.usb, found.sequences);
    return status;
}

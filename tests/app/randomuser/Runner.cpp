/*
 * Runs the session's RandomUser.Sequence test in child processes and turns what each leaves into
 * an Outcome. Spawn forks and returns at once; Reap polls the children and hands each that ended
 * to Read, which weighs exit status, log and report against each other. Explore and Replay both
 * loop on Reap until nothing runs: the one keeps refilling from drawn seeds and sums up the
 * outcomes, the other starts its whole set at the outset. A child learns its task from environment
 * variables, and its report and log are files in FOut named after its seed or replay number.
 */
#include "tests/app/randomuser/Runner.h"

#include "tests/app/randomuser/Report.h"
#include "tests/app/randomuser/Rng.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace randomuser {

namespace {

using namespace std::chrono_literals;

// Far beyond a sequence's steps and the way out's own bound: a sequence
// that runs longer hangs.
constexpr auto kHang = 30min;
// The isolation script's status where no namespace can be made.
constexpr int kSkipped = 77;

// The first line of a sanitizer's report in a log, if any.
std::string sanitizerLine(const std::string& log) {
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehavior"})
            if (line.find(mark) != std::string::npos) return line;
    return {};
}

// Steps back one newline more than `lines`, as a log's closing newline takes up the first step: of
// "a", "b" and "c", each ended by a newline, with `lines` 1 the search stops at the newline after
// "b" and gives "c".
std::string tail(const std::string& text, std::size_t lines) {
    std::size_t at = text.size();
    for (std::size_t n = 0; n <= lines && at > 0; ++n) at = text.rfind('\n', at - 1);
    return at == std::string::npos || at >= text.size() ? text : text.substr(at + 1);
}

} // namespace

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Runner::Runner(std::string session, std::string isolate, std::filesystem::path out, int jobs)
    : FSession(std::move(session)), FIsolate(std::move(isolate)), FOut(std::move(out)), FJobs(jobs) {}

Runner::Child Runner::Spawn(const std::string& name, const std::vector<std::string>& env) {
    Child child;
    child.report = FOut / (name + ".txt");
    child.log = FOut / (name + ".log");
    child.started = std::chrono::steady_clock::now();
    // A report left under this name by an earlier run would pass for this child's if it died
    // before writing one: replay numbers start at 1 again with each Runner. The log is truncated
    // as it is opened.
    std::filesystem::remove(child.report);
    const std::string filter = "--gtest_filter=RandomUser.Sequence";
    std::vector<std::string> args;
    // Without an isolation script the session runs directly. execv searches no PATH, so the first
    // argument has to be a path as it stands.
    if (!FIsolate.empty()) args = {"/bin/sh", FIsolate};
    args.push_back(FSession);
    args.push_back(filter);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Its own process group, so that a hung sequence goes with all it started.
        ::setpgid(0, 0);
        // Both output streams go to one log, as Read looks there for the test's own lines as well
        // as for a sanitizer's.
        const int fd = ::open(child.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        // putenv keeps the pointer it is given, hence the copy; setenv makes its own.
        for (const std::string& e : env) ::putenv(::strdup(e.c_str()));
        ::setenv("TIRO_RANDOM_USER_REPORT", child.report.c_str(), 1);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached only when execv failed. _Exit flushes none of the output buffers copied from the
        // parent, which would print their text twice. Read then finds no report and no test begun,
        // and counts the sequence as skipped.
        std::_Exit(127);
    }
    child.pid = pid;
    return child;
}

Outcome Runner::Read(const Child& child, int status) const {
    Outcome o;
    o.seed = child.seed;
    const std::string log = ReadText(child.log);
    // The status alone is not enough: the log must say SKIPPED too, and the rest of that line
    // becomes the reason.
    if (const size_t skipped = log.find("SKIPPED"); WIFEXITED(status) && WEXITSTATUS(status) == kSkipped && skipped != std::string::npos) {
        o.skipped = true;
        o.skippedWhy = log.substr(skipped, log.find('\n', skipped) - skipped);
        return o;
    }
    const auto report = ParseReport(ReadText(child.report));
    const std::string sanitizer = sanitizerLine(log);
    // The session's test never began: the isolation failed before it (a
    // command that cannot run, namespaces refused with another status).
    // Nothing of the program ran, so nothing was tested.
    if (!report && sanitizer.empty() && log.find("[ RUN      ] RandomUser.Sequence") == std::string::npos) {
        o.skipped = true;
        const std::string first = log.substr(0, log.find('\n'));
        o.skippedWhy = "the sequence never started: " + (FIsolate.empty() ? FSession : FIsolate) + " ended " +
                       (WIFSIGNALED(status) ? "by signal " + std::to_string(WTERMSIG(status))
                                            : "with status " + std::to_string(WEXITSTATUS(status))) +
                       (first.empty() ? ", saying nothing" : ": " + first);
        return o;
    }
    if (report) {
        o.ok = report->ok;
        o.rule = report->rule;
        o.detail = report->detail;
        o.why = report->why;
        for (const auto& [rule, detail] : report->broken) o.broken.push_back(rule + (detail.empty() ? "" : " (" + detail + ")"));
        o.steps = report->steps;
        o.reached = report->reached;
        o.done = report->done;
        o.cutShort = report->cutShort;
        o.tally = report->tally;
        o.cuts = report->cuts;
        o.edits = report->edits;
        o.report = ReadText(child.report);
    }
    // A failing status counts as clean only when the report itself tells of a broken rule. Status
    // 1 with a report that is not ok keeps the report's rule; status 1 with one that is ok becomes
    // a crash, "ended with status 1".
    const bool clean = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || (report && !report->ok));
    // The crash replaces the report's first rule, detail and reason, but the rules already in
    // `broken` and the steps stay.
    if (!sanitizer.empty() || !clean || !report) {
        o.ok = false;
        o.rule = "crash";
        o.detail.clear();
        o.broken.push_back(o.rule);
        o.why = !sanitizer.empty() ? sanitizer
                : WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                : !report             ? "ended without a report, status " + std::to_string(WEXITSTATUS(status))
                                      : "ended with status " + std::to_string(WEXITSTATUS(status));
        o.report += "--- the end of its log (" + child.log.string() + ")\n" + tail(log, 30);
    }
    return o;
}

// One pass over all children without blocking on those still within their time. The short sleep
// when none has ended lets the callers loop on this without spinning.
bool Runner::Reap(std::vector<Child>& children) {
    bool any = false;
    for (Child& c : children) {
        if (c.done) continue;
        int status = 0;
        if (::waitpid(c.pid, &status, WNOHANG) == c.pid) {
            c.done = true;
            c.outcome = Read(c, status);
            any = true;
        } else if (std::chrono::steady_clock::now() - c.started > kHang) {
            ::kill(-c.pid, SIGKILL);
            ::waitpid(c.pid, &status, 0);
            c.done = true;
            c.outcome = Read(c, status);
            // Read can tell only of the signal sent just above. The cause is the time limit, so
            // its verdict is replaced, while the steps and the report text it gathered stay.
            c.outcome.ok = false;
            c.outcome.rule = "crash";
            c.outcome.broken = {"crash"};
            c.outcome.why = "still running after " + std::to_string(std::chrono::duration_cast<std::chrono::minutes>(kHang).count()) +
                            " minutes: killed";
            any = true;
        }
    }
    if (!any) std::this_thread::sleep_for(50ms);
    return any;
}

// Each pass starts sequences up to FJobs, reaps, then counts what ended. The budget and a failure
// stop new starts only: sequences already running are waited for, so `elapsed` can exceed
// `budget`.
Exploration Runner::Explore(std::uint64_t seed, std::chrono::seconds budget, bool keepGoing) {
    Exploration found;
    const auto start = std::chrono::steady_clock::now();
    std::vector<Child> children;
    int next = 0;
    // Twelve digits: short enough to type again.
    Rng seeds(seed);
    auto running = [&] {
        int n = 0;
        for (const Child& c : children) n += !c.done;
        return n;
    };
    for (;;) {
        const bool timeLeft = std::chrono::steady_clock::now() - start < budget;
        // Where the first ones are skipped, all would be: nothing is tested.
        const bool testing = found.skipped == 0 || found.sequences > 0;
        while (timeLeft && testing && (keepGoing || found.failures.empty()) && running() < FJobs) {
            const std::uint64_t s = seeds.Next() % 1000000000000ull;
            ++next;
            Child c = Spawn("seed-" + std::to_string(s), {"TIRO_RANDOM_USER_SEED=" + std::to_string(s)});
            c.seed = s;
            std::printf("  sequence %d: seed %llu\n", next, static_cast<unsigned long long>(s));
            std::fflush(stdout);
            children.push_back(std::move(c));
        }
        // The loop above has just started whatever may still start, so with nothing running
        // nothing more can come. No outcome is lost here, as children are counted in the same pass
        // that reaps them.
        if (running() == 0) break;
        if (!Reap(children)) continue;
        for (Child& c : children) {
            // Children stay in the vector after they end; the pid of -1 keeps a later pass from
            // adding them to the sums again.
            if (!c.done || c.pid < 0) continue;
            c.pid = -1;  // counted
            if (c.outcome.skipped) {
                ++found.skipped;
                found.skippedWhy = c.outcome.skippedWhy;
                std::printf("  seed %llu: skipped, %s\n", static_cast<unsigned long long>(c.seed), c.outcome.skippedWhy.c_str());
                std::fflush(stdout);
                continue;
            }
            ++found.sequences;
            for (const auto& [kind, n] : c.outcome.reached) found.reached[kind] += n;
            for (const auto& [kind, n] : c.outcome.done) found.done[kind] += n;
            for (const auto& [kind, n] : c.outcome.cutShort) found.cutShort[kind] += n;
            found.tally += c.outcome.tally;
            AddEdits(found.edits, c.outcome.edits);
            for (const CutPlace& cut : c.outcome.cuts) ++found.cuts[CutPlaceText(cut)];
            found.usb += c.outcome.steps.unit.usb ? 1 : 0;
            AddCounts(found.behaviours, StepBehaviours(c.outcome.steps));
            AddCounts(found.behaviours, CameInReport(c.outcome.report));
            found.steps += static_cast<int>(c.outcome.steps.steps.size());
            c.outcome.at = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
            std::printf("  +%lld s seed %llu: %s (%zu steps%s)\n", static_cast<long long>(c.outcome.at.count()),
                        static_cast<unsigned long long>(c.seed),
                        c.outcome.ok ? "ok" : ("broke " + c.outcome.rule + " (" + c.outcome.detail + ")").c_str(),
                        c.outcome.steps.steps.size(),
                        c.outcome.ok ? "" : (": " + c.outcome.why).c_str());
            std::fflush(stdout);
            if (!c.outcome.ok) found.failures.push_back(c.outcome);
        }
    }
    found.elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    return found;
}

// Starts every list before waiting for one, whatever FJobs is. The outcomes come back in the order
// of `lists`, not in the order the processes ended, so they can be matched by index; no lists give
// no outcomes.
std::vector<Outcome> Runner::Replay(const std::vector<StepList>& lists) {
    std::vector<Child> children;
    for (const StepList& list : lists) {
        const std::string name = "replay-" + std::to_string(++FReplays);
        const std::filesystem::path steps = FOut / (name + ".steps");
        // The unnamed stream is closed at the end of this statement, so the file is whole before
        // the child that reads it starts.
        std::ofstream(steps) << FormatSteps(list);
        children.push_back(Spawn(name, {"TIRO_RANDOM_USER_STEPS=" + steps.string()}));
    }
    for (;;) {
        bool all = true;
        for (const Child& c : children) all = all && c.done;
        if (all) break;
        Reap(children);
    }
    std::vector<Outcome> outcomes;
    for (const Child& c : children) outcomes.push_back(c.outcome);
    return outcomes;
}

} // namespace randomuser

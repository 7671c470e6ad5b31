/*
 * Holds a user step back until a chosen moment in the program's traffic, and words what the
 * program and the unit were doing then. Begin notes the time, the operation running and how many
 * frames were handed over; Came is then polled until the moment arrives or is given up, and Done
 * ends the wait and yields the outcome Came left. Each wait is bounded by a deadline, so a silent
 * unit cannot hold the run up. The two free functions below work on recorded frames alone and
 * share no state with the wait.
 */
#include "tests/app/randomuser/Moments.h"

#include "app/FMain.h"
#include "app/Globals.h"
#include "app/MainLevels.h"
#include "device/McsCommands.h"
#include "platform/ui/TestScreen.h"
#include "tests/app/randomuser/Record.h"
#include "tests/app/randomuser/Rules.h"
#include "tests/app/randomuser/Screen.h"
#include "tests/app/randomuser/WayOut.h"

#include <algorithm>

namespace randomuser {

namespace {

using namespace std::chrono_literals;

// How long the user watches for a level request, and for an operation's
// end or closing: as long as its watch lets it stand still (with a unit
// that stops answering), and a little more. Then the step is taken as
// things are.
constexpr auto kLevelDeadline = 2s;
std::chrono::milliseconds operationDeadline() { return OperationBound(tiro::link::LinkTiming{}, true) + 5s; }

bool levelRequest(std::uint8_t code) {
    return std::find(levels::kRequestCodes.begin(), levels::kRequestCodes.end(), code) != levels::kRequestCodes.end();
}

bool busyUp() {
    const auto forms = FormsOnScreen();
    return std::any_of(forms.begin(), forms.end(), ShowsBusy);
}

// A question the user must answer is on screen (not a busy window).
bool asking() {
    if (!TestScreen::MessageBoxButtons().empty()) return true;
    const auto forms = FormsOnScreen();
    return std::any_of(forms.begin(), forms.end(), [](TForm* f) { return Asks(f) && !ShowsBusy(f); });
}

std::string what(const std::optional<OpKind>& op) { return op ? std::string("the ") + OpName(*op) : "no operation"; }

} // namespace

// The count of frames handed over so far marks where the wait starts: Came looks only at frames
// from that index on, so the list must not shrink meanwhile. The operation running now is kept
// because by the time its end is seen, the program no longer names one.
void MomentWait::Begin(Step::Moment moment) {
    FWaiting = true;
    FMoment = moment;
    FSince = Clock::now();
    FHandedAtBegin = FHanded().size();
    FRunning = ProgramRuns();
    FOutcome.clear();
}

bool MomentWait::Came() {
    if (!FWaiting) return true;
    const std::optional<OpKind> runs = ProgramRuns();
    switch (FMoment) {
    case Step::Moment::Now: return true;
    case Step::Moment::End:
        // With nothing running and no busy window up, this holds on the first call, and the
        // outcome then names no operation.
        if (!runs && !busyUp()) {
            FOutcome = "end-moment (" + what(FRunning) + ")";
            return true;
        }
        break;
    case Step::Moment::Closing: {
        // A download's last request is its restart; the others await the
        // answer to their closing poll.
        const auto& handed = FHanded();
        // A restart handed over before Begin does not count; such a wait ends as missed once the
        // download is over.
        const bool restartOut = runs == OpKind::Download && std::any_of(handed.begin() + static_cast<std::ptrdiff_t>(FHandedAtBegin),
                                                                        handed.end(), [](const Frame& f) {
                                                                            return f.code == mcs_code::kMcuReset;
                                                                        });
        if ((runs && fmMain->OperationStep() == TfmMain::ssClosingPoll) || restartOut) {
            FOutcome = "closing-moment (" + what(runs) + ")";
            return true;
        }
        if (!runs) {
            FOutcome = "closing-missed (" + what(FRunning) + ")";
            return true;
        }
        break;
    }
    case Step::Moment::Level: {
        const auto& handed = FHanded();
        // A level request already out when the wait began is passed over: the step waits for a
        // fresh one.
        if (std::any_of(handed.begin() + static_cast<std::ptrdiff_t>(FHandedAtBegin), handed.end(),
                        [](const Frame& f) { return levelRequest(f.code); })) {
            FOutcome = "level-moment";
            return true;
        }
        if (Clock::now() - FSince > kLevelDeadline) {
            FOutcome = "moment-given-up (level: none went out)";
            return true;
        }
        // Returns here rather than breaking, so a question on screen does not cut this wait short;
        // only its own deadline does.
        return false;
    }
    }
    // Reached only when the moment has not come, so a moment that arrives together with a question
    // still counts as arrived. A question waits for the user, whose next step is the one held back
    // here.
    if (asking()) {
        FOutcome = "moment-given-up (" + what(FRunning) + ": a question up)";
        return true;
    }
    if (Clock::now() - FSince > operationDeadline()) {
        FOutcome = "moment-given-up (" + what(FRunning) + ": it went on)";
        return true;
    }
    return false;
}

// The shorter tick lets the step follow a level request closely, while it may still be unanswered.
int MomentWait::TickMs() const { return FMoment == Step::Moment::Level ? 1 : 5; }

// After this Came returns true at once until the next Begin.
std::optional<std::string> MomentWait::Done() {
    FWaiting = false;
    if (FMoment == Step::Moment::Now) return std::nullopt;
    return FOutcome;
}

std::string TrafficNow(const std::vector<Frame>& handed, const std::vector<Frame>& received) {
    // Handed over after the unit's last answer to a level request, after
    // the last frame beside the background it received.
    Clock::time_point lastLevelAnswer{}, lastReceived{};
    for (const Frame& f : received) {
        // Answers may come out of the order of their requests, hence the maximum. With none
        // answered the time stays at the clock's epoch, and each level request handed over since
        // counts as in flight.
        if (levelRequest(f.code) && f.answered) lastLevelAnswer = std::max(lastLevelAnswer, *f.answered);
        if (!Background(f.code)) lastReceived = f.at;
    }
    int levels = 0, queued = 0;
    for (const Frame& f : handed) {
        // Goes by time, without pairing frames: with requests handed over at 10, 20 and 30 ms and
        // the last answer at 15 ms, two are in flight.
        levels += levelRequest(f.code) && f.at > lastLevelAnswer;
        queued += !Background(f.code) && f.at > lastReceived;
    }
    return std::to_string(levels) + " level request" + (levels == 1 ? "" : "s") + " in flight, " + std::to_string(queued) +
           " frame" + (queued == 1 ? "" : "s") + " queued";
}

std::optional<std::string> MisanswerCame(const UnitVariant& unit, const std::optional<Frame>& request, const Evidence& run) {
    if (!unit.otherAnswer && !unit.lateAnswer) return std::nullopt;
    const std::string word = unit.otherAnswer ? "other-answer" : "late-answer";
    if (!request) return word + " never asked";
    // Both ends are included, so a request made at the very instant an operation ends is still put
    // down to it; the first operation that spans the request gives the name.
    for (const Operation& op : ParseOperations(run.received, run.AsRead()).ops)
        if (run.received[op.first].at <= request->at && request->at <= Until(op, run))
            return word + " (" + Hex(request->code) + " in the " + OpName(op.kind) + ")";
    return word + " beside the operations (" + Hex(request->code) + ")";
}

} // namespace randomuser

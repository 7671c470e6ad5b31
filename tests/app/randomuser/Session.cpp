#include "tests/app/randomuser/Session.h"

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TestScreen.h"
#include "tests/app/randomuser/Chain.h"
#include "tests/app/randomuser/Checks.h"
#include "tests/app/randomuser/Draw.h"
#include "tests/app/randomuser/Hands.h"
#include "tests/app/randomuser/Moments.h"
#include "tests/app/randomuser/Record.h"
#include "tests/app/randomuser/Report.h"
#include "tests/app/randomuser/Screen.h"
#include "tests/app/randomuser/Seam.h"
#include "tests/app/randomuser/SimulatedUnit.h"
#include "tests/app/randomuser/Situation.h"
#include "tests/app/randomuser/Truth.h"
#include "tests/app/randomuser/UnitReplica.h"
#include "tests/app/randomuser/WayOut.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace randomuser {

namespace {

using namespace std::chrono_literals;

// How long a replayed step waits to see the windows it was taken among.
constexpr auto kSeenWait = 3000ms;
// Ticks of the way out and of the watch on the screen.
constexpr int kWayOutTickMs = 100;
constexpr int kWatchTickMs = 30;
// How long the loops may take to unwind once the program has ended.
constexpr auto kUnwindWait = 5000ms;
constexpr auto kRescue = 25min;

// A question the user must answer is on screen (not a busy window).
bool asking() {
    if (!TestScreen::MessageBoxButtons().empty()) return true;
    const auto forms = FormsOnScreen();
    return std::any_of(forms.begin(), forms.end(), [](TForm* f) { return Asks(f) && !ShowsBusy(f); });
}

// The errands first, then the unit that fits them.
UnitVariant drawnUnit(Drawer& draw) {
    draw.DrawErrand();
    UnitVariant unit = DrawUnit(draw.Random(), draw.ErrandOperations());
    draw.KnowLinkedUnit(unit.linked);
    draw.KnowUsbUnit(unit.usb);
    return unit;
}

// The program's own texts for a cut download.
std::vector<std::string> cutDownloadTexts() {
    return {fmMain->GetLangText("SID_CUT_DOWNLOAD"), fmMain->GetLangText("SID_CUT_DOWNLOAD_EARLY")};
}

class Session {
public:
    explicit Session(const Plan& plan)
        : FPlan(plan), FDraw(plan.seed), FUnitVariant(plan.replay ? plan.replay->unit : drawnUnit(FDraw)),
          FSeam(std::filesystem::temp_directory_path() / ("tiro-random-user-" + std::to_string(::getpid()))),
          FRecord(FSeam), FChecks(OperationBound(tiro::link::LinkTiming{}, StopsAnswering(FUnitVariant)), cutDownloadTexts()),
          FTruth(FUnitVariant, FSeam, FRecord, [this] { return ActingStep(); }, [this] { return FUnit.Received(); }) {
        FTaken.unit = FUnitVariant;
        if (plan.replay)
            for (const Situation& sit : plan.replay->situations)
                if (!sit.key.empty()) FTexts[sit.key] = fmMain->GetLangText(sit.key);
        FLength = plan.replay ? static_cast<int>(plan.replay->steps.size()) : FDraw.SequenceLength();
        if (!plan.replay) FNotes.push_back("errand: " + FDraw.ErrandText());
    }

    Verdict Run() {
        FStart = Clock::now();
        FPresetFile = PresetFileFrames();
        FUnit.Start(FTaken.unit, FPresetFile);
        FMisses = std::make_unique<TestDriver::MissesExpected>();
        // The way out's own bounds end a sequence long before this: the
        // test's usual rescue would cut one short.
        TestDriver::ArmRescue(kRescue, [](const std::string& windows) { std::fprintf(stderr, "rescued: %s\n", windows.c_str()); });
        SetModalRefusalHandler([this](const std::string& what) { FNotes.push_back("refused: " + what); });
        fmMain->FTiming = tiro::link::LinkTiming{};  // as the bounds above take it
        FRecord.Start([this] {
            // Handed over by a step's own handling, not by what a window it
            // opened ran meanwhile.
            return Settling() ? FActing.back().index : -1;
        });
        FTruth.Start();
        // As the program starts: the main window's first show opens the
        // connect window, which finds the unit.
        fmMain->Show();
        Watch();
        FNextPause = FPlan.replay ? (FLength > 0 ? FPlan.replay->steps[0].afterMs : 0) : FDraw.Pause();
        FSteps.After(FNextPause, [this] { StepTick(); });
        TestDriver::WaitFor([] { return Application->Terminated(); }, 60 * 60 * 1000);
        FBackInRun = true;
        FUnit.EditorEnded();
        // What a closing link still writes has come once the unit sees the
        // link closed.
        TestDriver::WaitFor([this] { return FUnit.Unconnected(); }, 10000);
        FSteps.Stop();
        FWatch.Stop();
        FRecord.Stop();
        CheckAtTheEnd();
        return Finish({});
    }

private:
    // ---- the steps

    void StepTick(Clock::time_point due = {}) {
        if (Application->Terminated()) return;
        Check();
        // A step's held button is let go first: a hand does one thing at a
        // time, though the program runs meanwhile.
        // Nor does it act while the last action settles: the driver's events
        // after a click run in the loop the click was made in, and a step
        // taken there may be inside a dialog's loop that has been told to
        // end, where a window it opens keeps that loop from returning.
        if (TestDriver::HandHolds() || Settling()) {
            FSteps.After(10, [this, due] { StepTick(due); });
            return;
        }
        if (FTakenCount == FLength) return StartWayOut();
        // The moment the step waits for once its pause is over, as drawn or
        // as listed.
        if (!FMoment.Waiting())
            FMoment.Begin(FPlan.replay ? FPlan.replay->steps[static_cast<std::size_t>(FTakenCount)].moment : FDraw.Moment());
        if (!FMoment.Came()) {
            FSteps.After(FMoment.TickMs(), [this, due] { StepTick(due); });
            return;
        }
        Step s;
        if (FPlan.replay) {
            s = FPlan.replay->steps[static_cast<std::size_t>(FTakenCount)];
            // The replay waits a while for the windows the step was taken
            // among, as the user waits to see them.
            if (due == Clock::time_point{}) due = Clock::now() + kSeenWait;
            if (Signature() != s.onScreen && Clock::now() < due) {
                FSteps.After(20, [this, due] { StepTick(due); });
                return;
            }
        } else {
            s = FDraw.Next(FMoment.Which());
            // A menu row's file is chosen with the row (below); an answer no
            // dialog took stays for the next.
            if (s.kind != Step::Kind::Menu && !FSeam.FileAnswerWaiting()) s.file = FDraw.FileAnswer();
        }
        s.afterMs = FNextPause;
        s.moment = FMoment.Which();
        if (const auto came = FMoment.Done())
            FNotes.push_back("came: " + *came + (s.moment == Step::Moment::Level ? " with " + TrafficNow(FRecord.Handed(), FUnit.Received()) : "") +
                             " at step " + std::to_string(FTakenCount + 1));
        s.onScreen = Signature();
        if (!s.file.empty()) FSeam.AnswerNextFileWith(s.file);
        const int index = FTakenCount++;
        FMarks.push_back({Clock::now(), FormatStep(s)});
        FTaken.steps.push_back(s);
        FNextPause = FPlan.replay ? (FTakenCount < FLength ? FPlan.replay->steps[static_cast<std::size_t>(FTakenCount)].afterMs : 0)
                                  : FDraw.Pause();
        FSteps.After(FNextPause, [this] { StepTick(); });

        MenuChoice menu;
        // A drawn menu step names its bar entry, or (an errand) its row too.
        if (!FPlan.replay && s.menu.size() < 2) menu.chooseRow = [this](const auto& rows) { return FDraw.Row(rows); };
        menu.beforeRow = [this, index, &s, errand = s.menu.size() >= 2] {
            if (!FPlan.replay) {
                s.file = FDraw.FileAnswer(s.menu.back(), errand);
                FSeam.AnswerNextFileWith(s.file);
                FTaken.steps[static_cast<std::size_t>(index)].file = s.file;
            }
            FTaken.steps[static_cast<std::size_t>(index)].menu = s.menu;
            FMarks[static_cast<std::size_t>(index)].text = FormatStep(s);
        };
        Look();
        FActing.push_back({index, TestScreen::EventLoopDepth()});
        const std::size_t handedBefore = FRecord.Handed().size();
        FTruth.BeforeStep(s, index);
        const TestDriver::Reach reach = Perform(s, menu);
        FTruth.AfterStep(s, index, reach);
        FActing.pop_back();
        // A step that reached nothing started nothing: what was handed over
        // meanwhile, a timer's (the connect window's scan under a blocked
        // click), is not the step's.
        if (reach != TestDriver::Reach::Target) {
            FRecord.Disown(handedBefore, index);
            FMarks[static_cast<std::size_t>(index)].text += " (" + ReachText(reach) + ")";
        }
        FTaken.steps[static_cast<std::size_t>(index)].menu = s.menu;
    }

    // ---- the way out

    void StartWayOut() {
        if (Application->Terminated()) return;
        // The unit holds what the editor holds before the user leaves: once
        // settled, or once a difference has stood.
        if (FTruth.BeforeTheWayOut(Gather(), asking(), Settling(), FChecks)) {
            FSteps.After(kWayOutTickMs, [this] { StartWayOut(); });
            return;
        }
        FWayOut.emplace(WayOutBounds(fmMain->FTiming, StopsAnswering(FUnitVariant)), [this] { return FUnit.FramesBesidePolls(); });
        // Only what the editor shows it is busy with is waited out quicker:
        // an operation that runs on without its busy window meets the quit
        // with the unit as slow as ever.
        FWayOut->OnWaitForBusy = [this] { FUnit.Relent(); };
        WayOutTick();
    }

    void WayOutTick() {
        if (Application->Terminated()) return;
        Check();
        FSteps.After(kWayOutTickMs, [this] { WayOutTick(); });
        if (Settling()) return;
        Look();
        // Its actions count as the user's steps: what they start is theirs.
        FActing.push_back({static_cast<int>(FMarks.size()), TestScreen::EventLoopDepth()});
        FMarks.push_back({Clock::now(), ""});
        const std::size_t mark = FMarks.size() - 1;
        FWayOut->OnAct = [this, mark](const std::string& what) { FMarks[mark].text = "the way out: " + what; };
        const WayOut::State state = FWayOut->Tick();
        FActing.pop_back();
        // A tick that did nothing leaves no mark.
        if (FMarks[mark].text.empty() && mark + 1 == FMarks.size()) FMarks.pop_back();
        if (state == WayOut::State::LockedOut) {
            FChecks.Note({rule::kLockOut, "the user could not get out: " + FWayOut->Why(), {}});
            Fail();
        }
    }

    // ---- the screen, watched

    void Watch() {
        FWatch.After(kWatchTickMs, [this] { Watch(); });
        if (Application->Terminated()) {
            // Every loop ends with the program; one that does not would keep
            // Run from ever looking: the run ends from here.
            if (FEndedAt == Clock::time_point{}) {
                FEndedAt = Clock::now();
                FUnit.EditorEnded();
            }
            if (!FBackInRun && Clock::now() - FEndedAt > kUnwindWait) {
                FNotes.push_back("a loop went on after the program had ended");
                CheckAtTheEnd();
                Finish({});
                std::fflush(nullptr);
                std::_Exit(0);
            }
            return;
        }
        FSeam.Keep();
        FMisses->misses.clear();
        Look();
    }

    // What is on screen, and what the program says runs, noted as it
    // changes: by the watch, and right before each action, which may take a
    // window away before the watch's next look.
    void Look() {
        FRecord.Look();
        FTruth.Watch();
        if (ScreenSeen seen{Clock::now(), Signature(), ProgramRuns()};
            FScreens.empty() || FScreens.back().names != seen.names || FScreens.back().running != seen.running)
            FScreens.push_back(seen);
    }

    // ---- the rules, held

    Evidence Gather() const {
        return {.received = FUnit.Received(), .handed = FRecord.Handed(), .closures = FUnit.Closures(),
                .drops = FUnit.Drops(), .hangUps = FUnit.HangUps(), .presetFile = FPresetFile, .steps = FMarks, .messages = FRecord.Messages()};
    }

    // Held once the unit has seen every link the editor closed: until then
    // what the editor did after a close could be read as done before it.
    void Check() {
        if (FUnit.OpenConnections() > (fmMain->AnyLinkOpen() ? 1u : 0u)) return;
        const Evidence run = Gather();
        FChecks.Hold(run, ProgramRuns(), asking(), fmMain->Life() != TfmMain::LinkLife::Off);
        FTruth.Look(run, asking() || Settling(), FChecks);
    }

    void CheckAtTheEnd() {
        const Evidence run = Gather();
        if (const auto came = MisanswerCame(FUnitVariant, FUnit.Misanswered(), run)) FNotes.push_back("came: " + *came);
        FChecks.HoldAtTheEnd(run);
        FTruth.AtTheEnd(run, FChecks);
        // A kept list that did not come to what it was kept for tests
        // nothing it was kept for (a rule it broke says more, and first).
        if (FPlan.replay)
            for (const Situation& sit : FPlan.replay->situations)
                if (!Came(sit, {run, FScreens, FTaken.steps, [this](const std::string& key) { return FTexts[key]; }}))
                    FChecks.Note({kNotReached, "the list was kept for a situation its replay did not come to: " + FormatSituation(sit),
                                  FormatSituation(sit)});
        if (!FChecks.Broken().empty()) Fail();
    }

    [[noreturn]] void Fail() {
        const auto& broken = FChecks.Broken();
        const Violation& first = broken.front();
        Finish({false, first.rule, first.detail, first.text, {broken.begin() + 1, broken.end()}});
        std::fflush(nullptr);
        std::_Exit(1);
    }

    Verdict Finish(const Verdict& verdict) {
        FSteps.Stop();
        FWatch.Stop();
        const Evidence run = Gather();
        ReportContents r{.verdict = verdict, .seed = FPlan.replay ? std::optional<std::uint64_t>() : FPlan.seed,
                         .taken = FTaken, .marks = FMarks, .frames = run.received, .start = FStart};
        // Where the connections to the unit ended, among the steps.
        const auto ends = [&](const std::vector<Clock::time_point>& at, const char* what) {
            for (Clock::time_point t : at) r.marks.push_back({.at = t, .text = what});
        };
        ends(run.closures, "a connection to the unit closed");
        ends(run.drops, "the unit dropped its connection");
        ends(run.hangUps, "the editor hung up on the unit still to answer");
        std::stable_sort(r.marks.begin(), r.marks.end(), [](const StepMark& a, const StepMark& b) { return a.at < b.at; });
        r.reached = Reached(run);
        r.done = Ended(run, Operation::End::Done);
        r.cutShort = Ended(run, Operation::End::Cut);
        r.tally = FTruth.Counted(run);
        r.cuts = CutsFell(FUnitVariant, run);
        r.edits = EditsOf(run);
        if (FWayOut) r.wayOut = FWayOut->Done();
        r.notes = FNotes;
        r.notes.push_back(FTruth.Summary());
        WriteReport(r, FPlan.report);
        return verdict;
    }

    // The value edits that reached the unit, the link groups as a unit fed
    // the same requests held them as each came.
    EditsReached EditsOf(const Evidence& run) const {
        UnitReplica replica(FUnitVariant);
        std::vector<Frame> fed;
        const auto feedTo = [&](std::size_t frame) {
            while (fed.size() < frame) fed.push_back(run.received[fed.size()]);
            replica.Feed(fed);
        };
        return CountEdits(
            run.received, run.AsRead(),
            [&](std::size_t frame, unsigned ch) {
                feedTo(frame);
                return replica.LinkMask(ch);
            },
            [&](std::size_t frame) {
                feedTo(frame);
                const auto before = replica.Image();
                feedTo(frame + 1);
                return replica.Image() != before;
            });
    }

    struct Acting {
        int index;
        int depth;
    };
    // An action of the user's is under way in the event loop running now
    // (not in a window's own loop it opened).
    bool Settling() const { return !FActing.empty() && FActing.back().depth == TestScreen::EventLoopDepth(); }
    std::optional<std::pair<int, Clock::time_point>> ActingStep() const {
        if (!Settling() || FActing.back().index >= static_cast<int>(FMarks.size())) return std::nullopt;
        return std::make_pair(FActing.back().index, FMarks[static_cast<std::size_t>(FActing.back().index)].at);
    }

    Plan FPlan;
    Drawer FDraw;
    UnitVariant FUnitVariant;
    Seam FSeam;
    Record FRecord;
    Checks FChecks;
    SimulatedUnit FUnit;
    Truth FTruth;
    StepList FTaken;
    int FLength = 0;
    int FTakenCount = 0;
    int FNextPause = 0;
    Clock::time_point FStart;
    std::vector<Request> FPresetFile;
    std::unique_ptr<TestDriver::MissesExpected> FMisses;
    Chain FSteps, FWatch;
    MomentWait FMoment{[this]() -> const std::vector<Frame>& { return FRecord.Handed(); }};
    std::vector<ScreenSeen> FScreens;
    std::map<std::string, std::string> FTexts;  // the program's texts of the situations' messages
    std::optional<WayOut> FWayOut;
    std::vector<Acting> FActing;
    std::vector<StepMark> FMarks;
    std::vector<std::string> FNotes;
    Clock::time_point FEndedAt{};
    bool FBackInRun = false;
};

} // namespace

Verdict RunSession(const Plan& plan) { return Session(plan).Run(); }

} // namespace randomuser

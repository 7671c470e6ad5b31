#include "tests/app/randomuser/Session.h"

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TestScreen.h"
#include "tests/app/randomuser/Chain.h"
#include "tests/app/randomuser/Draw.h"
#include "tests/app/randomuser/Hands.h"
#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Report.h"
#include "tests/app/randomuser/Screen.h"
#include "tests/app/randomuser/Seam.h"
#include "tests/app/randomuser/SimulatedUnit.h"
#include "tests/app/randomuser/WayOut.h"
#include "tests/sim/SimFrame.h"

#include <unistd.h>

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
// Ticks of the way out and of the watch on the messages.
constexpr int kWayOutTickMs = 100;
constexpr int kWatchTickMs = 30;
// How long the loops may take to unwind once the program has ended.
constexpr auto kUnwindWait = 5000ms;
constexpr auto kRescue = 25min;

class Session {
public:
    explicit Session(const Plan& plan)
        : FPlan(plan), FDraw(plan.seed), FSeam(std::filesystem::temp_directory_path() /
                                               ("tiro-random-user-" + std::to_string(::getpid()))) {
        FTaken.unit = plan.replay ? plan.replay->unit : DrawUnit(FDraw.Random());
        FLength = plan.replay ? static_cast<int>(plan.replay->steps.size()) : FDraw.SequenceLength();
    }

    Verdict Run() {
        FStart = Clock::now();
        FUnit.Start(FTaken.unit);
        FFileCodes = PresetFileCodes();
        FMisses = std::make_unique<TestDriver::MissesExpected>();
        // The way out's own bounds end a sequence long before this: the
        // test's usual rescue would cut one short.
        TestDriver::ArmRescue(kRescue, [](const std::string& windows) { std::fprintf(stderr, "rescued: %s\n", windows.c_str()); });
        SetModalRefusalHandler([this](const std::string& what) { FNotes.push_back("refused: " + what); });
        fmMain->FTiming = tiro::link::LinkTiming{};
        fmMain->FSendWatch = [this](const std::vector<std::uint8_t>& packet, SendMode) { Handed(packet); };
        // As the program starts: the main window's first show opens the
        // connect window, which finds the unit.
        fmMain->Show();
        Watch();
        FNextPause = FPlan.replay ? (FLength > 0 ? FPlan.replay->steps[0].afterMs : 0) : FDraw.Pause();
        FSteps.After(FNextPause, [this] { StepTick(); });
        TestDriver::WaitFor([] { return Application->Terminated(); }, 60 * 60 * 1000);
        FBackInRun = true;
        // What a closing link still writes has come once the unit sees the
        // link closed.
        TestDriver::WaitFor([this] { return FUnit.Unconnected(); }, 10000);
        FSteps.Stop();
        FWatch.Stop();
        fmMain->FSendWatch = nullptr;
        Check(true);
        return Finish({});
    }

private:
    // ---- the steps

    void StepTick(Clock::time_point due = {}) {
        if (Application->Terminated()) return;
        Check(false);
        if (FTakenCount == FLength) return StartWayOut();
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
            s = FDraw.Next();
            // A menu row's file is chosen with the row (below); an answer no
            // dialog took stays for the next.
            if (s.kind != Step::Kind::Menu && !FSeam.FileAnswerWaiting()) s.file = FDraw.FileAnswer();
        }
        s.afterMs = FNextPause;
        s.onScreen = Signature();
        if (!s.file.empty()) FSeam.AnswerNextFileWith(s.file);
        const int index = FTakenCount++;
        FMarks.push_back({Clock::now(), FormatStep(s)});
        FTaken.steps.push_back(s);
        FNextPause = FPlan.replay ? (FTakenCount < FLength ? FPlan.replay->steps[static_cast<std::size_t>(FTakenCount)].afterMs : 0)
                                  : FDraw.Pause();
        FSteps.After(FNextPause, [this] { StepTick(); });

        MenuChoice menu;
        if (!FPlan.replay) menu.chooseRow = [this](const auto& rows) { return FDraw.Row(rows); };
        menu.beforeRow = [this, index, &s] {
            if (!FPlan.replay) {
                s.file = FDraw.FileAnswer(s.menu.back());
                FSeam.AnswerNextFileWith(s.file);
                FTaken.steps[static_cast<std::size_t>(index)].file = s.file;
            }
            FTaken.steps[static_cast<std::size_t>(index)].menu = s.menu;
            FMarks[static_cast<std::size_t>(index)].text = FormatStep(s);
        };
        FActing.push_back({index, TestScreen::EventLoopDepth()});
        Perform(s, menu);
        FActing.pop_back();
        FTaken.steps[static_cast<std::size_t>(index)].menu = s.menu;
    }

    void StartWayOut() {
        const auto& t = fmMain->FTiming;
        const auto real = [&t](long long ms) { return std::chrono::duration_cast<std::chrono::milliseconds>(t.Real(static_cast<int>(ms))); };
        // An operation waits for a unit that stopped answering at most its
        // longest answer time-out, sent again as often as the link retries
        // and, on a network link, four times more, before the link fails.
        // A unit that answers everything keeps nothing waiting longer than
        // the quit's wait, asked twice.
        const auto stall = FUnit.StopsAnswering()
                               ? real(static_cast<long long>(t.longTransferTimeoutMs) * (t.connectedRetries + 1 + 4) + t.linkBrokenMs) + 15s
                               : real(2LL * t.quitWaitMs) + 15s;
        const auto quit = 2 * real(t.quitWaitMs) + 15s;
        const auto busyLong = real(t.quitWaitMs) + 3s;
        FWayOut.emplace(WayOut::Bounds{stall, quit, 10min, busyLong}, [this] { return FUnit.FramesBesidePolls(); });
        // Only what the editor shows it is busy with is waited out quicker:
        // an operation that runs on without its busy window meets the quit
        // with the unit as slow as ever.
        FWayOut->OnWaitForBusy = [this] { FUnit.Relent(); };
        WayOutTick();
    }

    void WayOutTick() {
        if (Application->Terminated()) return;
        Check(false);
        FSteps.After(kWayOutTickMs, [this] { WayOutTick(); });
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
            Note({rule::kLockOut, "the user could not get out: " + FWayOut->Why(), {}});
            Fail();
        }
    }

    // ---- what the editor hands over, what the user is shown

    void Handed(const std::vector<std::uint8_t>& packet) {
        const auto parsed = tiro::sim::ParseFrame(packet);
        if (!parsed) return;
        int step = -1;
        // Handed over by a step's own handling, not by what a window it
        // opened ran meanwhile.
        if (!FActing.empty() && FActing.back().depth == TestScreen::EventLoopDepth()) step = FActing.back().index;
        FHanded.push_back({Clock::now(), parsed->code, parsed->payload, step});
        // A reset right after the user chose a unit file is a download's,
        // whatever the editor hands over after it (nothing, once the quit
        // has begun).
        const auto& shown = FSeam.Shown();
        if (parsed->code == CM_MCS_FACTORY_RESET)
            FResetForDownload.push_back(shown.size() > FShownAtLastHanded && shown.back().kind == "file" &&
                                        shown.back().text.find(".unt") != std::string::npos);
        FShownAtLastHanded = shown.size();
    }

    // What each reset handed over was for.
    std::vector<OpKind> Resets() const {
        std::vector<OpKind> resets = ResetsAsHanded(FHanded);
        for (std::size_t i = 0; i < resets.size() && i < FResetForDownload.size(); ++i)
            if (FResetForDownload[i]) resets[i] = OpKind::Download;
        return resets;
    }

    void Watch() {
        FWatch.After(kWatchTickMs, [this] { Watch(); });
        if (Application->Terminated()) {
            // Every loop ends with the program; one that does not would keep
            // Run from ever looking: the run ends from here.
            if (FEndedAt == Clock::time_point{}) FEndedAt = Clock::now();
            if (!FBackInRun && Clock::now() - FEndedAt > kUnwindWait) {
                FNotes.push_back("a loop went on after the program had ended");
                Check(true);
                if (!FBroken.empty()) Fail();
                Finish({});
                std::fflush(nullptr);
                std::_Exit(0);
            }
            return;
        }
        FSeam.Keep();
        FMisses->misses.clear();
        const auto& shown = FSeam.Shown();
        for (; FBoxesNoted < shown.size(); ++FBoxesNoted)
            if (shown[FBoxesNoted].kind == "message") FMessages.push_back({Clock::now(), shown[FBoxesNoted].text});
        for (TForm* f : LiveForms()) {
            const bool up = f->Visible();
            if (up && !FUp[f]) FMessages.push_back({Clock::now(), f->Name() + ": " + TextsOn(f)});
            FUp[f] = up;
        }
    }

    // ---- the rules

    void Check(bool atTheEnd) {
        const std::vector<Frame> received = FUnit.Received();
        const Reading reading{FFileCodes, Resets()};
        std::vector<Violation> broken = ParseOperations(received, reading).broken;
        for (auto more : {StartedDuringAnother(FHanded, received, reading, FMarks), AfterDisconnect(received)})
            broken.insert(broken.end(), more.begin(), more.end());
        if (atTheEnd) {
            const auto untold = DownloadsLeftUntold(received, reading, FMessages);
            broken.insert(broken.end(), untold.begin(), untold.end());
        }
        for (const Violation& v : broken) Note(v);
        if (atTheEnd && !FBroken.empty()) Fail();
    }

    // A rule broken, once for each thing that broke it.
    void Note(const Violation& v) {
        for (const Violation& seen : FBroken)
            if (seen.rule == v.rule && seen.detail == v.detail) return;
        FBroken.push_back(v);
    }

    [[noreturn]] void Fail() {
        const Violation& first = FBroken.front();
        Finish({false, first.rule, first.detail, first.text, {FBroken.begin() + 1, FBroken.end()}});
        std::fflush(nullptr);
        std::_Exit(1);
    }

    Verdict Finish(const Verdict& verdict) {
        FSteps.Stop();
        FWatch.Stop();
        ReportContents r{.verdict = verdict, .seed = FPlan.replay ? std::optional<std::uint64_t>() : FPlan.seed,
                         .taken = FTaken, .marks = FMarks, .frames = FUnit.Received(), .start = FStart};
        if (FWayOut) r.wayOut = FWayOut->Done();
        r.notes = FNotes;
        WriteReport(r, FPlan.report);
        return verdict;
    }

    struct Acting {
        int index;
        int depth;
    };

    Plan FPlan;
    Drawer FDraw;
    Seam FSeam;
    SimulatedUnit FUnit;
    StepList FTaken;
    int FLength = 0;
    int FTakenCount = 0;
    int FNextPause = 0;
    Clock::time_point FStart;
    std::vector<std::uint8_t> FFileCodes;
    std::unique_ptr<TestDriver::MissesExpected> FMisses;
    Chain FSteps, FWatch;
    std::optional<WayOut> FWayOut;
    std::vector<Acting> FActing;
    std::vector<StepMark> FMarks;
    std::vector<Frame> FHanded;
    std::vector<bool> FResetForDownload;
    std::size_t FShownAtLastHanded = 0;
    std::vector<Message> FMessages;
    std::size_t FBoxesNoted = 0;
    std::map<TForm*, bool> FUp;
    std::vector<std::string> FNotes;
    std::vector<Violation> FBroken;
    Clock::time_point FEndedAt{};
    bool FBackInRun = false;
};

} // namespace

Verdict RunSession(const Plan& plan) { return Session(plan).Run(); }

} // namespace randomuser

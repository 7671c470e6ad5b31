// Quitting against the simulated unit while something else the event loop
// serves comes due in the quit's wait: the read's answer and its progress
// timer, a store's acknowledge, the unlock dialog's timer, a second OK, a
// link that closes right after the disconnect, a unit that stops answering.
// Each test ends the program, so each runs in a process of its own. Each
// writes what the unit received after OK and what was on screen every half
// second to test-output/quit-*.txt.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/SlowUnit.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimFailures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tiro::sim::Failure;
using tiro::sim::FailureRule;

const std::vector<uint8_t> kIn1Muted{0, 1};

long long msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

std::vector<TForm*> allForms() {
    std::vector<TForm*> out;
    for (const auto& c : Application->Components())
        if (auto* f = dynamic_cast<TForm*>(c.get())) out.push_back(f);
    return out;
}

// The windows on screen, modal ones marked.
std::string windowsOnScreen() {
    std::string out;
    for (TForm* f : allForms())
        if (f->Visible()) out += (out.empty() ? "" : ", ") + f->Name() + (f->Modal() ? " (modal)" : "");
    return out;
}

// What the user saw and the unit received: the requests as the unit
// received them from the timeline's start (made right before the user's
// last edit), and from OK on the windows on screen every half second and
// each question asked. A quit that would never end is ended after `giveUp`
// by ending every modal window, so that the test fails instead of hanging.
class QuitTimeline {
public:
    explicit QuitTimeline(const tiro::sim::SimUnit& unit, std::chrono::seconds giveUp = 25s)
        : FUnit(unit), FGiveUp(giveUp), FStart(Clock::now()), FOwner(nullptr) {
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = false, .Interval = 500, .OnTimer = [this](TObject*) { Sample(); }});
    }
    ~QuitTimeline() { FTimer->SetEnabled(false); }

    // OK is about to be pressed.
    void Ok() {
        FOk = Clock::now();
        FQuestions = DialogSeam::History().size();
        Sample();
        FTimer->SetEnabled(true);
    }
    // The action that quit has returned.
    void Ended() {
        FEnd = Clock::now();
        FTimer->SetEnabled(false);
        Sample();
    }

    long long OkToEndMs() const { return msBetween(FOk, FEnd); }
    // Waits until the unit has read a request with `code` since the start:
    // the last frames written as the program ends arrive a moment later.
    bool Received(uint8_t code) const {
        return TestDriver::WaitFor([&] { return firstSince(FUnit, code, FStart).has_value(); }, 10000);
    }
    // Command codes the unit received from the start, level requests left out.
    std::vector<uint8_t> Codes() const {
        std::vector<uint8_t> codes;
        for (const auto& r : requestsSince(FUnit, FStart))
            if (!isLevelRequest(r.code)) codes.push_back(r.code);
        return codes;
    }
    // Whether `form` was on screen in any sample after OK was pressed.
    bool EverShown(TForm* form) const {
        return std::any_of(FSamples.begin() + std::min<size_t>(1, FSamples.size()), FSamples.end(), [&](const Sample_& s) {
            return std::find(s.shown.begin(), s.shown.end(), form) != s.shown.end();
        });
    }

    // The table, to standard output and test-output/quit-<name>.txt.
    void Write(const std::string& name) const {
        std::ostringstream out;
        out << "quit " << name << (rescued ? " (never ended: every modal window was ended after "
                                                     + std::to_string(FGiveUp.count()) + " s)"
                                           : "")
            << "\nthe unit received (ms from OK):\n";
        for (const auto& r : requestsSince(FUnit, FStart)) {
            char line[32];
            std::snprintf(line, sizeof line, "%+7lld ms  ", msBetween(FOk, r.at));
            out << line;
            for (uint8_t b : r.frame) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X ", b);
                out << hex;
            }
            out << "\n";
        }
        out << "from OK to the program's end: " << OkToEndMs() << " ms\non screen:\n";
        for (const auto& s : FSamples) out << s.line << "\n";
        std::printf("%s", out.str().c_str());
        std::ofstream(outputPath("quit-" + name + ".txt")) << out.str();
    }

    bool rescued = false;

private:
    struct Sample_ {
        std::string line;
        std::vector<TForm*> shown;
    };

    void Sample() {
        const auto now = Clock::now();
        char at[24];
        std::snprintf(at, sizeof at, "%+7lld ms: ", msBetween(FOk, now));
        Sample_ sample{at + windowsOnScreen(), {}};
        for (TForm* f : allForms())
            if (f->Visible()) sample.shown.push_back(f);
        const auto& asked = DialogSeam::History();
        for (; FQuestions < asked.size(); ++FQuestions) sample.line += "; asked: \"" + asked[FQuestions].text + "\"";
        if (Application->Terminated()) sample.line += "; program ended";
        FSamples.push_back(sample);
        if (!rescued && now - FOk > FGiveUp) {
            rescued = true;
            FSamples.push_back({"(giving up: every modal window ended)", {}});
            for (TForm* f : allForms())
                if (f->Modal()) f->SetModalResult(mrCancel);
        }
    }

    const tiro::sim::SimUnit& FUnit;
    const std::chrono::seconds FGiveUp;
    const Clock::time_point FStart;
    Clock::time_point FOk{}, FEnd{};
    size_t FQuestions = 0;
    std::vector<Sample_> FSamples;
    TComponent FOwner;
    TTimer* FTimer;
};

// The dialogs answer from the seam, none before a test gives one.
void freshDialogs() {
    DialogSeam::Reset();
    DialogSeam::SetHeadless(true);
}

// In1's gain window, opened as the user does: its block in the diagram.
void openIn1Gain() {
    ShowMainWindow();
    TestDriver::Click(fmMain->Find<TLabel>("lbMatrixGainInA"));
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmInGain->Visible(); }, 10000));
}

// File > Exit, and OK in the quit dialog (`atOk` runs right before it);
// returns once the program has quit (or the timeline gave up on it).
void exitThroughTheMenu(QuitTimeline& timeline, const std::function<void()>& atOk = {}) {
    WhenModal ok(fmExit, [&] {
        if (atOk) atOk();
        timeline.Ok();
        TestDriver::Click(fmExit->btnOK);
    });
    ASSERT_TRUE(ChooseMainMenu(fmMain->Exit));
    timeline.Ended();
    ASSERT_TRUE(ok.Done());
}

// The close box, and OK in the quit dialog it shows.
void exitThroughTheCloseBox(QuitTimeline& timeline) {
    TestDriver::CloseBox(fmMain);
    ASSERT_TRUE(fmExit->Visible());
    timeline.Ok();
    TestDriver::Click(fmExit->btnOK);
    timeline.Ended();
}

// What every quit shows: the program ended, and the quit dialog was gone
// from OK on.
void expectEnded(const QuitTimeline& timeline) {
    EXPECT_FALSE(timeline.rescued) << "the program did not end";
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_FALSE(timeline.EverShown(fmExit)) << "the quit dialog stayed after OK";
}

// Connected to the simulated unit over TCP with In1's gain window shown,
// polling running; `timing` changes the editor's timing before it connects.
struct ConnectedScene {
    explicit ConnectedScene(const std::function<void(tiro::link::LinkTiming&)>& timing = {}) {
        useRealLink();
        if (timing) timing(fmMain->FTiming);
        RefreshDefaults();
        TestDriver::ShowForm(fmInGain);
        unit = &sim.Connect();
    }

    // In1's mute clicked while a level request is on the wire, so that it
    // waits in the queue behind it.
    bool ClickMuteBehindALevelRequest() {
        auto& link = *fmMain->FNetProc;
        if (!TestDriver::WaitFor(
                [&] {
                    const auto onWire = link.WireRequestCode();
                    return link.IsBusy() && onWire && isLevelRequest(*onWire) && link.QueuedCount() == 0;
                },
                10000))
            return false;
        clicked = Clock::now();
        TestDriver::Click(fmInGain->Strip(0).mute);
        const auto queued = link.QueuedFrames();
        return fmInGain->Strip(0).mute->Down() && queued.size() == 1 && queued[0][5] == mcs_code::kMute;
    }

    SimConnection sim;
    tiro::sim::SimUnit* unit = nullptr;
    Clock::time_point clicked;
};

// ---------------------------------------------------------------- the read

// The unit answers 600 ms late and loses the flags request twice, so the
// editor sends it again. Right after the connect window has gone the user
// opens In1's gain window from the diagram, mutes In1, and quits with
// File > Exit while the flags request is still unanswered. Its answer comes
// in the quit's wait: the read goes no further (its progress window is not
// opened, no further request is sent), the mute and then the disconnect
// reach the unit, and the program ends.
TEST(QuitDuringTheRead, TheMuteThenTheDisconnectReachTheUnitAndTheProgramEnds) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    SimConnection sim;
    auto& unit = sim.Start();
    answerLate(unit, 600ms);
    auto lost = FailureRule::On(Failure::Silence, CM_MCS_READ_PRESET_FLAGS);
    lost.times = 2;
    unit.AddFailure(lost);
    sim.PressLinkButton();
    ASSERT_TRUE(fmMain->FLinkUp);
    ASSERT_FALSE(fmNetwork->Visible());

    openIn1Gain();
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->LinkHolds(std::vector<uint8_t>{CM_MCS_READ_PRESET_FLAGS}); },
                                    10000));
    QuitTimeline timeline(unit);
    TestDriver::Click(fmInGain->Strip(0).mute);
    ASSERT_TRUE(fmInGain->Strip(0).mute->Down());
    exitThroughTheMenu(timeline);
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write("during-the-read");

    expectEnded(timeline);
    EXPECT_TRUE(DialogSeam::History().empty()) << "asked, though the unit took everything";
    auto codes = timeline.Codes();
    // The flags request may still be sent again in the wait; nothing of the
    // read after it is.
    codes.erase(std::remove(codes.begin(), codes.end(), CM_MCS_READ_PRESET_FLAGS), codes.end());
    EXPECT_EQ(codes, (std::vector<uint8_t>{mcs_code::kMute, CM_MCS_DISCONNECT}));
    EXPECT_EQ(unit.Requests().back().code, CM_MCS_DISCONNECT) << "a request went out after the disconnect";
    EXPECT_EQ(sim.Payloads(mcs_code::kMute), std::vector<std::vector<uint8_t>>{kIn1Muted});
    EXPECT_LT(timeline.OkToEndMs(), fmMain->FTiming.quitWaitMs);
}

// ---------------------------------------------------------------- a store

// A store to U05 whose busy window the user closes with the window
// system's close key while the unit, answering 600 ms late, still works on
// it. With the store request on the wire the user mutes In1 and quits: the
// store's done acknowledge comes in the quit's wait and must not end it.
// The program waits for the mute and the disconnect and asks nothing.
TEST(QuitDuringAStore, TheStoresAcknowledgeDoesNotEndTheWait) {
    ConnectedScene scene;
    auto& unit = *scene.unit;
    answerLate(unit, 600ms);
    freshDialogs();

    PresetDialogAnswers answers(fmStorePreset, 5, PresetDialogAnswers::Typing("Kick"));
    WhenModal busy(fmProcess, [] { TestDriver::CloseBox(fmProcess); });
    TestDriver::Click(fmMain->bStore);
    ASSERT_TRUE(answers.Done());
    ASSERT_TRUE(busy.Done());
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->FNetProc->WireRequestCode() == CM_MCS_STORE_PRESET; }, 10000));
    ASSERT_EQ(fmMain->FOperationState, TfmMain::ssStoreDone);
    QuitTimeline timeline(unit);
    TestDriver::Click(fmInGain->Strip(0).mute);
    bool storeUnanswered = false;
    exitThroughTheMenu(timeline, [&] { storeUnanswered = fmMain->LinkHolds(std::vector<uint8_t>{CM_MCS_STORE_PRESET}); });
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write("during-a-store");

    expectEnded(timeline);
    EXPECT_TRUE(storeUnanswered) << "the store was done before OK";
    EXPECT_TRUE(DialogSeam::History().empty()) << "asked while the edits were still going out";
    EXPECT_EQ(timeline.Codes(), (std::vector<uint8_t>{mcs_code::kMute, CM_MCS_DISCONNECT}));
    EXPECT_EQ(scene.sim.Payloads(mcs_code::kMute), std::vector<std::vector<uint8_t>>{kIn1Muted});
    EXPECT_TRUE(unit.PresetInUse(5)) << "the unit did not store";
}

// ---------------------------------------------------------------- the unlock dialog

// A locked unit, 600 ms late: the unlock dialog is due (its timer set to
// 300 ms here) when the user mutes In1 and quits. The timer comes due in
// the quit's wait: no dialog opens, the program ends once the mute and the
// disconnect have reached the unit.
TEST(QuitWhileTheUnlockIsDue, NoUnlockDialogOpensAndTheProgramEnds) {
    useRealLink();
    fmMain->FTiming.unlockDialogMs = 300;
    RefreshDefaults();
    freshDialogs();
    SimConnection sim;
    tiro::sim::SimUnitConfig config;
    config.locked = true;
    auto& unit = sim.Start(config);
    answerLate(unit, 600ms);
    sim.PressLinkButton();
    openIn1Gain();
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->tmUnlock->Enabled(); }, 10000));
    QuitTimeline timeline(unit);
    TestDriver::Click(fmInGain->Strip(0).mute);
    bool unlockDue = false;
    exitThroughTheMenu(timeline, [&] { unlockDue = fmMain->tmUnlock->Enabled(); });
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write("while-the-unlock-is-due");

    expectEnded(timeline);
    EXPECT_TRUE(unlockDue) << "the unlock dialog's timer ran before OK";
    EXPECT_FALSE(timeline.EverShown(fmLockPassWord)) << "the unlock dialog opened over the quit";
    EXPECT_TRUE(DialogSeam::History().empty());
    EXPECT_EQ(timeline.Codes(), (std::vector<uint8_t>{mcs_code::kMute, CM_MCS_DISCONNECT}));
    EXPECT_LT(timeline.OkToEndMs(), fmMain->FTiming.quitWaitMs);
}

// ---------------------------------------------------------------- OK twice

// OK pressed again while the program waits for the unit: the quit runs
// once, and the program still waits for the mute before the disconnect. The
// dialog is gone at the first OK, so a click where the button was reaches
// nothing; a press already on its way to the button (a double click) lands
// in its handler, which is called as such.
TEST(QuitOkTwice, TheSecondOkChangesNothing) {
    ConnectedScene scene;
    answerLate(*scene.unit, 600ms);
    QuitTimeline timeline(*scene.unit);
    ASSERT_TRUE(scene.ClickMuteBehindALevelRequest());
    freshDialogs();
    bool pressedAgain = false;
    TestDriver::Reach secondClick = TestDriver::Reach::Target;
    WhenModal again(fmProcess, [&] {
        TestDriver::MissesExpected gone;
        secondClick = TestDriver::Click(fmExit->btnOK);
        fmExit->btnOK->Click();
        pressedAgain = true;
    });
    exitThroughTheCloseBox(timeline);
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write("ok-twice");

    EXPECT_TRUE(pressedAgain);
    EXPECT_EQ(secondClick, TestDriver::Reach::Hidden) << "the quit dialog was still there to click";
    expectEnded(timeline);
    EXPECT_TRUE(DialogSeam::History().empty());
    EXPECT_EQ(timeline.Codes(), (std::vector<uint8_t>{mcs_code::kMute, CM_MCS_DISCONNECT}));
    EXPECT_EQ(scene.sim.Payloads(mcs_code::kMute), std::vector<std::vector<uint8_t>>{kIn1Muted});
}

// ---------------------------------------------------------------- the link closes

// A serial unit that closes its port as soon as it has read the disconnect:
// the link fails right after writing it. Everything was written, so the
// program ends without a warning.
TEST(QuitLinkClosesAfterTheDisconnect, NoWarning) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    tiro::sim::SimUnit unit;
    unit.AddFailure(FailureRule::On(Failure::Disconnect, CM_MCS_DISCONNECT));
    SerialUnitOnly serial(unit);
    ASSERT_TRUE(serial.started);
    TestDriver::ShowForm(fmInGain);
    PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    ASSERT_TRUE(fmMain->FCommProc);
    answerLate(unit, 300ms);
    QuitTimeline timeline(unit);
    TestDriver::Click(fmInGain->Strip(0).mute);
    exitThroughTheCloseBox(timeline);
    // The unit closes its port once it has read the disconnect: that the
    // port closed at all shows the disconnect was not lost as the editor
    // closed its own end right after writing it.
    EXPECT_TRUE(TestDriver::WaitFor([&] { return serial.port.Closed(); }, 10000)) << "the disconnect never reached the unit";
    timeline.Write("link-closes-after-the-disconnect");

    expectEnded(timeline);
    EXPECT_TRUE(DialogSeam::History().empty()) << "warned, though everything was written";
    EXPECT_EQ(timeline.Codes(), (std::vector<uint8_t>{mcs_code::kMute, CM_MCS_DISCONNECT}));
}

// ---------------------------------------------------------------- a silent unit

// File > Quit with the mute still queued behind a level request of a slow
// unit: the program stays busy until the unit has taken the mute, then the
// disconnect goes out after it and the program ends.
TEST(QuitSlowUnit, TheQueuedEditReachesTheUnitBeforeTheDisconnect) {
    ConnectedScene scene;
    answerLate(*scene.unit, 600ms);
    QuitTimeline timeline(*scene.unit);
    ASSERT_TRUE(scene.ClickMuteBehindALevelRequest());
    freshDialogs();
    exitThroughTheMenu(timeline);
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write("slow-unit");

    expectEnded(timeline);
    EXPECT_TRUE(timeline.EverShown(fmProcess)) << "the program did not show that it was busy";
    EXPECT_TRUE(DialogSeam::History().empty()) << "asked, though the unit took everything";
    EXPECT_LT(timeline.OkToEndMs(), fmMain->FTiming.quitWaitMs);
    EXPECT_EQ(timeline.Codes(), (std::vector<uint8_t>{mcs_code::kMute, CM_MCS_DISCONNECT}));
    EXPECT_EQ(scene.unit->Requests().back().code, CM_MCS_DISCONNECT) << "a request went out after the disconnect";
}

// The unit stops answering; the close box, then OK. When the wait runs out
// the user is asked: "wait" waits another while and asks again; "quit
// anyway" ends the program, the unit still told the editor has gone.
TEST(QuitSilentUnit, AskedThenWaitWaitsAndQuitAnywayEnds) {
    ConnectedScene scene([](tiro::link::LinkTiming& t) { t.quitWaitMs = 1000; });
    scene.unit->AddFailure(FailureRule::On(Failure::Silence));
    const auto wait = std::chrono::milliseconds(fmMain->FTiming.quitWaitMs);
    QuitTimeline timeline(*scene.unit);
    ASSERT_TRUE(scene.ClickMuteBehindALevelRequest());
    freshDialogs();
    DialogSeam::SetNextAnswer(IDNO);   // wait
    DialogSeam::SetNextAnswer(IDYES);  // quit anyway
    exitThroughTheCloseBox(timeline);
    // The disconnect written on "quit anyway" arrives as the connection closes.
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write("silent-unit");

    expectEnded(timeline);
    EXPECT_TRUE(timeline.EverShown(fmProcess));
    const auto& asked = DialogSeam::History();
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& a : asked)
        EXPECT_EQ(a.text, "The last changes may not have reached the unit.\nQuit anyway? (No: wait for the unit.)");
    // Asked after one wait, and again only after another: "wait" waited;
    // "quit anyway" ended the program at once.
    EXPECT_GE(timeline.OkToEndMs(), 2 * wait.count()) << "\"wait\" did not wait";
    EXPECT_LT(timeline.OkToEndMs(), 3 * wait.count()) << "\"quit anyway\" did not end at once";
    EXPECT_FALSE(firstSince(*scene.unit, mcs_code::kMute, scene.clicked).has_value()) << "a silent unit took the mute";
}

// The unit stops answering and the link reports it while the program waits:
// the user is told, and the program ends without offering to connect again.
TEST(QuitSilentUnit, ALinkLostWhileWaitingIsToldAndTheProgramEnds) {
    // A short answer time-out, so that the link gives up on the unit well
    // within the quit's wait.
    ConnectedScene scene([](tiro::link::LinkTiming& t) {
        t.otherTypeCheckedTimeoutMs = 200;
        t.quitWaitMs = 20000;
    });
    scene.unit->AddFailure(FailureRule::On(Failure::Silence));
    QuitTimeline timeline(*scene.unit);
    ASSERT_TRUE(scene.ClickMuteBehindALevelRequest());
    freshDialogs();
    exitThroughTheCloseBox(timeline);
    timeline.Write("link-lost");

    expectEnded(timeline);
    EXPECT_FALSE(timeline.EverShown(fmNetwork));
    EXPECT_FALSE(fmNetwork->Visible());
    ASSERT_EQ(DialogSeam::History().size(), 1u);
    EXPECT_EQ(DialogSeam::History()[0].text, "The last changes may not have reached the unit.");
    EXPECT_LT(timeline.OkToEndMs(), fmMain->FTiming.quitWaitMs) << "waited out the whole quit wait";
    EXPECT_FALSE(firstSince(*scene.unit, mcs_code::kMute, scene.clicked).has_value());
}

} // namespace

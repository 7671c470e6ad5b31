// Quitting against the simulated unit while something else the event loop
// serves comes due in the quit's wait: the read's answer and its progress
// timer, the unlock dialog's timer, a second OK, a link that closes right
// after the disconnect, a unit that stops answering. Each test ends the
// program, so each runs in a process of its own. Each writes what the unit
// received after OK and what was on screen every half second to
// test-output/quit-*.txt, and fails, rescued, when its quit outlasts its
// bound and a margin.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/SlowUnit.h"
#include "tests/app/Timeline.h"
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


// The quit's wait as the test has set it.
std::chrono::milliseconds quitWait() { return std::chrono::milliseconds(fmMain->FTiming.quitWaitMs); }

// File > Exit, and OK in the quit dialog (`atOk` runs right before it),
// which must end the program within `bound`; returns once it has (or the
// timeline's rescue gave up on it).
void exitThroughTheMenu(Timeline& timeline, std::chrono::milliseconds bound, const std::function<void()>& atOk = {}) {
    WhenModal ok(fmExit, [&] {
        if (atOk) atOk();
        timeline.Action("OK", bound);
        TestDriver::Click(fmExit->btnOK);
    });
    ASSERT_TRUE(ChooseMainMenu(fmMain->Exit));
    timeline.Ended();
    ASSERT_TRUE(ok.Done());
}

// The close box, and OK in the quit dialog it shows.
void exitThroughTheCloseBox(Timeline& timeline, std::chrono::milliseconds bound) {
    TestDriver::CloseBox(fmMain);
    ASSERT_TRUE(fmExit->Visible());
    timeline.Action("OK", bound);
    TestDriver::Click(fmExit->btnOK);
    timeline.Ended();
}

// What every quit shows: the program ended, and the quit dialog was gone
// from OK on.
void expectEnded(const Timeline& timeline) {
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
// quits with File > Exit while the flags request is still unanswered. Its
// answer comes in the quit's wait: the read goes no further (its progress
// window is not opened, no further request is sent), the disconnect reaches
// the unit, and the program ends without asking: a read leaves nothing of
// the user's to lose.
TEST(QuitDuringTheRead, TheDisconnectReachesTheUnitAndTheProgramEnds) {
    useRealLink();
    // Well beyond the three seconds the unit's lateness makes, on a loaded
    // machine too: the program must end without asking.
    fmMain->FTiming.quitWaitMs = 15000;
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

    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->LinkAwaitsAnswer(std::vector<uint8_t>{CM_MCS_READ_PRESET_FLAGS}); },
                                    10000));
    Timeline timeline(unit, "quit-during-the-read");
    exitThroughTheMenu(timeline, quitWait());
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write();

    expectEnded(timeline);
    EXPECT_TRUE(DialogSeam::History().empty()) << "asked, though nothing of the user's was waiting";
    auto codes = timeline.Codes();
    // The flags request may still be sent again in the wait; nothing of the
    // read after it is.
    codes.erase(std::remove(codes.begin(), codes.end(), CM_MCS_READ_PRESET_FLAGS), codes.end());
    EXPECT_EQ(codes, (std::vector<uint8_t>{CM_MCS_DISCONNECT}));
    EXPECT_EQ(unit.Requests().back().code, CM_MCS_DISCONNECT) << "a request went out after the disconnect";
    EXPECT_LT(timeline.ActionToEndMs(), quitWait().count());
}

// ---------------------------------------------------------------- a store

// A store to U05 while the unit answers 600 ms late. Its busy window is up
// from the name dialog's OK until the unit has stored: the window system's
// close key on it ends nothing, and the main window's close box, its menus
// and a processing window under it are out of the user's reach, so the
// store cannot be cut by a quit. Once it is done, the quit goes as ever.
TEST(QuitDuringAStore, TheUserCannotQuitUntilTheStoreIsDone) {
    ConnectedScene scene;
    auto& unit = *scene.unit;
    answerLate(unit, 600ms);
    freshDialogs();

    PresetDialogAnswers answers(fmStorePreset, 5, PresetDialogAnswers::Typing("Kick"));
    struct Tried {
        TestDriver::Reach busyCloseKey, mainCloseBox, mute;
        bool menuOpened = true, busyStayed = false, exitShown = true;
    } tried{};
    WhenModal busy(fmProcess, [&] {
        TestDriver::MissesExpected unreachable;
        tried.busyCloseKey = TestDriver::CloseBox(fmProcess);
        tried.busyStayed = fmProcess->Visible() && fmProcess->Modal();
        tried.mainCloseBox = TestDriver::CloseBox(fmMain);
        tried.menuOpened = TestDriver::ClickMenuBar(fmMain, "File") && TestDriver::MenuOpen();
        tried.mute = TestDriver::Click(fmInGain->Strip(0).mute);
        tried.exitShown = fmExit->Visible();
    });
    TestDriver::Click(fmMain->bStore);  // returns when the store is done
    ASSERT_TRUE(answers.Done());
    ASSERT_TRUE(busy.Done());
    EXPECT_EQ(tried.busyCloseKey, TestDriver::Reach::Target) << "the close key did not reach the busy window";
    EXPECT_TRUE(tried.busyStayed) << "the close key ended the store's busy window";
    EXPECT_EQ(tried.mainCloseBox, TestDriver::Reach::Blocked);
    EXPECT_FALSE(tried.menuOpened);
    EXPECT_EQ(tried.mute, TestDriver::Reach::Blocked);
    EXPECT_FALSE(tried.exitShown);
    EXPECT_TRUE(unit.PresetInUse(5)) << "the unit did not store";
    EXPECT_FALSE(fmMain->OperationRuns());
    // The poll that ends the store may still be on its way.
    ASSERT_TRUE(TestDriver::WaitFor(
        [&] { return !scene.sim.Requests().empty() && scene.sim.Requests().back().code == CM_MCS_POLL; }, 10000));

    Timeline timeline(unit, "quit-after-a-store");
    TestDriver::Click(fmInGain->Strip(0).mute);
    exitThroughTheMenu(timeline, quitWait());
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write();

    expectEnded(timeline);
    EXPECT_TRUE(DialogSeam::History().empty()) << "asked while the edits were still going out";
    EXPECT_EQ(timeline.Codes(), (std::vector<uint8_t>{mcs_code::kMute, CM_MCS_DISCONNECT}));
    EXPECT_EQ(scene.sim.Payloads(mcs_code::kMute), std::vector<std::vector<uint8_t>>{kIn1Muted});
}

// ---------------------------------------------------------------- the unlock dialog

// A locked unit, 600 ms late: the unlock dialog is due (its timer set to
// 300 ms here) when the user quits. The timer comes due in the quit's
// wait: no dialog opens, the program ends once the disconnect has reached
// the unit.
TEST(QuitWhileTheUnlockIsDue, NoUnlockDialogOpensAndTheProgramEnds) {
    useRealLink();
    fmMain->FTiming.unlockDialogMs = 300;
    RefreshDefaults();
    freshDialogs();
    SimConnection sim;
    auto& unit = startLockedUnit(sim, 600ms);
    sim.PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->tmUnlock->Enabled(); }, 10000));
    Timeline timeline(unit, "quit-while-the-unlock-is-due");
    bool unlockDue = false;
    exitThroughTheMenu(timeline, quitWait(), [&] { unlockDue = fmMain->tmUnlock->Enabled(); });
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write();

    expectEnded(timeline);
    EXPECT_TRUE(unlockDue) << "the unlock dialog's timer ran before OK";
    EXPECT_FALSE(timeline.EverShown(fmLockPassWord)) << "the unlock dialog opened over the quit";
    EXPECT_TRUE(DialogSeam::History().empty());
    EXPECT_EQ(timeline.Codes(), (std::vector<uint8_t>{CM_MCS_DISCONNECT}));
    EXPECT_LT(timeline.ActionToEndMs(), quitWait().count());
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
    Timeline timeline(*scene.unit, "quit-ok-twice");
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
    exitThroughTheCloseBox(timeline, quitWait());
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write();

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
    // The poll that ends the read may still be on its way.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !unit.Requests().empty() && unit.Requests().back().code == CM_MCS_POLL; },
                                    10000));
    answerLate(unit, 300ms);
    Timeline timeline(unit, "quit-link-closes-after-the-disconnect");
    TestDriver::Click(fmInGain->Strip(0).mute);
    exitThroughTheCloseBox(timeline, quitWait());
    // The unit closes its port once it has read the disconnect: that the
    // port closed at all shows the disconnect was not lost as the editor
    // closed its own end right after writing it.
    EXPECT_TRUE(TestDriver::WaitFor([&] { return serial.port.Closed(); }, 10000)) << "the disconnect never reached the unit";
    timeline.Write();

    expectEnded(timeline);
    EXPECT_TRUE(DialogSeam::History().empty()) << "warned, though everything was written";
    EXPECT_EQ(timeline.Codes(), (std::vector<uint8_t>{mcs_code::kMute, CM_MCS_DISCONNECT}));
}

// The link button while a level request of a slow unit is on the wire,
// In1's mute, then File > Exit and OK: the mute is not sent, the link
// closing, and the quit tells that the last changes did not reach the unit.
// On the second connection of the program, the first ended by the link
// button too. With `okOnceClosed` the quit question stays up until the link
// has closed: the close's own word on the mute waits its turn behind the
// question, and the quit, which drops it, must tell it in its place.
void editWhileTheLinkClosesThenQuit(bool okOnceClosed) {
    ConnectedScene scene;
    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 20000));
    scene.sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    answerLate(*scene.unit, 1800ms);
    Timeline timeline(*scene.unit, okOnceClosed ? "quit-after-the-link-closed" : "quit-while-the-link-closes");
    ASSERT_TRUE(levelRequestJustWritten(*scene.unit));
    const auto pressed = Clock::now();
    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
    ASSERT_EQ(TestDriver::Click(fmInGain->Strip(0).mute), TestDriver::Reach::Target);
    ASSERT_EQ(fmMain->Life(), TfmMain::LinkLife::Disconnecting);
    freshDialogs();
    bool closedUnderTheQuestion = false;
    exitThroughTheMenu(timeline, quitWait(), [&] {
        if (okOnceClosed) closedUnderTheQuestion = TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 20000);
    });
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write();

    expectEnded(timeline);
    if (okOnceClosed) {
        EXPECT_TRUE(closedUnderTheQuestion) << "the link did not close while the question was up";
    }
    ASSERT_EQ(DialogSeam::History().size(), 1u) << "not told";
    EXPECT_EQ(DialogSeam::History()[0].text, fmMain->GetLangText("SID_QUIT_NOT_REACHED"));
    EXPECT_FALSE(firstSince(*scene.unit, mcs_code::kMute, pressed).has_value()) << "the mute went after the disconnect";
}

TEST(QuitWhileTheLinkCloses, AnEditMadeMeanwhileIsToldNotReached) { editWhileTheLinkClosesThenQuit(false); }
TEST(QuitWhileTheLinkCloses, AnEditMadeMeanwhileIsToldThoughTheLinkClosedUnderTheQuestion) {
    editWhileTheLinkClosesThenQuit(true);
}

// ---------------------------------------------------------------- a silent unit

// File > Quit with the mute still queued behind a level request of a slow
// unit: the program stays busy until the unit has taken the mute, then the
// disconnect goes out after it and the program ends.
TEST(QuitSlowUnit, TheQueuedEditReachesTheUnitBeforeTheDisconnect) {
    ConnectedScene scene;
    answerLate(*scene.unit, 600ms);
    Timeline timeline(*scene.unit, "quit-slow-unit");
    ASSERT_TRUE(scene.ClickMuteBehindALevelRequest());
    freshDialogs();
    exitThroughTheMenu(timeline, quitWait());
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write();

    expectEnded(timeline);
    EXPECT_TRUE(timeline.EverShown(fmProcess)) << "the program did not show that it was busy";
    EXPECT_TRUE(DialogSeam::History().empty()) << "asked, though the unit took everything";
    EXPECT_LT(timeline.ActionToEndMs(), quitWait().count());
    EXPECT_EQ(timeline.Codes(), (std::vector<uint8_t>{mcs_code::kMute, CM_MCS_DISCONNECT}));
    EXPECT_EQ(scene.unit->Requests().back().code, CM_MCS_DISCONNECT) << "a request went out after the disconnect";
}

// The unit stops answering; the close box, then OK. When the wait runs out
// the user is asked: Return (the answer that loses nothing) waits another
// while and asks again; "quit anyway" ends the program, the unit still told
// the editor has gone.
TEST(QuitSilentUnit, AskedThenWaitWaitsAndQuitAnywayEnds) {
    ConnectedScene scene([](tiro::link::LinkTiming& t) { t.quitWaitMs = 2000; });
    scene.unit->AddFailure(FailureRule::On(Failure::Silence));
    const auto wait = std::chrono::milliseconds(fmMain->FTiming.quitWaitMs);
    Timeline timeline(*scene.unit, "quit-silent-unit");
    ASSERT_TRUE(scene.ClickMuteBehindALevelRequest());
    freshDialogs();
    DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);  // Return: wait
    WhenTrue returnPressed([] { return !TestDriver::MessageBoxText().empty(); },
                           [] { TestDriver::MessageBoxKey(VK_RETURN); });
    DialogSeam::SetNextAnswer(IDYES);  // quit anyway
    exitThroughTheCloseBox(timeline, 2 * wait);
    // The disconnect written on "quit anyway" arrives as the connection closes.
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    timeline.Write();

    expectEnded(timeline);
    EXPECT_TRUE(timeline.EverShown(fmProcess));
    EXPECT_TRUE(returnPressed.Done());
    const auto& asked = DialogSeam::History();
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& a : asked)
        EXPECT_EQ(a.text, "The last changes may not have reached the unit.\nQuit anyway? (No: wait for the unit.)");
    // Asked after one wait, and again only after another: "wait" waited;
    // "quit anyway" ended the program at once.
    EXPECT_GE(timeline.ActionToEndMs(), 2 * wait.count()) << "\"wait\" did not wait";
    EXPECT_LT(timeline.ActionToEndMs(), 3 * wait.count()) << "\"quit anyway\" did not end at once";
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
    Timeline timeline(*scene.unit, "quit-link-lost");
    ASSERT_TRUE(scene.ClickMuteBehindALevelRequest());
    freshDialogs();
    // The message on screen, read as the user reads it, with the link
    // button beside it; then OK.
    DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
    std::string linkButton;
    WhenTrue told([] { return !TestDriver::MessageBoxText().empty(); },
                  [&] {
                      linkButton = fmMain->rzbMenuLink->Caption();
                      TestDriver::ClickMessageBoxButton("OK");
                  });
    exitThroughTheCloseBox(timeline, quitWait());
    timeline.Write();

    expectEnded(timeline);
    EXPECT_TRUE(told.Done());
    EXPECT_EQ(linkButton, "OffLine") << "the link button still said the editor was on-line";
    EXPECT_FALSE(timeline.EverShown(fmNetwork));
    EXPECT_FALSE(fmNetwork->Visible());
    ASSERT_EQ(DialogSeam::History().size(), 1u);
    EXPECT_EQ(DialogSeam::History()[0].text, "The last changes may not have reached the unit.");
    EXPECT_LT(timeline.ActionToEndMs(), quitWait().count()) << "waited out the whole quit wait";
    EXPECT_FALSE(firstSince(*scene.unit, mcs_code::kMute, scene.clicked).has_value());
}

// The unit stops answering; the close box, then OK, with In1's mute still
// queued. The quit's wait runs out and the user is asked; the link gives
// up on the unit while the question is up. The question stays until the
// user answers it (Return: wait), and then the user is told that the link
// was lost meanwhile; only then does the program end.
TEST(QuitSilentUnit, ALinkLostUnderTheQuestionIsToldOnceItIsAnswered) {
    // The link gives up some seconds after the mute was queued, well after
    // the question is asked.
    ConnectedScene scene([](tiro::link::LinkTiming& t) {
        t.otherTypeCheckedTimeoutMs = 600;
        t.quitWaitMs = 1000;
    });
    scene.unit->AddFailure(FailureRule::On(Failure::Silence));
    Timeline timeline(*scene.unit, "quit-link-lost-under-the-question");
    ASSERT_TRUE(scene.ClickMuteBehindALevelRequest());
    freshDialogs();
    DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
    bool askedWithTheLinkUp = false, stayedOnceLost = false;
    WhenTrue asked([] { return !TestDriver::MessageBoxText().empty(); },
                   [&] { askedWithTheLinkUp = fmMain->AnyLinkOpen(); });
    WhenTrue lost([&] { return asked.Done() && !fmMain->AnyLinkOpen(); },
                  [&] {
                      // Far longer than a question that goes by itself takes to go.
                      stayedOnceLost = !TestDriver::WaitFor([] { return TestDriver::MessageBoxText().empty(); }, 1000);
                      if (stayedOnceLost) TestDriver::MessageBoxKey(VK_RETURN);
                  });
    exitThroughTheCloseBox(timeline, quitWait() + 20s);
    timeline.Write();

    expectEnded(timeline);
    EXPECT_TRUE(askedWithTheLinkUp) << "the link was lost before the question";
    EXPECT_TRUE(lost.Done()) << "the link was not lost under the question";
    EXPECT_TRUE(stayedOnceLost) << "the question went unanswered";
    const auto& shown = DialogSeam::History();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "The last changes may not have reached the unit.\nQuit anyway? (No: wait for the unit.)");
    EXPECT_EQ(shown[1].text, "The link to the unit was lost meanwhile: the last changes may not have reached it.");
    EXPECT_FALSE(firstSince(*scene.unit, mcs_code::kMute, scene.clicked).has_value());
}

// A copy of In1 onto In2 that the unit never answers (its link's time-outs
// shortened): Copy, Exit, then the close box while the copy's read-back
// still waits for the unit. The link gives up on the unit under the quit
// question, and what the cut copy leaves waits its turn behind it. OK: the
// quit says it before the program ends, and offers no connect window.
TEST(QuitWithACutBehindTheQuestion, TheQuitSaysWhatTheCutLeft) {
    ConnectedScene scene([](tiro::link::LinkTiming& t) { t.otherTypeCheckedTimeoutMs = 300; });
    scene.unit->AddFailure(FailureRule::On(Failure::Silence, CM_MCS_COPY_CHANNEL));
    freshDialogs();
    Timeline timeline(*scene.unit, "quit-with-a-cut-behind-the-question");
    CopyInputThroughTheMenu(0, 1);
    ASSERT_TRUE(fmMain->OperationRuns()) << "the copy's read-back did not start";
    ASSERT_EQ(TestDriver::CloseBox(fmMain), TestDriver::Reach::Target);
    ASSERT_TRUE(fmExit->Visible());
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 30000)) << "the link was not lost";
    ASSERT_TRUE(fmExit->Visible());
    timeline.Action("OK", quitWait());
    TestDriver::Click(fmExit->btnOK);
    timeline.Ended();
    timeline.Write();

    expectEnded(timeline);
    EXPECT_FALSE(timeline.EverShown(fmNetwork));
    const auto told = messagesShown();
    EXPECT_NE(std::find_if(told.begin(), told.end(),
                           [](const std::string& t) {
                               return t.rfind("The link was lost before the unit confirmed the channel copy", 0) == 0;
                           }),
              told.end())
        << "the cut's message was dropped; told: " << ::testing::PrintToString(told);
}

// The unit stops answering with nothing of the user's on its way (no edit
// waits, only the level polling): the quit loses nothing by not waiting.
// Whether the link gives up on the unit within the quit's wait or the wait
// runs out first, the program ends without a warning or a question.
struct NothingWaitingCase {
    const char* name;
    int answerTimeoutMs;  // the link's, after the type check
    int quitWaitMs;
};

void quitASilentUnitWithNothingWaiting(const NothingWaitingCase& c) {
    ConnectedScene scene([&](tiro::link::LinkTiming& t) {
        t.otherTypeCheckedTimeoutMs = c.answerTimeoutMs;
        t.quitWaitMs = c.quitWaitMs;
    });
    scene.unit->AddFailure(FailureRule::On(Failure::Silence));
    // A level request is on the wire, unanswered.
    auto& link = *fmMain->FNetProc;
    ASSERT_TRUE(TestDriver::WaitFor([&] { return link.IsBusy() && link.WireRequestCode() && isLevelRequest(*link.WireRequestCode()); },
                                    10000));
    Timeline timeline(*scene.unit, c.name);
    freshDialogs();
    exitThroughTheCloseBox(timeline, quitWait() + 10s);
    timeline.Write();

    expectEnded(timeline);
    EXPECT_TRUE(DialogSeam::History().empty()) << "warned or asked, though nothing of the user's was waiting";
}

TEST(QuitSilentUnitNothingWaiting, ALinkLostInTheWaitIsNotWarnedAbout) {
    quitASilentUnitWithNothingWaiting({"quit-silent-unit-link-lost", 200, 20000});
}

TEST(QuitSilentUnitNothingWaiting, AWaitThatRunsOutAsksNothing) {
    quitASilentUnitWithNothingWaiting({"quit-silent-unit-wait-runs-out", 60000, 1000});
}

} // namespace

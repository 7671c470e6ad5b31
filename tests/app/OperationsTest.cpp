// What the user meets while an operation runs, against the simulated unit,
// as the user acts: a question the user is answering stays on top of what
// a timer or an answer would open, a quit never cuts a transfer, two
// operations never run at once, and a question goes only by the user's
// answer, though the unit made it moot. Each writes what the unit received,
// in order, and what was on screen every half second to
// test-output/<name>.txt. The tests that end the program run each in a
// process of its own.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "device/PresetFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/SlowUnit.h"
#include "tests/app/Timeline.h"
#include "tests/app/UnitFiles.h"
#include "tests/sim/SimFailures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using tiro::sim::Failure;
using tiro::sim::FailureRule;
using TestDriver::Reach;
namespace fs = std::filesystem;



size_t countOf(const std::vector<uint8_t>& codes, uint8_t code) {
    return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
}

// File > Exit; the moment `due` comes true, whatever is up by then, the
// user clicks where the quit dialog's OK is. Returns where that click went,
// once the program has ended (or the timeline's rescue has given up on it).
Reach quitOnceDue(Timeline& timeline, const std::string& what, std::function<bool()> due) {
    WhenModal asked(fmExit, [&] { timeline.Action(what, 15s); });
    Reach ok = Reach::Hidden;
    WhenTrue click([due = std::move(due)] { return fmExit->Visible() && due(); },
                   [&] {
                       TestDriver::MissesExpected elsewhere;
                       ok = TestDriver::Click(fmExit->btnOK);
                   });
    EXPECT_TRUE(ChooseMainMenu(fmMain->Exit));
    TestDriver::WaitFor([] { return Application->Terminated(); }, 30000);
    timeline.Ended();
    timeline.Write();
    EXPECT_TRUE(asked.Done());
    EXPECT_TRUE(click.Done());
    return ok;
}

// ---------------------------------------------------------------- the read's busy window and the quit dialog

// A unit 600 ms late that loses the flags request twice. The quit dialog
// is up (File > Exit) while the read waits for the flags answer. When the
// answer comes, the read's busy window is due; the user's click meant for
// OK is made right then, at OK's place. The busy window waits for the
// question: the click reaches OK, and the program ends without the read
// going on.
TEST(QuitWhileTheReadsBusyWindowIsDue, TheClickMeantForOkQuits) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    SimConnection sim;
    auto& unit = sim.Start();
    answerLate(unit, 600ms);
    unit.AddFailure(FailureRule::On(Failure::Silence, CM_MCS_READ_PRESET_FLAGS).Times(2));
    sim.PressLinkButton();
    ASSERT_TRUE(fmMain->FLinkUp);
    ASSERT_FALSE(fmNetwork->Visible());

    Timeline timeline(unit, "quit-while-the-reads-busy-window-is-due");
    bool flagsUnanswered = false;
    // The flags are answered once the busy window's timer has started.
    WhenModal asked(fmExit, [&] {
        flagsUnanswered = fmMain->CurrentOperation() == TfmMain::Operation::Read && !fmMain->tmProcessShow->Enabled();
    });
    const Reach ok = quitOnceDue(timeline, "File > Exit, then OK once the busy window is due", [] {
        return fmMain->Reading() && fmMain->OperationStep() == TfmMain::ssIdle && !fmMain->tmProcessShow->Enabled() &&
               TurnsWaiting() > 0;
    });

    EXPECT_TRUE(flagsUnanswered) << "the flags were answered before the quit dialog was up";
    EXPECT_EQ(ok, Reach::Target) << "the click meant for OK landed on another window";
    EXPECT_FALSE(timeline.rescued) << "the program did not end";
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(timeline.EverShownTogether(fmProcess, fmExit)) << "the read's busy window came over the quit dialog";
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
    const auto codes = timeline.Codes();
    EXPECT_EQ(codes.back(), CM_MCS_DISCONNECT) << "a request went out after the disconnect";
    EXPECT_EQ(countOf(codes, CM_MCS_READ_BLOCK), 0u) << "the read went on under the quit";
}

// ---------------------------------------------------------------- the unlock dialog and the quit dialog

// A locked unit 700 ms late. The quit dialog is up while the unlock dialog
// is due; the user's click meant for OK comes right after its timer has
// run. The unlock dialog waits for the question, so the click reaches OK:
// no code is sent to the unit, and the program ends.
TEST(QuitWhileTheUnlockDialogIsDue, TheClickMeantForOkQuitsAndSendsNoCode) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    SimConnection sim;
    auto& unit = startLockedUnit(sim, 700ms);
    sim.PressLinkButton();
    ASSERT_FALSE(fmNetwork->Visible());

    Timeline timeline(unit, "quit-while-the-unlock-dialog-is-due");
    const Reach ok = quitOnceDue(timeline, "File > Exit, then OK once the unlock dialog is due", [] {
        return fmMain->OperationStep() == TfmMain::ssUnlock && !fmMain->tmUnlock->Enabled();
    });

    EXPECT_EQ(ok, Reach::Target) << "the click meant for OK landed on another window";
    EXPECT_FALSE(timeline.rescued) << "the program did not end";
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(timeline.EverShown(fmLockPassWord)) << "the unlock dialog came over the quit dialog";
    EXPECT_TRUE(sim.Payloads(0x2D).empty()) << "the unit was sent a code";
    EXPECT_TRUE(DialogSeam::History().empty()) << "a message was shown";
    EXPECT_TRUE(timeline.Received(CM_MCS_DISCONNECT));
}

// ---------------------------------------------------------------- a download and the close box

// A unit file with two presets, downloaded to a unit that answers 60 ms
// late; after the fourth block the user presses the main window's close
// box (the main window is disabled, but the window manager still sends
// it). Quitting now would leave the unit reset with half a file, so the
// close box only brings the busy window forward: no quit dialog, the
// download goes on to the unit's restart and the link closes. Then the
// close box quits as ever.
TEST(QuitDuringADownload, TheCloseBoxBringsTheBusyWindowForwardAndTheDownloadEnds) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    SimConnection sim;
    auto& unit = sim.Connect();
    answerLate(unit, 60ms);
    const fs::path file = fs::temp_directory_path() / ("tiro-download-" + std::to_string(::getpid()) + ".unt");
    writeFile(file, unitFile({{1, 0xFF}, {2, 0xFF}}));
    Timeline timeline(unit, "quit-during-a-download");
    DialogSeam::SetNextFileName(file.string());
    ASSERT_TRUE(ChooseMainMenu({"File", "Download"}));  // returns once the chain has started
    ASSERT_TRUE(TestDriver::WaitFor([&] { return sim.Payloads(mcs_code::kDownload).size() >= 4; }, 20000));

    timeline.Action("the close box after the fourth block", 30s);
    EXPECT_EQ(TestDriver::CloseBox(fmMain), Reach::Target) << "the window manager's close box did not reach the main window";
    const bool askedToQuit = fmExit->Visible();
    // Where the close box asked to quit, the user clicks OK; the busy
    // window, kept on top, takes the click where it lies over the button.
    if (askedToQuit) {
        TestDriver::MissesExpected underTheBusyWindow;
        TestDriver::Click(fmExit->btnOK);
    }
    TestDriver::WaitFor([] { return Application->Terminated() || !fmMain->AnyLinkOpen(); }, 30000);
    const bool endedMidway = Application->Terminated();
    if (!endedMidway) {
        // The download has ended by itself; now the close box quits.
        ASSERT_TRUE(TestDriver::CloseBox(fmMain) == Reach::Target && fmExit->Visible());
        TestDriver::Click(fmExit->btnOK);
    }
    timeline.Ended();
    timeline.Write();
    fs::remove(file);

    EXPECT_FALSE(askedToQuit) << "the quit dialog was offered in the middle of the download";
    EXPECT_FALSE(endedMidway) << "the program ended in the middle of the download";
    EXPECT_FALSE(timeline.rescued);
    EXPECT_TRUE(Application->Terminated());
    const auto codes = timeline.Codes();
    EXPECT_EQ(countOf(codes, CM_MCS_FACTORY_RESET), 1u);
    EXPECT_EQ(countOf(codes, mcs_code::kDownload), 88u) << "the file did not reach the unit whole";
    EXPECT_EQ(countOf(codes, mcs_code::kMcuReset), 1u) << "the unit was not restarted";
}

// ---------------------------------------------------------------- a question the unit has made moot

// A unit 900 ms late with six mutes still queued; the quit's wait is a
// second. "Quit anyway?" is asked after it, and stays on screen while the
// unit takes the mutes one by one. Once the disconnect behind them is
// written nothing is left to lose, but the question is still the user's:
// it stays until answered, and the answer (Return: wait) ends the program
// at once, with nothing more to wait for or to tell.
TEST(QuitAnywayStaysUntilAnswered, EvenOnceTheLastFrameIsWritten) {
    useRealLink();
    fmMain->FTiming.quitWaitMs = 1000;
    RefreshDefaults();
    freshDialogs();
    ShowWindow(fmInGain);
    SimConnection sim;
    auto& unit = sim.Connect();
    answerLate(unit, 900ms);
    Timeline timeline(unit, "quit-anyway-stays-until-answered");
    for (int k = 0; k < 6; ++k) TestDriver::Click(fmInGain->Strip(k).mute);
    DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
    bool stayed = false;
    WhenTrue written([&] { return !TestDriver::MessageBoxText().empty() && unit.Requests().back().code == CM_MCS_DISCONNECT; },
                     [&] {
                         // Far longer than a question that goes by itself takes to go.
                         stayed = !TestDriver::WaitFor([] { return TestDriver::MessageBoxText().empty(); }, 1000);
                         if (stayed) TestDriver::MessageBoxKey(VK_RETURN);
                     });
    ASSERT_EQ(TestDriver::CloseBox(fmMain), Reach::Target);
    ASSERT_TRUE(fmExit->Visible());
    timeline.Action("OK with six mutes queued", 15s);
    TestDriver::Click(fmExit->btnOK);
    timeline.Ended();
    timeline.Write();

    EXPECT_FALSE(timeline.rescued) << "the program did not end once the question was answered";
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(written.Done()) << "the disconnect was not written while the question was up";
    EXPECT_TRUE(stayed) << "the question went unanswered";
    EXPECT_EQ(DialogSeam::History().size(), 1u) << "more was asked or told after the answer";
    EXPECT_TRUE(TestDriver::MessageBoxText().empty());
    EXPECT_EQ(sim.Payloads(mcs_code::kMute).size(), 6u);
}

// ---------------------------------------------------------------- two operations at once

// The read waits for its flags answer a few seconds after the connect
// window has gone; the user clicks Recall then, and would recall F00. The
// read runs alone: Recall only brings up the read's busy window, no recall
// starts, and every block is asked for once.
TEST(TwoOperations, RecallDuringTheReadShowsTheReadsBusyWindowAndStartsNothing) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
    SimConnection sim;
    auto& unit = sim.Start();
    flagsLateAndLostTwice(unit);
    Timeline timeline(unit, "recall-during-the-read");
    PresetDialogAnswers answers(fmRecallPreset, 1, [] { TestDriver::Click(fmStoreName->btnOK); });
    bool busyAtClick = true;
    WhenTrue recall([] { return fmMain->FLinkUp && !fmNetwork->Visible() && !fmProcess->Visible(); },
                    [&] {
                        busyAtClick = fmProcess->Visible();
                        timeline.Action("Recall, F00, OK during the read", 30s);
                        // The busy program refuses the press: the button never sees it.
                        // The busy window comes up before the hand lets go; the call
                        // returns once it has gone.
                        TestDriver::MissesExpected refused;
                        TestDriver::HandClick(fmMain->bRecall, fmMain->bRecall->Width() / 2,
                                              fmMain->bRecall->Height() / 2);
                    });
    sim.PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return recall.Done(); }, 30000));
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->OperationRuns() && !fmProcess->Visible(); }, 30000));
    timeline.Ended();
    timeline.Write();

    EXPECT_FALSE(busyAtClick) << "the busy window was up before the click";
    EXPECT_TRUE(timeline.EverShown(fmProcess)) << "Recall did not show what runs";
    EXPECT_FALSE(timeline.EverShown(fmRecallPreset)) << "the recall was offered while the read ran";
    const auto codes = timeline.Codes();
    EXPECT_EQ(countOf(codes, CM_MCS_RECALL_PRESET), 0u) << "a recall ran beside the read";
    EXPECT_EQ(countOf(codes, CM_MCS_READ_BLOCK), 45u) << "blocks were asked for twice";
    EXPECT_EQ(countOf(codes, CM_MCS_READ_PRESET_NAME), 12u);
    backOffline();
}

// An upload has read its presets and saves them a moment later: meanwhile
// the close box shows its busy window again instead of the quit dialog, and
// the file is then asked for and written as ever.
TEST(UploadNotYetSaved, TheCloseBoxShowsItsBusyWindowAndTheFileIsStillSaved) {
    useRealLink();
    fmMain->FTiming.unitFileWriteMs = 3000;
    RefreshDefaults();
    freshDialogs();
    SimConnection sim;
    auto& unit = sim.Start();
    unit.StoreImageAsPreset(4, unit.FactoryImage());
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    const fs::path file = fs::temp_directory_path() / ("tiro-upload-" + std::to_string(::getpid()));
    DialogSeam::SetNextFileName(file.string());
    ASSERT_TRUE(ChooseMainMenu({"File", "Upload"}));  // returns when its busy window closes
    ASSERT_TRUE(fmMain->tmUpload->Enabled()) << "the presets are saved at once";
    bool quitOffered = true, busyShown = false;
    WhenTrue busy([] { return fmProcess->Visible(); },
                  [&] {
                      busyShown = fmProcess->Modal();
                      quitOffered = fmExit->Visible();
                  });
    EXPECT_EQ(TestDriver::CloseBox(fmMain), Reach::Target);  // returns when the busy window has gone
    EXPECT_TRUE(TestDriver::WaitFor([&] { return fs::exists(file.string() + ".unt"); }, 10000)) << "the file was not saved";
    EXPECT_TRUE(busy.Done());
    EXPECT_TRUE(busyShown);
    EXPECT_FALSE(quitOffered);
    EXPECT_FALSE(fmExit->Visible());
    EXPECT_FALSE(fmMain->OperationRuns());
    fs::remove(file.string() + ".unt");
    fmMain->FTiming.unitFileWriteMs = tiro::link::LinkTiming{}.unitFileWriteMs;
    backOffline();
}

// An upload has read every preset and waits to save them when the unit
// drops the link; the user connects again at once, before the save is due.
// The presets read are saved then, and the unit found is read as ever.
TEST(UploadNotYetSaved, AUnitConnectedBeforeTheSaveGetsItsReadAndTheFileIsSaved) {
    useRealLink();
    fmMain->FTiming.unitFileWriteMs = 60000;
    RefreshDefaults();
    freshDialogs();
    SimConnection sim;
    auto& unit = sim.Start();
    unit.StoreImageAsPreset(4, unit.FactoryImage());
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    const fs::path file = fs::temp_directory_path() / ("tiro-upload-again-" + std::to_string(::getpid()));
    DialogSeam::SetNextFileName(file.string());
    ASSERT_TRUE(ChooseMainMenu({"File", "Upload"}));  // returns when its busy window closes
    ASSERT_TRUE(fmMain->UploadSaving());

    unit.AddFailure(FailureRule::On(Failure::Disconnect, CM_MCS_READ_IN_LEVEL).Times(1));
    WhenModal connect(fmNetwork, [] {
        if (TestDriver::WaitFor([] { return fmNetwork->btnOK->Enabled(); }, 20000)) TestDriver::Click(fmNetwork->btnOK);
    });
    ASSERT_TRUE(TestDriver::WaitFor([&] { return connect.Done() && !fmNetwork->Visible(); }, 60000));
    EXPECT_TRUE(SimConnection::WaitReadComplete()) << "the unit found was not read";
    EXPECT_TRUE(fs::exists(file.string() + ".unt")) << "the presets read were not saved";
    EXPECT_FALSE(fmMain->OperationRuns());
    fs::remove(file.string() + ".unt");
    fmMain->FTiming.unitFileWriteMs = tiro::link::LinkTiming{}.unitFileWriteMs;
    backOffline();
}

// The link is lost while the user chooses in the store list: the connect
// window waits until the list is answered, then comes.
TEST(LostLinkWhileAQuestionIsUp, TheConnectWindowComesOnceItIsAnswered) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    SimConnection sim;
    auto& unit = sim.Connect();
    bool waitedBehindTheList = false;
    WhenModal list(fmStorePreset, [&] {
        unit.AddFailure(FailureRule::On(Failure::Disconnect, CM_MCS_READ_IN_LEVEL));
        // The link goes first; the connect window is offered a moment later.
        const bool offered = TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen() && TurnsWaiting() == 1; }, 20000);
        waitedBehindTheList = offered && !fmNetwork->Visible();
        TestDriver::Click(fmStorePreset->bnCancel);
    });
    bool cameAfter = false;
    WhenModal connect(fmNetwork, [&] {
        cameAfter = !fmStorePreset->Visible();
        if (TestDriver::WaitFor([] { return fmNetwork->btnExit->Enabled(); }, 20000)) TestDriver::Click(fmNetwork->btnExit);
    });
    TestDriver::Click(fmMain->bStore);  // returns when the list has been answered
    ASSERT_TRUE(list.Done());
    ASSERT_TRUE(TestDriver::WaitFor([&] { return connect.Done() && !fmNetwork->Visible(); }, 20000));
    EXPECT_TRUE(waitedBehindTheList) << "the connect window came over the store list";
    EXPECT_TRUE(cameAfter);
    EXPECT_EQ(fmMain->rzbMenuLink->Caption(), "OffLine");
    backOffline();
}

// ---------------------------------------------------------------- what the user can still reach

// What the user's hands reach while each operation runs, tried the moment
// its busy window is up (the unit answering 300 ms late meanwhile): the
// main window's close box, its File menu, the Store button of its top bar,
// the mute of an open processing window, and the busy window's own close
// key. Under a modal busy window (the read, a store, a recall, a preset
// file, an upload) nothing of the main or the processing windows is
// reached, and the busy window stays. During a download the busy window
// stands beside the disabled main window: the close box reaches the main
// window but only brings the busy window forward, the disabled menus and
// buttons do nothing, and a processing window is in sight but takes no
// edit: its click brings the busy window forward.
TEST(WhileAnOperationRuns, WhatTheUserCanStillReach) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
    ShowWindow(fmInGain);
    SimConnection sim;
    auto& unit = sim.Start();
    const fs::path folder = fs::temp_directory_path() / ("tiro-reach-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    struct Tried {
        bool done = false;
        Reach closeBox{}, store{}, mute{}, busyCloseKey{};
        bool quitOffered = true, menuOpened = true, storeOffered = true, muted = false, busyStayed = false;
    };
    // The tries, from inside whatever loop runs once the busy window is up;
    // the unit is prompt again after them.
    auto tryEverything = [&](Tried& t) {
        TestDriver::MissesExpected unreachable;
        const bool muteBefore = fmInGain->Strip(0).mute->Down();
        t.closeBox = TestDriver::CloseBox(fmMain);
        t.quitOffered = fmExit->Visible();
        if (t.quitOffered) TestDriver::Click(fmExit->btnCancel);
        t.menuOpened = TestDriver::ClickMenuBar(fmMain, "File") && TestDriver::MenuOpen();
        TestDriver::CloseMenus();
        t.store = TestDriver::Click(fmMain->bStore);
        t.storeOffered = fmStorePreset->Visible();
        TRzBmpButton* mute = fmInGain->Strip(0).mute;
        t.mute = TestDriver::HandClick(mute, mute->Width() / 2, mute->Height() / 2);
        t.muted = fmInGain->Strip(0).mute->Down() != muteBefore;
        t.busyCloseKey = TestDriver::CloseBox(fmProcess);
        t.busyStayed = fmProcess->Visible();
        t.done = true;
        unit.ClearFailures();
    };
    auto whenBusy = [&](Tried& t) {
        answerLate(unit, 300ms);
        return std::make_unique<WhenTrue>([] { return fmProcess->Visible() && fmProcess->Modal(); }, [&] { tryEverything(t); });
    };
    auto expectOutOfReach = [](const char* op, const Tried& t) {
        SCOPED_TRACE(op);
        ASSERT_TRUE(t.done) << "the busy window never came up";
        EXPECT_EQ(t.closeBox, Reach::Blocked);
        EXPECT_FALSE(t.quitOffered);
        EXPECT_FALSE(t.menuOpened);
        EXPECT_EQ(t.store, Reach::Blocked);
        EXPECT_FALSE(t.storeOffered);
        EXPECT_EQ(t.mute, Reach::Blocked);
        EXPECT_FALSE(t.muted);
        EXPECT_EQ(t.busyCloseKey, Reach::Target);
        EXPECT_TRUE(t.busyStayed) << "the close key ended the busy window";
    };

    {  // the read after connecting
        Tried t;
        auto when = whenBusy(t);
        sim.PressLinkButton();
        ASSERT_TRUE(SimConnection::WaitReadComplete());
        expectOutOfReach("read", t);
    }
    {  // a store to U02
        Tried t;
        auto when = whenBusy(t);
        PresetDialogAnswers answers(fmStorePreset, 2, PresetDialogAnswers::Typing("Reach"));
        TestDriver::Click(fmMain->bStore);  // returns when the store is done
        ASSERT_TRUE(answers.Done());
        expectOutOfReach("store", t);
    }
    {  // a recall of F00
        Tried t;
        auto when = whenBusy(t);
        PresetDialogAnswers answers(fmRecallPreset, 1, [] { TestDriver::Click(fmStoreName->btnOK); });
        TestDriver::Click(fmMain->bRecall);  // returns when the recall is done
        ASSERT_TRUE(answers.Done());
        expectOutOfReach("recall", t);
    }
    {  // a preset file sent to the unit
        const fs::path file = folder / "reach.prs";
        writeFile(file, defaultPresetFile());
        Tried t;
        auto when = whenBusy(t);
        DialogSeam::SetNextFileName(file.string());
        ASSERT_TRUE(ChooseMainMenu({"File", "Open"}));  // returns when the unit has taken it
        expectOutOfReach("preset file", t);
    }
    {  // an upload of the one preset in use (U02, stored above)
        Tried t;
        auto when = whenBusy(t);
        DialogSeam::SetNextFileName((folder / "reach").string());
        ASSERT_TRUE(ChooseMainMenu({"File", "Upload"}));  // returns when the file is saved
        ASSERT_TRUE(TestDriver::WaitFor([&] { return fs::exists(folder / "reach.unt"); }, 10000));
        expectOutOfReach("upload", t);
    }
    {  // a download of that file: the busy window beside the disabled main window
        Tried t;
        const size_t mutesBefore = sim.Payloads(mcs_code::kMute).size();
        answerLate(unit, 300ms);
        WhenTrue when([] { return fmProcess->Visible() && !fmMain->Enabled(); }, [&] { tryEverything(t); });
        DialogSeam::SetNextFileName((folder / "reach.unt").string());
        ASSERT_TRUE(ChooseMainMenu({"File", "Download"}));  // returns once the chain has started
        ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 30000)) << "the download did not end";
        SCOPED_TRACE("download");
        ASSERT_TRUE(t.done) << "the busy window never came up";
        EXPECT_EQ(t.closeBox, Reach::Target);
        EXPECT_FALSE(t.quitOffered) << "the quit was offered in the middle of the download";
        EXPECT_FALSE(t.menuOpened);
        EXPECT_EQ(t.store, Reach::Disabled);
        EXPECT_FALSE(t.storeOffered);
        // An open processing window is in sight but takes no edit: the
        // unit is being rewritten, and restarted after.
        EXPECT_FALSE(t.muted) << "an edit was taken in the middle of the download";
        EXPECT_EQ(t.busyCloseKey, Reach::Target);
        EXPECT_TRUE(t.busyStayed) << "the close key ended the download's busy window";
        EXPECT_EQ(sim.Payloads(mcs_code::kDownload).size(), 44u);
        EXPECT_EQ(sim.Payloads(mcs_code::kMute).size(), mutesBefore) << "the mute reached the unit";
    }
    fs::remove_all(folder);
    backOffline();
}

} // namespace

// What guards an operation from the user's confirming click to its end,
// against the simulated unit and through real events: a question left up
// locks nobody out, a preset file runs alone until the unit has answered its
// last command even with a level request in flight as it starts, an edit
// made during the read is refused, a window due while a menu is open waits
// for it, and nothing follows the link button's disconnect, not even an
// operation whose question was answered as the link went.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/SlowUnit.h"
#include "tests/app/UnitFiles.h"
#include "tests/sim/SimFailures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using tiro::sim::Failure;
using tiro::sim::FailureRule;
using TestDriver::Reach;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;


// A locked unit 700 ms late. The user presses the close box as the connect
// window goes, while the unlock dialog is due, and leaves the question up.
// It is modal: the main window's menus are out of reach behind it, so no
// busy window can come over it. The unlock dialog waits for it; Cancel lets
// the unlock dialog come, its Cancel ends the connection, and the user is
// back at an idle main window from which the quit goes as ever.
TEST(QuestionLeftUp, TheQuitDialogLocksNobodyOut) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
    SimConnection sim;
    startLockedUnit(sim, 700ms);
    sim.PressLinkButton();
    ASSERT_TRUE(fmMain->Reading());

    ASSERT_EQ(TestDriver::CloseBox(fmMain), Reach::Target);
    ASSERT_TRUE(fmExit->Visible());
    bool menuOpened = true;
    {
        TestDriver::MissesExpected behindTheQuestion;
        menuOpened = TestDriver::ClickMenuBar(fmMain, "File") && TestDriver::MenuOpen();
    }
    TestDriver::CloseMenus();
    EXPECT_FALSE(menuOpened) << "the menus were in reach beside the open question";
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->OperationStep() == TfmMain::ssUnlock && !fmMain->tmUnlock->Enabled(); },
                                    20000));
    EXPECT_FALSE(fmLockPassWord->Visible()) << "the unlock dialog came over the question";
    EXPECT_FALSE(fmProcess->Visible());

    DemoWhenOffered demo;
    WhenModal unlock(fmLockPassWord, [] { TestDriver::Click(fmLockPassWord->bnCancel); });
    TestDriver::Click(fmExit->btnCancel);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return unlock.Done() && !fmMain->AnyLinkOpen(); }, 20000))
        << "the unlock dialog did not come once the question was answered";
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmNetwork->Visible() && !fmProcess->Visible(); }, 20000));
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_TRUE(sim.Payloads(0x2D).empty()) << "a code was sent";

    // Idle again: the quit is offered.
    bool offered = false;
    WhenModal asked(fmExit, [&] {
        offered = true;
        TestDriver::Click(fmExit->btnCancel);
    });
    ASSERT_TRUE(ChooseMainMenu(fmMain->Exit));
    EXPECT_TRUE(offered);
    backOffline();
}

// A download of two presets while the unit answers 60 ms late. The quit
// dialog's OK reaches its handler in the middle of it (the dialog cannot be
// on screen then, but its handler must not rely on that): the program does
// not quit, the busy window comes forward saying why, and the download runs
// to the unit's restart.
TEST(QuitDialogsOk, CutsNoDownload) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    SimConnection sim;
    auto& unit = sim.Connect();
    answerLate(unit, 60ms);
    const fs::path file = fs::temp_directory_path() / ("tiro-guard-" + std::to_string(::getpid()) + ".unt");
    writeFile(file, unitFile({{1, 0xFF}, {2, 0xFF}}));
    DialogSeam::SetNextFileName(file.string());
    ASSERT_TRUE(ChooseMainMenu({"File", "Download"}));
    ASSERT_TRUE(TestDriver::WaitFor([&] { return sim.Payloads(mcs_code::kDownload).size() >= 4; }, 20000));

    fmExit->btnOK->Click();
    EXPECT_FALSE(fmMain->Quitting());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(fmProcess->Visible());
    // The busy window says why the program did not quit.
    EXPECT_EQ(fmProcess->StatusBar->SimpleText(),
              "Download preset now , please wait...  (Cannot quit until it ends.)");
    TestDriver::RenderToPng(fmProcess, outputPath("busy-window-quit-refused.png"));
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 30000)) << "the download did not end";
    fs::remove(file);
    EXPECT_EQ(sim.Payloads(mcs_code::kDownload).size(), 88u) << "the file did not reach the unit whole";
    EXPECT_EQ(sim.Payloads(mcs_code::kMcuReset).size(), 1u) << "the unit was not restarted";
    EXPECT_FALSE(Application->Terminated());
    backOffline();
}

// The unit answers level requests 300 ms late and everything else at once.
// The user opens a preset file while a level request is on the wire: its
// answer comes while the file's commands still wait, and must not end the
// file. The file's busy window stays up until the unit has taken the last
// command; nothing else reaches the unit between the file's commands, and
// what the user tries meanwhile (Recall, the File menu) is out of reach.
TEST(PresetFile, WithALevelRequestInFlightItRunsAloneToItsLastCommand) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
    SimConnection sim;
    auto& unit = sim.Connect();
    for (uint8_t code : {CM_MCS_READ_IN_LEVEL, CM_MCS_READ_OUT_LEVEL}) {
        FailureRule late = FailureRule::On(Failure::Delay, code);
        late.delay = 300ms;
        unit.AddFailure(late);
    }
    const fs::path file = fs::temp_directory_path() / ("tiro-guard-" + std::to_string(::getpid()) + ".prs");
    writeFile(file, defaultPresetFile());
    auto& link = *fmMain->FNetProc;
    ASSERT_TRUE(TestDriver::WaitFor(
        [&] { return link.IsBusy() && link.WireRequestCode() && isLevelRequest(*link.WireRequestCode()); }, 10000));

    const auto start = Clock::now();
    Reach recall = Reach::Target;
    bool menuOpened = true, tried = false;
    WhenTrue meanwhile([] { return fmProcess->Visible() && fmProcess->Modal(); },
                       [&] {
                           TestDriver::MissesExpected outOfReach;
                           recall = TestDriver::Click(fmMain->bRecall);
                           menuOpened = TestDriver::ClickMenuBar(fmMain, "File") && TestDriver::MenuOpen();
                           TestDriver::CloseMenus();
                           tried = true;
                       });
    DialogSeam::SetNextFileName(file.string());
    ASSERT_TRUE(ChooseMainMenu({"File", "Open"}));  // returns when the busy window has gone
    const auto busyGone = Clock::now();
    fs::remove(file);
    EXPECT_TRUE(tried);
    EXPECT_EQ(recall, Reach::Blocked);
    EXPECT_FALSE(menuOpened);

    // The file's commands: from its first to its last, nothing but them and
    // the level requests.
    const int commands = fmMain->FPresetFileCommands;
    ASSERT_GT(commands, 600);
    std::vector<tiro::sim::RecordedRequest> after;
    for (const auto& r : unit.Requests())
        if (r.at >= start && !isLevelRequest(r.code)) after.push_back(r);
    const auto received = std::count_if(after.begin(), after.end(), [&](const auto& r) { return r.at <= busyGone; });
    std::printf("preset file: %d commands; the unit had received %td of them when the busy window went\n", commands,
                std::min<std::ptrdiff_t>(received, commands));
    ASSERT_GE(after.size(), static_cast<size_t>(commands)) << "the file did not reach the unit whole";
    EXPECT_EQ(after.front().code, CM_MCS_PRESET_LOAD);
    EXPECT_LE(after[static_cast<size_t>(commands) - 1].at, busyGone) << "the busy window went before the file's last command";
    for (size_t i = static_cast<size_t>(commands); i < after.size(); ++i)
        EXPECT_EQ(after[i].code, CM_MCS_POLL) << "0x" << std::hex << int(after[i].code) << " followed the file";
    EXPECT_FALSE(fmMain->OperationRuns());
    backOffline();
}

// In1's gain window is open as the unit is read; the read stands still a
// few seconds waiting for the flags answer, its busy window not up yet. The
// user clicks In1's mute then, as a hand does: the edit is refused, the busy
// window comes up modally before the button is let go, and no mute reaches
// the unit (the read would bring the unit's own setting into the windows at
// its end). The release goes to the blocked gain window and is lost there;
// the refused press ends with it all the same: once the read is done, the
// user's next click on the mute acts and reaches the unit.
TEST(EditDuringTheRead, IsRefusedAndTheBusyWindowComes) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
    ShowWindow(fmInGain);
    SimConnection sim;
    auto& unit = sim.Start();
    flagsLateAndLostTwice(unit);
    TRzBmpButton* mute = fmInGain->Strip(0).mute;
    bool tried = false, mutedWhenBusy = true, busyCame = false;
    WhenTrue gap(ReadBeforeItsBusyWindow,
                 [&] {
                     WhenTrue busy([] { return fmProcess->Visible(); }, [&] {
                         busyCame = true;
                         mutedWhenBusy = mute->Down();
                     });
                     {
                         TestDriver::MissesExpected refused;
                         // Returns once the busy window has gone.
                         TestDriver::HandClick(mute, mute->Width() / 2, mute->Height() / 2);
                     }
                     TestDriver::WaitFor([&] { return busyCame; }, 5000);
                     tried = true;
                 });
    sim.PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return tried; }, 30000));
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    EXPECT_TRUE(busyCame) << "the busy window did not come";
    EXPECT_FALSE(mutedWhenBusy);
    EXPECT_FALSE(mute->Down());
    EXPECT_TRUE(sim.Payloads(mcs_code::kMute).empty()) << "the mute reached the unit in the middle of the read";

    EXPECT_EQ(TestDriver::Click(mute), Reach::Target);
    EXPECT_TRUE(mute->Down()) << "the first click after the read did nothing";
    EXPECT_TRUE(TestDriver::WaitFor([&] { return !sim.Payloads(mcs_code::kMute).empty(); }, 10000))
        << "the mute did not reach the unit";
    backOffline();
}

// A locked unit: the unlock dialog falls due while the user has the File
// menu open. It waits until the menu has closed (here by Escape), so that
// no key meant for the menu lands in it and no code is sent.
TEST(WindowDueWhileAMenuIsOpen, WaitsUntilTheMenuCloses) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
    SimConnection sim;
    startLockedUnit(sim, 100ms);
    bool waitedForTheMenu = false;
    WhenTrue menuOpen([] { return fmMain->tmUnlock->Enabled() && !fmNetwork->Visible(); },
                      [&] {
                          ASSERT_TRUE(TestDriver::ClickMenuBar(fmMain, "File"));
                          const bool due = TestDriver::WaitFor([] { return !fmMain->tmUnlock->Enabled(); }, 10000);
                          TestDriver::RunPendingEvents();
                          waitedForTheMenu = due && TestDriver::MenuOpen() && !fmLockPassWord->Visible();
                          TestDriver::MenuKey(fmMain, VK_ESCAPE);
                          TestDriver::CloseMenus();
                      });
    DemoWhenOffered demo;
    WhenModal unlock(fmLockPassWord, [] { TestDriver::Click(fmLockPassWord->bnCancel); });
    sim.PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return menuOpen.Done() && unlock.Done() && !fmMain->AnyLinkOpen(); }, 30000));
    EXPECT_TRUE(waitedForTheMenu) << "the unlock dialog came while the menu was open";
    EXPECT_TRUE(sim.Payloads(0x2D).empty()) << "a code was sent";
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmNetwork->Visible(); }, 20000));
    backOffline();
}

// The window system's close key on the connect window while it scans
// (the unit answers the connect request 700 ms late): the scan would run on unseen, and the
// user could edit between the connect request and the read it starts. The
// close is refused; the window goes once the unit is found, and the read
// runs. Once a scan has ended without a unit, the close key is "Demo".
TEST(ConnectWindow, TheCloseKeyLeavesNoScanRunningUnseen) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
    {
        SimConnection sim;
        FailureRule late = FailureRule::On(Failure::Delay, CM_MCS_CONNECT);
        late.delay = 700ms;
        sim.Start().AddFailure(late);
        bool stayed = false;
        WhenModal scanning(fmNetwork, [&] {
            TestDriver::CloseBox(fmNetwork);
            TestDriver::RunPendingEvents();
            stayed = fmNetwork->Visible() && !fmNetwork->btnExit->Enabled();
        });
        TestDriver::Click(fmMain->rzbMenuLink);  // returns when the connect window has gone
        EXPECT_TRUE(scanning.Done());
        EXPECT_TRUE(stayed) << "the close key ended the connect window while it scanned";
        EXPECT_TRUE(SimConnection::WaitReadComplete()) << "the unit found was not read";
        backOffline();
    }
    // No unit: the scan ends with "No Device found.", and the close key
    // leaves as Demo does.
    bool left = false;
    WhenModal noUnit(fmNetwork, [&] {
        ASSERT_TRUE(TestDriver::WaitFor([] { return fmNetwork->btnExit->Enabled(); }, 30000));
        TestDriver::CloseBox(fmNetwork);
        left = TestDriver::WaitFor([] { return !fmNetwork->Visible(); }, 10000);
    });
    TestDriver::Click(fmMain->rzbMenuLink);
    EXPECT_TRUE(noUnit.Done());
    EXPECT_TRUE(left);
    for (TTimer* t : {fmNetwork->tmConnect, fmNetwork->tmWatchDog, fmNetwork->tmRunNetConnect, fmNetwork->tmRunComConnect,
                      fmNetwork->tmLinkBroken, fmNetwork->tmRunUsbConnect})
        EXPECT_FALSE(t->Enabled()) << t->Name() << " still runs";
    EXPECT_TRUE(fmMain->rzbMenuLink->Enabled());
    EXPECT_FALSE(fmMain->AnyLinkOpen());
}

// The link button pressed on a connected unit whose read is done.
class LinkButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        useRealLink();
        RefreshDefaults();
        freshDialogs();
        unit = &sim.Connect();
        ASSERT_TRUE(sim.WaitEverythingSent());
    }
    void TearDown() override { backOffline(); }

    SimConnection sim;
    tiro::sim::SimUnit* unit = nullptr;
};

// The link button with the level polling running: the disconnect is the
// last the unit hears on that connection, though the link closes only a
// moment later, time enough for the next level request.
TEST_F(LinkButton, NothingFollowsTheDisconnect) {
    TestDriver::Click(fmMain->rzbMenuLink);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !fmMain->AnyLinkOpen() && firstSince(*unit, CM_MCS_DISCONNECT, {}); }, 20000));
    const auto after = [&] {
        const auto requests = unit->Requests();
        auto last = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) { return r.code == CM_MCS_DISCONNECT; });
        return static_cast<size_t>(last - requests.rbegin());
    };
    // Frames written before the close may still be on their way.
    EXPECT_FALSE(TestDriver::WaitFor([&] { return after() > 0; }, 1000)) << "a request followed the disconnect";
}

// File > Factory Default on a connected unit, and the unit drops the link
// while its question is up: the user answers OK once the link has gone.
// Nothing starts: the user is told to connect first, no busy window stands,
// and the unit hears no reset. Before, the factory default ran with no link,
// its busy window up until the watch over it gave up.
TEST_F(LinkButton, AQuestionAnsweredAfterTheLinkWentStartsNothing) {
    bool goneUnderIt = false;
    WhenModal confirm(fmFactory, [&] {
        // The next level request is answered by the link going.
        unit->AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::Disconnect, CM_MCS_READ_IN_LEVEL).Times(1));
        goneUnderIt = TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 20000);
        TestDriver::Click(fmFactory->btnOK);
    });
    std::string toldText;
    WhenModal told(fmInformation, [&] {
        toldText = fmInformation->lbMessage->Caption();
        TestDriver::Click(fmInformation->btnOK);
    });
    // The connect window that follows the lost link is left with Demo.
    DemoWhenOffered demo;
    ASSERT_TRUE(ChooseMainMenu({"File", "Factory Default"}));
    ASSERT_TRUE(TestDriver::WaitFor([&] { return confirm.Done(); }, 30000));
    EXPECT_TRUE(goneUnderIt);
    EXPECT_TRUE(TestDriver::WaitFor([&] { return told.Done(); }, 10000)) << "the user was not told";
    EXPECT_EQ(toldText, fmMain->GetLangText("SID_INFO_CON_FIRST"));
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_FALSE(firstSince(*unit, CM_MCS_FACTORY_RESET, {}));
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmNetwork->Visible(); }, 20000));
}

} // namespace

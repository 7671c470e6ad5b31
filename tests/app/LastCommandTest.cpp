// What the user asks for last on a link (Lock Setting's OK, the link
// button's disconnect, the quit's disconnect) reaches the unit before the
// link closes, also when a slow unit still has a level request of the
// polling to answer first; a link lost first is told; a download holds
// until its link has closed after its restart request. And an edit the
// unit never answered counts as not reached when the link is given up
// before the quit or in its wait. Against the simulated unit over TCP (and
// a serial line); each test runs in a process of its own (the quits end
// the program).

#include "app/Globals.h"
#include "device/McsCommands.h"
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
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kLate = 600ms;
const std::string kNotReached = "The last changes may not have reached the unit.";

std::chrono::milliseconds quitWait() { return std::chrono::milliseconds(fmMain->FTiming.quitWaitMs); }

// The editor on its own link, its timing changed by `timing` first,
// connected to the simulated unit through the link button, the read ended.
tiro::sim::SimUnit& connect(SimConnection& sim, const std::function<void(tiro::link::LinkTiming&)>& timing = {}) {
    useRealLink();
    if (timing) timing(fmMain->FTiming);
    RefreshDefaults();
    freshDialogs();
    return sim.Connect();
}

bool waitOffline() {
    return TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen() && !fmMain->FLinkUp; }, 20000);
}

// The texts of the message boxes shown so far (the file dialogs left out).
std::vector<std::string> messagesShown() {
    std::vector<std::string> texts;
    for (const auto& shown : DialogSeam::History())
        if (shown.kind == "message") texts.push_back(shown.text);
    return texts;
}

// The codes the unit received but the level requests, in hex.
std::string codesReceived(const SimConnection& sim) {
    std::string out;
    char hex[4];
    for (uint8_t code : sim.Codes()) {
        std::snprintf(hex, sizeof hex, "%02X ", code);
        out += hex;
    }
    return out;
}

// ---------------------------------------------------------------- the last command

struct LastCommandCase {
    const char* name;
    uint8_t code;             // what the unit must receive
    bool secondConnection;    // connected, disconnected by the link button, connected again
    // The user's action, taken through the real controls right after a
    // level request went out; `acted` is when.
    void (*act)(const tiro::sim::SimUnit& unit, Clock::time_point& acted);
};

void lockSettingOk(const tiro::sim::SimUnit& unit, Clock::time_point& acted) {
    bool fresh = false;
    WhenModal setup(fmLockSetup, [&] {
        fresh = levelRequestJustWritten(unit);
        acted = Clock::now();
        TestDriver::Click(fmLockSetup->btnOK);
    });
    ASSERT_TRUE(ChooseMainMenu({"Lock"}));
    ASSERT_TRUE(TestDriver::WaitFor([&] { return setup.Done() && !fmLockSetup->Visible(); }, 20000));
    ASSERT_TRUE(fresh) << "no level request went out";
    EXPECT_TRUE(waitOffline());
}

void linkButton(const tiro::sim::SimUnit& unit, Clock::time_point& acted) {
    ASSERT_TRUE(levelRequestJustWritten(unit)) << "no level request went out";
    acted = Clock::now();
    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
    EXPECT_TRUE(waitOffline());
}

void quitThroughFileExit(const tiro::sim::SimUnit& unit, Clock::time_point& acted) {
    Timeline timeline(unit, "last-command-quit-on-a-second-connection");
    bool fresh = false;
    WhenModal ok(fmExit, [&] {
        fresh = levelRequestJustWritten(unit);
        acted = Clock::now();
        timeline.Action("OK", quitWait());
        TestDriver::Click(fmExit->btnOK);
    });
    ASSERT_TRUE(ChooseMainMenu(fmMain->Exit));
    timeline.Ended();
    ASSERT_TRUE(ok.Done());
    ASSERT_TRUE(fresh) << "no level request went out";
    timeline.Received(CM_MCS_DISCONNECT);
    timeline.Write();
    EXPECT_FALSE(timeline.rescued) << "the program did not end";
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(fmMain->AnyLinkOpen());
}

class LastCommandBeforeTheClose : public ::testing::TestWithParam<LastCommandCase> {};

TEST_P(LastCommandBeforeTheClose, ReachesTheUnitBehindALateLevelAnswer) {
    const LastCommandCase& c = GetParam();
    SimConnection sim;
    auto& unit = connect(sim);
    if (c.secondConnection) {
        // The first connection ends by the link button; the prompt unit
        // takes its disconnect at once. Then the user connects again.
        const auto first = Clock::now();
        ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
        ASSERT_TRUE(waitOffline());
        ASSERT_TRUE(firstSince(unit, CM_MCS_DISCONNECT, first).has_value());
        sim.PressLinkButton();
        ASSERT_TRUE(SimConnection::WaitReadComplete());
    }
    answerLate(unit, kLate);
    Clock::time_point acted{};
    c.act(unit, acted);
    ASSERT_NE(acted, Clock::time_point{});
    EXPECT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, c.code, acted).has_value(); }, 10000))
        << "the unit never received 0x" << std::hex << int(c.code) << "; it received " << codesReceived(sim);
    // Nothing was lost, so nothing is told.
    EXPECT_TRUE(DialogSeam::History().empty()) << DialogSeam::History().front().text;
}

void PrintTo(const LastCommandCase& c, std::ostream* os) { *os << c.name; }

const LastCommandCase kLastCommandCases[] = {
    {"LockSettingOk", mcs_code::kSetLock, false, lockSettingOk},
    {"LinkButton", CM_MCS_DISCONNECT, false, linkButton},
    {"QuitOnASecondConnection", CM_MCS_DISCONNECT, true, quitThroughFileExit},
};

INSTANTIATE_TEST_SUITE_P(WithALevelRequestInFlight, LastCommandBeforeTheClose, ::testing::ValuesIn(kLastCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- an edit never answered

// In1's mute reaches the wire, and the unit never answers it (it answers
// everything else): the link sends it again and then gives up on the unit.
// Whether that happens behind the quit dialog, before OK, or in the quit's
// wait, OK tells that the last changes may not have reached the unit.
struct UnansweredEditCase {
    const char* name;
    bool lostBeforeOk;
    int answerTimeoutMs;  // the link's, after the type check
};

class QuitAfterAnUnansweredEdit : public ::testing::TestWithParam<UnansweredEditCase> {};

TEST_P(QuitAfterAnUnansweredEdit, TellsThatItMayNotHaveReachedTheUnit) {
    const UnansweredEditCase& c = GetParam();
    TestDriver::ShowForm(fmInGain);
    SimConnection sim;
    auto& unit = connect(sim, [&](tiro::link::LinkTiming& t) {
        t.otherTypeCheckedTimeoutMs = c.answerTimeoutMs;
        t.quitWaitMs = 30000;
    });
    unit.AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::Silence, mcs_code::kMute));
    const auto clicked = Clock::now();
    ASSERT_EQ(TestDriver::Click(fmInGain->Strip(0).mute), TestDriver::Reach::Target);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, mcs_code::kMute, clicked).has_value(); }, 10000))
        << "the mute never reached the wire";

    Timeline timeline(unit, std::string("quit-after-an-unanswered-edit-") + c.name);
    bool lostBehindTheQuestion = false;
    WhenModal ok(fmExit, [&] {
        if (c.lostBeforeOk) lostBehindTheQuestion = TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 20000);
        timeline.Action("OK", quitWait());
        TestDriver::Click(fmExit->btnOK);
    });
    ASSERT_EQ(TestDriver::CloseBox(fmMain), TestDriver::Reach::Target);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return ok.Done() && Application->Terminated(); }, 60000));
    timeline.Ended();
    timeline.Write();

    if (c.lostBeforeOk) {
        EXPECT_TRUE(lostBehindTheQuestion) << "the link was not given up before OK";
    }
    EXPECT_FALSE(timeline.rescued) << "the program did not end";
    EXPECT_FALSE(timeline.EverShown(fmNetwork)) << "the connect window came over the quit";
    ASSERT_EQ(DialogSeam::History().size(), 1u) << "not told";
    EXPECT_EQ(DialogSeam::History()[0].text, kNotReached);
}

void PrintTo(const UnansweredEditCase& c, std::ostream* os) { *os << c.name; }

const UnansweredEditCase kUnansweredEditCases[] = {
    {"LinkGivenUpBehindTheQuitDialog", true, 200},
    {"LinkGivenUpInTheQuitsWait", false, 1000},
};

INSTANTIATE_TEST_SUITE_P(EditSentNeverAnswered, QuitAfterAnUnansweredEdit, ::testing::ValuesIn(kUnansweredEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the link lost first

// The unit stops answering while a level request is on the wire, and the
// user's last command waits behind it. The link gives up on the unit: the
// user is told that the command did not reach it, the editor is off-line,
// and the connect window is offered as for any lost link.
struct LostFirstCase {
    const char* name;
    void (*act)(const tiro::sim::SimUnit& unit);
    const char* told;
};

void PrintTo(const LostFirstCase& c, std::ostream* os) { *os << c.name; }

class LastCommandLinkLostFirst : public ::testing::TestWithParam<LostFirstCase> {};

// Connected to a unit that has just gone silent, with a level request it
// will never answer on the wire; the link gives up on it within three
// seconds.
tiro::sim::SimUnit& silentBehindALevelRequest(SimConnection& sim) {
    auto& unit = connect(sim, [](tiro::link::LinkTiming& t) { t.otherTypeCheckedTimeoutMs = 400; });
    const auto silentFrom = Clock::now();
    unit.AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::Silence));
    EXPECT_TRUE(TestDriver::WaitFor(
        [&] {
            const auto* link = fmMain->FNetProc.get();
            const auto onWire = link ? link->WireRequestCode() : std::nullopt;
            const auto asked = firstSince(unit, CM_MCS_READ_IN_LEVEL, silentFrom).has_value() ||
                               firstSince(unit, CM_MCS_READ_OUT_LEVEL, silentFrom).has_value();
            return asked && link->IsBusy() && onWire && isLevelRequest(*onWire);
        },
        10000));
    return unit;
}

TEST_P(LastCommandLinkLostFirst, TellsThatTheCommandDidNotReachTheUnit) {
    const LostFirstCase& c = GetParam();
    SimConnection sim;
    auto& unit = silentBehindALevelRequest(sim);
    if (HasFailure()) return;
    bool connectWindowOffered = false;
    WhenTrue demo([] { return fmNetwork->Modal() && fmNetwork->btnExit->Enabled(); },
                  [&] {
                      connectWindowOffered = true;
                      TestDriver::Click(fmNetwork->btnExit);
                  });
    c.act(unit);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return demo.Done() && !fmNetwork->Visible(); }, 20000))
        << "on screen: " << TestDriver::WindowsOnScreen() << "; link open " << fmMain->AnyLinkOpen() << "; told "
        << DialogSeam::History().size() << "; unit received " << codesReceived(sim);

    EXPECT_TRUE(connectWindowOffered);
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_FALSE(fmMain->FLinkUp);
    EXPECT_FALSE(fmLockSetup->Visible());
    ASSERT_EQ(DialogSeam::History().size(), 1u) << "not told";
    EXPECT_EQ(DialogSeam::History()[0].text, c.told);
    EXPECT_FALSE(unit.Locked());
    const auto codes = sim.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), mcs_code::kSetLock), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CM_MCS_DISCONNECT), 0);
}

void lockSettingOkToASilentUnit(const tiro::sim::SimUnit&) {
    WhenModal setup(fmLockSetup, [] { TestDriver::Click(fmLockSetup->btnOK); });
    ASSERT_TRUE(ChooseMainMenu({"Lock"}));
    ASSERT_TRUE(setup.Done());
}

void linkButtonToASilentUnit(const tiro::sim::SimUnit&) {
    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
}

const LostFirstCase kLostFirstCases[] = {
    {"LockSettingOk", lockSettingOkToASilentUnit,
     "The link was lost before the new lock code reached the unit: the unit was not locked."},
    {"LinkButton", linkButtonToASilentUnit, "The link was lost before the disconnect request reached the unit."},
};

INSTANTIATE_TEST_SUITE_P(SilentUnit, LastCommandLinkLostFirst, ::testing::ValuesIn(kLostFirstCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The link button's disconnect, then the quit question (the close box) up
// until the link has given up on the silent unit: the warning waits its
// turn behind the question, a turn that never comes once the user has
// answered OK, and the quit says it before the program ends. (Lock
// Setting's dialog stays up until its link has closed: nothing reaches the
// close box meanwhile.)
TEST(LastCommandLostUnderTheQuitQuestion, TheQuitSaysThatTheDisconnectDidNotReachTheUnit) {
    SimConnection sim;
    auto& unit = silentBehindALevelRequest(sim);
    if (HasFailure()) return;
    linkButtonToASilentUnit(unit);
    bool lostUnderTheQuestion = false;
    WhenModal ok(fmExit, [&] {
        lostUnderTheQuestion = TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 20000);
        TestDriver::Click(fmExit->btnOK);
    });
    TestDriver::CloseBox(fmMain);
    ASSERT_TRUE(TestDriver::WaitFor([] { return Application->Terminated(); }, 20000))
        << "on screen: " << TestDriver::WindowsOnScreen() << "; told " << DialogSeam::History().size();

    EXPECT_TRUE(ok.Done());
    EXPECT_TRUE(lostUnderTheQuestion) << "the link had not given up while the question was up";
    EXPECT_EQ(messagesShown(), std::vector<std::string>{"The link was lost before the disconnect request reached the unit."});
    const auto codes = sim.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CM_MCS_DISCONNECT), 0);
}

// ---------------------------------------------------------------- the download's end

// A unit file in the temp folder for a download, named for its test and
// removed when the test ends, however it ends.
struct DownloadFile {
    std::filesystem::path path;
    DownloadFile(const std::string& name, const std::vector<std::pair<int, std::uint8_t>>& records)
        : path(std::filesystem::temp_directory_path() / ("tiro-download-" + name + "-" + std::to_string(::getpid()) + ".unt")) {
        writeFile(path, unitFile(records));
    }
    ~DownloadFile() { std::filesystem::remove(path); }
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;
    // File > Download, its dialog given this file: true once the chain has
    // started.
    bool Start() const {
        DialogSeam::SetNextFileName(path.string());
        return ChooseMainMenu({"File", "Download"});
    }
};

// A download ends with the unit's restart request, and the link closes a
// moment later (here a second and a half). Until it has, the download
// holds: its busy window stays beside the disabled main window, so that
// the Store button and an edit on a processing window, tried as soon as the
// unit has the restart request, reach nothing; then the editor is off-line
// and the user has the main window back.
TEST(DownloadEnd, HoldsUntilTheLinkHasClosedAfterTheRestart) {
    TestDriver::ShowForm(fmInGain);
    SimConnection sim;
    auto& unit = connect(sim, [](tiro::link::LinkTiming& t) { t.disconnectMs = 1500; });
    const DownloadFile file("end", {{3, 0xFF}});
    struct Tried {
        bool done = false, holding = false, storeOffered = true, muted = true;
        TestDriver::Reach store{}, mute{};
    } t;
    WhenModal store(fmStorePreset, [] { TestDriver::Click(fmStorePreset->bnCancel); });
    WhenTrue restarted([&] { return firstSince(unit, mcs_code::kMcuReset, Clock::time_point{}).has_value(); },
                       [&] {
                           TestDriver::MissesExpected unreachable;
                           t.holding = fmMain->AnyLinkOpen();
                           const bool muteBefore = fmInGain->Strip(0).mute->Down();
                           t.store = TestDriver::Click(fmMain->bStore);
                           t.storeOffered = store.Done();
                           t.mute = TestDriver::Click(fmInGain->Strip(0).mute);
                           t.muted = fmInGain->Strip(0).mute->Down() != muteBefore;
                           t.done = true;
                       });
    ASSERT_TRUE(file.Start());
    ASSERT_TRUE(TestDriver::WaitFor([&] { return t.done && !fmMain->AnyLinkOpen(); }, 30000)) << codesReceived(sim);

    EXPECT_TRUE(t.holding) << "the link had closed before the unit had the restart request";
    EXPECT_NE(t.store, TestDriver::Reach::Target) << "the Store button took the click";
    EXPECT_FALSE(t.storeOffered) << "a store began between the restart and the close";
    EXPECT_NE(t.mute, TestDriver::Reach::Target);
    EXPECT_FALSE(t.muted) << "an edit was taken that could never reach the unit";
    // Ended, and the main window the user's again.
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_TRUE(fmMain->Enabled());
    EXPECT_FALSE(fmMain->FLinkUp);
    EXPECT_TRUE(messagesShown().empty()) << messagesShown().front();
    const auto codes = sim.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), mcs_code::kMcuReset), 1);
    EXPECT_EQ(codes.back(), mcs_code::kMcuReset) << "a request went out after the restart";
}

// The download's busy window goes with its link, and not before: the
// editor never looks idle, the busy window gone and the main window the
// user's, while the link still closes after the restart request. Seen at
// the moment the busy window hides.
TEST(DownloadEnd, TheBusyWindowGoesOnlyOnceTheLinkHasClosed) {
    SimConnection sim;
    connect(sim);
    const DownloadFile file("busy", {{2, 0xFF}});
    bool restartHandedOver = false;
    ScopedHook watch(fmMain->FSendWatch, [&](const std::vector<uint8_t>& f, SendMode) {
        if (f.size() > 5 && f[5] == mcs_code::kMcuReset) restartHandedOver = true;
    });
    // Whether the link was open at each hide after the restart.
    std::vector<bool> linkOpenAtHide;
    ScopedHook hidden(fmProcess->OnHide, [&](TObject*) {
        if (restartHandedOver) linkOpenAtHide.push_back(fmMain->AnyLinkOpen());
    });
    ASSERT_TRUE(file.Start());
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen() && !fmMain->OperationRuns(); }, 30000))
        << codesReceived(sim);

    ASSERT_TRUE(restartHandedOver) << codesReceived(sim);
    ASSERT_FALSE(linkOpenAtHide.empty()) << "the busy window never went";
    EXPECT_FALSE(linkOpenAtHide.front()) << "the busy window went while the link was still open";
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_TRUE(fmMain->Enabled());
    EXPECT_TRUE(messagesShown().empty()) << messagesShown().front();
}

// A unit that drops its serial line as it takes the restart request: the
// link is lost right after writing it, before its close is due. The
// download ended with its restart written: it is not told as cut, and the
// user has the main window back (the connect window offers itself, as
// after any lost link).
TEST(DownloadEnd, AUnitThatDropsItsLineOnTheRestartIsNotToldCut) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    tiro::sim::SimUnit unit;
    unit.AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::Disconnect, mcs_code::kMcuReset));
    SerialUnitOnly serial(unit);
    ASSERT_TRUE(serial.started);
    PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    ASSERT_TRUE(fmMain->FCommProc);
    const DownloadFile file("dropped", {{5, 0xFF}});
    WhenTrue demo([] { return fmNetwork->Modal() && fmNetwork->btnExit->Enabled(); },
                  [] { TestDriver::Click(fmNetwork->btnExit); });
    ASSERT_TRUE(file.Start());
    ASSERT_TRUE(TestDriver::WaitFor([&] { return demo.Done() && !fmNetwork->Visible(); }, 30000))
        << "on screen: " << TestDriver::WindowsOnScreen();

    EXPECT_TRUE(serial.port.Closed()) << "the unit did not take the restart";
    EXPECT_TRUE(messagesShown().empty()) << messagesShown().front();
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_TRUE(fmMain->Enabled());
}

// The unit answers the last block of a download late, once the link has
// resent it, and then nothing more: neither that copy nor the restart
// request written at its answer. The download had done all it had to, but
// whether the unit took its restart is not known: the user is told so, as
// for the link button's disconnect, once the answers owed are overdue, and
// the download ends with its link, the main window the user's again.
TEST(DownloadEnd, ARestartTheUnitNeverAnswersIsTold) {
    SimConnection sim;
    auto& unit = connect(sim, [](tiro::link::LinkTiming& t) { t.longTransferTimeoutMs = 500; });
    tiro::sim::FailureRule late = tiro::sim::FailureRule::On(tiro::sim::Failure::Delay, mcs_code::kDownload)
                                      .AfterAmong(43, {mcs_code::kDownload})
                                      .Times(1);
    late.delay = std::chrono::milliseconds(800);
    unit.AddFailure(late);
    unit.AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::Silence).AfterAmong(44, {mcs_code::kDownload}));
    const DownloadFile file("unanswered", {{4, 0xFF}});
    WhenTrue demo([] { return fmNetwork->Modal() && fmNetwork->btnExit->Enabled(); },
                  [] { TestDriver::Click(fmNetwork->btnExit); });
    ASSERT_TRUE(file.Start());
    ASSERT_TRUE(TestDriver::WaitFor([] { return !messagesShown().empty(); }, 30000)) << codesReceived(sim);
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen() && !fmMain->OperationRuns(); }, 30000));

    EXPECT_EQ(messagesShown(), std::vector<std::string>{fmMain->GetLangText("SID_RESTART_UNANSWERED")});
    const auto codes = sim.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), mcs_code::kMcuReset), 1) << codesReceived(sim);
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_TRUE(fmMain->Enabled());
}

} // namespace

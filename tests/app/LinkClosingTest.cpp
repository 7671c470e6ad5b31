// What the user asks for while the link closes behind the link button's
// disconnect: nothing of it reaches the unit after the disconnect (0x11),
// and the user is told why, whatever it was: a dialog's setting, a preset
// file, an edit in a processing window, a menu item, a top-bar button, a
// label of the diagram. Against the simulated unit over TCP, answering
// 1.8 s late. Each path is tried at both moments of the close, each on a
// connection of its own, in a process of its own:
//   - before the disconnect is written: a setting handed over just before
//     the link button waits behind a level request, and the disconnect
//     behind the setting;
//   - once the unit has taken the disconnect and before the link has
//     closed: the close's least wait is stretched, so that the link stays
//     closing well after the unit took the request.
// A third connection then shows that nothing of the closes before counts.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/SlowUnit.h"
#include "tests/app/UnitFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

bool waitOffline() {
    return TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen() && !fmMain->FLinkUp; }, 30000);
}

std::string hexCodes(const std::vector<tiro::sim::RecordedRequest>& requests) {
    std::string out;
    char hex[32];
    const auto first = requests.empty() ? Clock::time_point{} : requests.front().at;
    for (const auto& r : requests) {
        std::snprintf(hex, sizeof hex, "%02X@%lld ", r.code,
                      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(r.at - first).count()));
        out += hex;
    }
    return out;
}

// The requests the unit received after the last disconnect.
std::vector<tiro::sim::RecordedRequest> afterTheDisconnect(const tiro::sim::SimUnit& unit) {
    const auto requests = unit.Requests();
    std::vector<tiro::sim::RecordedRequest> after;
    for (auto r = requests.rbegin(); r != requests.rend() && r->code != CM_MCS_DISCONNECT; ++r) after.insert(after.begin(), *r);
    return after;
}

// ---------------------------------------------------------------- the user's errands

// Each goes ahead in the dialog it opens, should one come: a program that
// let the dialog open while the link closes shows what its setting does
// then.
void lockOk(const fs::path&) {
    WhenModal dialog(fmLockSetup, [] {
        TestDriver::Click(fmLockSetup->btnOK);
        if (fmLockSetup->Visible() && fmLockSetup->btnExit->Enabled()) TestDriver::Click(fmLockSetup->btnExit);
    });
    ChooseMainMenu({"Lock"});
    TestDriver::WaitFor([] { return !fmLockSetup->Visible(); }, 20000);
}

void copyChannel(const fs::path&) { CopyInputThroughTheMenu(0, 1); }

void linkSelectionSet(const fs::path&) {
    WhenModal dialog(fmLinkSel, [] {
        TestDriver::Click(fmLinkSel->GridOf(TfmLinkSel::kInputs).buttons[2][1]);
        TestDriver::Click(fmLinkSel->bnSet);
        if (fmLinkSel->Visible()) TestDriver::Click(fmLinkSel->bnExit);
    });
    ChooseMainMenu({"Link"});
}

void openPresetFile(const fs::path& folder) {
    writeFile(folder / "closing.prs", defaultPresetFile());
    DialogSeam::SetNextFileName((folder / "closing.prs").string());
    ChooseMainMenu({"File", "Open"});
}

// In2's mute in the input gain window, up since before the link button.
void editMute(const fs::path&) { TestDriver::Click(fmInGain->Strip(1).mute); }

void idIpSet(const fs::path&) {
    WhenModal dialog(fmNetworkSetup, [] {
        TestDriver::Click(fmNetworkSetup->bnSet);
        if (fmNetworkSetup->Visible()) TestDriver::CloseBox(fmNetworkSetup);
    });
    ChooseMainMenu({"Setting ID/IP"});
}

void workingStatus(const fs::path&) { ChooseMainMenu({"Working Status", "Memorize"}); }

void factoryDefault(const fs::path&) {
    WhenModal sure(fmFactory, [] { TestDriver::Click(fmFactory->btnOK); });
    ChooseMainMenu({"File", "Factory Default"});
}

// The diagram's own name dialog, a click on In1's name.
void channelNameDialog(const fs::path&) {
    WhenModal dialog(fmChannelName, [] {
        TestDriver::Click(fmChannelName->Find<TControl>("btnOK"));
        if (fmChannelName->Visible()) TestDriver::CloseBox(fmChannelName);
    });
    TestDriver::Click(fmMain->Find<TLabel>("lbMatrixChNameInA"));
}

// Dialogs whose settings go out as they change: a program that opened one
// is shown by the dialog coming up; the user then closes it.
void closeWhenUp(TForm* dialog, const std::vector<std::string>& menu) {
    WhenModal up(dialog, [dialog] { TestDriver::CloseBox(dialog); });
    ChooseMainMenu(menu);
}

void store(const fs::path&) {
    WhenModal up(fmStorePreset, [] { TestDriver::CloseBox(fmStorePreset); });
    TestDriver::Click(fmMain->bStore);
}

void recall(const fs::path&) {
    WhenModal up(fmRecallPreset, [] { TestDriver::CloseBox(fmRecallPreset); });
    TestDriver::Click(fmMain->bRecall);
}

void testTone(const fs::path&) { closeWhenUp(fmTest, {"Test Tone"}); }
void channelNameList(const fs::path&) { closeWhenUp(fmChNameList, {"Channel Name"}); }
void subControl(const fs::path&) { closeWhenUp(fmSubCtrl, {"Sub Control"}); }

void upload(const fs::path& folder) {
    DialogSeam::SetNextFileName((folder / "closing.unt").string());
    ChooseMainMenu({"File", "Upload"});
}

void download(const fs::path& folder) {
    writeFile(folder / "closing.unt", unitFile({{1, 1}}));
    DialogSeam::SetNextFileName((folder / "closing.unt").string());
    ChooseMainMenu({"File", "Download"});
}

struct ClosingCase {
    const char* name;
    void (*act)(const fs::path& folder);
    // What the user is told: a refusal at once, or, for an edit made in a
    // window, that it was kept in the editor only once the link has closed.
    const char* toldKey;
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

const ClosingCase kErrands[] = {
    {"LockOk", lockOk, "SID_LINK_DISCONNECTING"},
    {"Copy", copyChannel, "SID_LINK_DISCONNECTING"},
    {"LinkSelectionSet", linkSelectionSet, "SID_LINK_DISCONNECTING"},
    {"PresetFile", openPresetFile, "SID_LINK_DISCONNECTING"},
    {"Edit", editMute, "SID_DISCONNECTING_NOT_SENT"},
    {"IdIp", idIpSet, "SID_LINK_DISCONNECTING"},
    {"WorkingStatus", workingStatus, "SID_LINK_DISCONNECTING"},
    {"FactoryDefault", factoryDefault, "SID_LINK_DISCONNECTING"},
    {"ChannelNameDialog", channelNameDialog, "SID_LINK_DISCONNECTING"},
    {"Store", store, "SID_LINK_DISCONNECTING"},
    {"Recall", recall, "SID_LINK_DISCONNECTING"},
    {"TestTone", testTone, "SID_LINK_DISCONNECTING"},
    {"ChannelNameList", channelNameList, "SID_LINK_DISCONNECTING"},
    {"SubControl", subControl, "SID_LINK_DISCONNECTING"},
    {"Upload", upload, "SID_LINK_DISCONNECTING"},
    {"Download", download, "SID_LINK_DISCONNECTING"},
};

class WhileTheLinkCloses : public ::testing::TestWithParam<ClosingCase> {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tiro-closing-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        FreshEditor();
    }
    void TearDown() override {
        fmMain->FTiming.disconnectMs = tiro::link::LinkTiming{}.disconnectMs;
        fs::remove_all(folder);
        backOffline();
    }

    // The link has closed, the disconnect reached the unit and nothing came
    // after it, and the user was told.
    void ExpectRefusedAndTold(tiro::sim::SimUnit& unit, Clock::time_point pressed, const ClosingCase& c,
                              const InformationReader& told) {
        ASSERT_TRUE(waitOffline());
        ASSERT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, CM_MCS_DISCONNECT, pressed).has_value(); }, 20000))
            << "the disconnect never reached the unit; it received " << hexCodes(requestsSince(unit, pressed));
        // Frames the closed link wrote may still be on their way.
        EXPECT_FALSE(TestDriver::WaitFor([&] { return !afterTheDisconnect(unit).empty(); }, 1500))
            << "the unit received " << hexCodes(afterTheDisconnect(unit)) << "after the disconnect";
        const std::string text = fmMain->GetLangText(c.toldKey);
        EXPECT_TRUE(TestDriver::WaitFor([&] { return told.Read(text); }, 10000)) << "the user was not told: " << text;
        EXPECT_FALSE(fmMain->OperationRuns());
        EXPECT_FALSE(fmProcess->Visible());
    }

    fs::path folder;
};

TEST_P(WhileTheLinkCloses, NothingReachesTheUnitAfterTheDisconnectAndTheUserIsTold) {
    const ClosingCase& c = GetParam();
    SimConnection sim;
    auto& unit = sim.Connect();
    TestDriver::ShowForm(fmInGain);
    InformationReader told;

    {
        SCOPED_TRACE("before the disconnect is written");
        answerLate(unit, 1800ms);
        ASSERT_TRUE(levelRequestJustWritten(unit)) << "no level request went out";
        // A setting still on its way: the disconnect waits its turn behind
        // it. The working status gives the link a long answer time-out, so
        // nothing of it is resent to the late unit and the link never gives
        // up on it.
        ASSERT_TRUE(ChooseMainMenu({"Working Status", "Forget"}));
        const auto pressed = Clock::now();
        ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
        ASSERT_EQ(fmMain->Life(), TfmMain::LinkLife::Disconnecting);
        ASSERT_FALSE(fmMain->LastCommandSent());
        c.act(folder);
        // Otherwise the errand came too late to show this moment.
        ASSERT_FALSE(fmMain->LastCommandSent()) << "the disconnect was written before the errand was done";
        ExpectRefusedAndTold(unit, pressed, c, told);
    }

    {
        SCOPED_TRACE("once the unit has taken the disconnect");
        unit.ClearFailures();
        sim.PressLinkButton();
        ASSERT_TRUE(SimConnection::WaitReadComplete());
        TestDriver::ShowForm(fmInGain);
        answerLate(unit, 1800ms);
        fmMain->FTiming.disconnectMs = 10000;
        ASSERT_TRUE(levelRequestJustWritten(unit)) << "no level request went out";
        const auto pressed = Clock::now();
        ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
        ASSERT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, CM_MCS_DISCONNECT, pressed).has_value(); }, 20000))
            << "the disconnect never reached the unit; it received " << hexCodes(requestsSince(unit, pressed));
        ASSERT_TRUE(fmMain->AnyLinkOpen()) << "the link closed before the close's wait";
        ASSERT_EQ(fmMain->Life(), TfmMain::LinkLife::Disconnecting);
        c.act(folder);
        ASSERT_TRUE(fmMain->AnyLinkOpen()) << "the link closed before the errand was done";
        ExpectRefusedAndTold(unit, pressed, c, told);
        fmMain->FTiming.disconnectMs = tiro::link::LinkTiming{}.disconnectMs;
    }

    // The next link starts clean: an edit on it goes out, and nothing of the
    // closes before is told again.
    const size_t toldBefore = told.read.size();
    unit.ClearFailures();
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    TestDriver::ShowForm(fmInGain);
    const auto again = Clock::now();
    TestDriver::Click(fmInGain->Strip(2).mute);
    EXPECT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, mcs_code::kMute, again).has_value(); }, 20000))
        << "an edit on the next link did not reach the unit";
    EXPECT_EQ(told.read.size(), toldBefore);
}

INSTANTIATE_TEST_SUITE_P(ByTheLinkButton, WhileTheLinkCloses, ::testing::ValuesIn(kErrands),
                         [](const auto& info) { return std::string(info.param.name); });

// A change undone while the link closes leaves the model as the unit was
// sent it: nothing was kept from the unit, and nothing is told. (A step
// past either end of a range, sent again unchanged, is the same.) The same
// close with the change left made is told: the absence above is the rule's,
// not a message that never comes.
TEST(WhileTheLinkClosesUndone, AChangeUndoneBeforeTheCloseIsNotToldAsKeptAndOneLeftIs) {
    FreshEditor();
    SimConnection sim;
    auto& unit = sim.Connect();
    TestDriver::ShowForm(fmInGain);
    InformationReader told;
    const std::string kept = fmMain->GetLangText("SID_DISCONNECTING_NOT_SENT");
    for (const bool undone : {true, false}) {
        SCOPED_TRACE(undone ? "undone" : "left made");
        answerLate(unit, 1800ms);
        ASSERT_TRUE(levelRequestJustWritten(unit)) << "no level request went out";
        fmMain->FTiming.disconnectMs = 3000;
        ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
        ASSERT_EQ(fmMain->Life(), TfmMain::LinkLife::Disconnecting);
        const bool mutedBefore = fmMain->FUnitControl->GetMute(0);
        TestDriver::Click(fmInGain->Strip(0).mute);
        ASSERT_NE(fmMain->FUnitControl->GetMute(0), mutedBefore) << "the click did not mute In1 in the editor";
        if (undone) {
            TestDriver::Click(fmInGain->Strip(0).mute);
            ASSERT_EQ(fmMain->FUnitControl->GetMute(0), mutedBefore);
        }
        ASSERT_EQ(fmMain->Life(), TfmMain::LinkLife::Disconnecting) << "the link closed before the change was made";
        ASSERT_TRUE(waitOffline());
        fmMain->FTiming.disconnectMs = tiro::link::LinkTiming{}.disconnectMs;
        // Told, it comes in its turn right after the close.
        if (undone)
            EXPECT_FALSE(TestDriver::WaitFor([&] { return told.Read(kept); }, 3000))
                << "the user was told of changes kept in the editor; there were none";
        else
            EXPECT_TRUE(TestDriver::WaitFor([&] { return told.Read(kept); }, 10000)) << "the change kept was not told";
        told.read.clear();
        unit.ClearFailures();
        sim.PressLinkButton();
        ASSERT_TRUE(SimConnection::WaitReadComplete());
        TestDriver::ShowForm(fmInGain);
    }
    backOffline();
}

// A unit slower than the link's answer time-out answers every copy of a
// request the link resent, in turn, before it takes what was written after
// it. Here the level readings come 2.5 s late: each is resent twice before
// its first answer, and the disconnect, written at that answer, is the
// fourth request the unit has to read. A link closed at once would leave
// the unit answering the copies on a closed connection, the disconnect
// unread. The link button is pressed as a level request has just gone out,
// and the refusal of a menu item is read meanwhile, slowly.
TEST(WhileTheLinkClosesBehindALateUnit, TheDisconnectReachesTheUnit) {
    FreshEditor();
    SimConnection sim;
    auto& unit = sim.Connect();
    answerLevelsLate(unit, 2500ms);
    ASSERT_TRUE(levelRequestJustWritten(unit)) << "no level request went out";
    const auto pressed = Clock::now();
    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
    std::string refusal;
    WhenModal read(fmInformation, [&] {
        refusal = fmInformation->lbMessage->Caption();
        TestDriver::WaitFor([] { return false; }, 2000);
        TestDriver::Click(fmInformation->btnOK);
    });
    ChooseMainMenu({"Lock"});
    EXPECT_EQ(refusal, fmMain->GetLangText("SID_LINK_DISCONNECTING"));
    ASSERT_TRUE(waitOffline());
    EXPECT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, CM_MCS_DISCONNECT, pressed).has_value(); }, 20000))
        << "the disconnect never reached the unit; it received " << hexCodes(requestsSince(unit, pressed));
    EXPECT_TRUE(afterTheDisconnect(unit).empty()) << "the unit received " << hexCodes(afterTheDisconnect(unit))
                                                  << "after the disconnect";
    backOffline();
}

// The unit answers a level request 2.5 s late, once: the link resent it
// twice meanwhile, and then the unit goes silent, answering neither those
// copies nor the disconnect written at its answer. Nothing is resent after
// the disconnect, so the answers the copies would have had are waited for
// no longer than one answer time-out (1 s here) past their moment, not the
// link's whole cycle of resends and further time-outs, which would hold
// the editor disconnecting for some seven seconds more and then call the
// link lost. The user is told what the unit's answers show: it answered
// everything before the disconnect and nothing after it. No connect
// window: the user asked to disconnect.
TEST(WhileTheLinkClosesBehindALateUnit, ADisconnectTheUnitNeverAnswersIsToldAsSuchWithinTheAnswerTime) {
    FreshEditor();
    SimConnection sim;
    auto& unit = sim.Connect();
    answerLevelsLate(unit, 2500ms);
    ASSERT_TRUE(levelRequestJustWritten(unit)) << "no level request went out";
    // The request on the wire is answered late; nothing after it is.
    unit.AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::Silence));
    const auto pressed = Clock::now();
    const std::optional<DisconnectEnd> end = disconnectUntilTold();
    ASSERT_TRUE(end) << "nothing was told";
    EXPECT_EQ(end->told, std::vector<std::string>{fmMain->GetLangText("SID_DISCONNECT_UNANSWERED")});
    EXPECT_TRUE(end->offline);
    EXPECT_FALSE(end->connectWindowOffered) << "the disconnect was taken for a lost link";
    EXPECT_TRUE(firstSince(unit, CM_MCS_DISCONNECT, pressed).has_value())
        << "the disconnect never reached the unit; it received " << hexCodes(requestsSince(unit, pressed));
    std::printf("told %lld ms after the link button\n", static_cast<long long>(end->after.count()));
    backOffline();
}

} // namespace

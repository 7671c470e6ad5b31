// What the user asks for while the link closes behind the link button's
// disconnect: nothing of it reaches the unit after the disconnect (0x11),
// and the user is told why, whatever it was: a dialog's setting, a preset
// file, an edit in a processing window, a menu item, a label of the
// diagram. Against the simulated unit over TCP, answering late with a level
// request of the polling on the wire, so that the disconnect waits behind
// it and the link stays closing for most of the unit's lateness. Each case
// runs on the second connection of its program (the first ended by the
// link button as well), so that nothing of the link before counts, and in
// a process of its own.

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
    return TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen() && !fmMain->FLinkUp; }, 20000);
}

std::string hexCodes(const std::vector<tiro::sim::RecordedRequest>& requests) {
    std::string out;
    char hex[4];
    for (const auto& r : requests) {
        std::snprintf(hex, sizeof hex, "%02X ", r.code);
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
    WhenModal dialog(fmLockSetup, [] { TestDriver::Click(fmLockSetup->btnOK); });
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

// In1's mute in the input gain window, up since before the link button.
void editMute(const fs::path&) { TestDriver::Click(fmInGain->Strip(0).mute); }

void idIpSet(const fs::path&) {
    WhenModal dialog(fmNetworkSetup, [] { TestDriver::Click(fmNetworkSetup->bnSet); });
    ChooseMainMenu({"Setting ID/IP"});
}

void workingStatus(const fs::path&) { ChooseMainMenu({"Working Status", "Memorize"}); }

// In1's name label on the diagram: its dialog's OK would send the name.
void channelNameLabel(const fs::path&) {
    WhenModal dialog(fmChannelName, [] {
        TestDriver::TypeText(fmChannelName->edName, "Closing");
        TestDriver::Click(fmChannelName->btnOK);
    });
    TestDriver::Click(fmMain->Find<TLabel>("lbMatrixChNameInA"));
}

void factoryDefault(const fs::path&) {
    WhenModal sure(fmFactory, [] { TestDriver::Click(fmFactory->btnOK); });
    ChooseMainMenu({"File", "Factory Default"});
}

struct ClosingCase {
    const char* name;
    void (*act)(const fs::path& folder);
    // What the user is told: a refusal at once, or, for an edit made in a
    // window, that it was kept in the editor only once the link has closed.
    const char* toldKey;
    bool inputGainWindowUp = false;
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

const ClosingCase kErrands[] = {
    {"LockOk", lockOk, "SID_LINK_CLOSING"},
    {"Copy", copyChannel, "SID_LINK_CLOSING"},
    {"LinkSelectionSet", linkSelectionSet, "SID_LINK_CLOSING"},
    {"PresetFile", openPresetFile, "SID_LINK_CLOSING"},
    {"Edit", editMute, "SID_CLOSING_NOT_SENT", true},
    {"IdIp", idIpSet, "SID_LINK_CLOSING"},
    {"WorkingStatus", workingStatus, "SID_LINK_CLOSING"},
    {"FactoryDefault", factoryDefault, "SID_LINK_CLOSING"},
    {"ChannelNameLabel", channelNameLabel, "SID_LINK_CLOSING"},
};

struct Lateness {
    const char* name;
    std::chrono::milliseconds late;
};
const Lateness kLateness[] = {{"600ms", 600ms}, {"1800ms", 1800ms}};

class WhileTheLinkCloses : public ::testing::TestWithParam<std::tuple<ClosingCase, Lateness>> {};

TEST_P(WhileTheLinkCloses, NothingReachesTheUnitAfterTheDisconnectAndTheUserIsTold) {
    const auto& [c, lateness] = GetParam();
    const fs::path folder = fs::temp_directory_path() / ("tiro-closing-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    FreshEditor();
    SimConnection sim;
    auto& unit = sim.Connect();
    // The first connection ends by the link button, at once with a prompt
    // unit; the user connects again.
    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
    ASSERT_TRUE(waitOffline());
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    if (c.inputGainWindowUp) TestDriver::ShowForm(fmInGain);

    InformationReader told;
    answerLate(unit, lateness.late);
    ASSERT_TRUE(levelRequestJustWritten(unit)) << "no level request went out";
    const auto pressed = Clock::now();
    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
    // The errand is taken while the disconnect still waits behind the level
    // request: the link closes, not closed.
    ASSERT_EQ(fmMain->Life(), TfmMain::LinkLife::Closing);
    c.act(folder);

    ASSERT_TRUE(waitOffline());
    ASSERT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, CM_MCS_DISCONNECT, pressed).has_value(); }, 10000))
        << "the disconnect never reached the unit; it received " << hexCodes(requestsSince(unit, pressed));
    // Frames the closed link wrote may still be on their way.
    EXPECT_FALSE(TestDriver::WaitFor([&] { return !afterTheDisconnect(unit).empty(); }, 1500))
        << "the unit received " << hexCodes(afterTheDisconnect(unit)) << "after the disconnect";
    const std::string text = fmMain->GetLangText(c.toldKey);
    EXPECT_TRUE(TestDriver::WaitFor([&] { return told.Read(text); }, 10000)) << "the user was not told: " << text;
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_FALSE(fmProcess->Visible());

    // The next link starts clean: an edit on it goes out, and nothing of
    // the close before is told again.
    const size_t toldBefore = told.read.size();
    unit.ClearFailures();
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    TestDriver::ShowForm(fmInGain);
    const auto again = Clock::now();
    TestDriver::Click(fmInGain->Strip(1).mute);
    EXPECT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, mcs_code::kMute, again).has_value(); }, 20000))
        << "an edit on the next link did not reach the unit";
    EXPECT_EQ(told.read.size(), toldBefore);
    fs::remove_all(folder);
    backOffline();
}

// A change undone while the link closes leaves the model as the unit was
// sent it: nothing was kept from the unit, and nothing is told. (A step
// past either end of a range, sent again unchanged, is the same.)
TEST(WhileTheLinkClosesUndone, AChangeUndoneBeforeTheCloseIsNotToldAsKept) {
    FreshEditor();
    SimConnection sim;
    auto& unit = sim.Connect();
    TestDriver::ShowForm(fmInGain);
    InformationReader told;
    answerLate(unit, 1800ms);
    ASSERT_TRUE(levelRequestJustWritten(unit)) << "no level request went out";
    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
    ASSERT_EQ(fmMain->Life(), TfmMain::LinkLife::Closing);
    const bool mutedBefore = fmMain->FUnitControl->GetMute(0);
    TestDriver::Click(fmInGain->Strip(0).mute);
    ASSERT_NE(fmMain->FUnitControl->GetMute(0), mutedBefore) << "the click did not mute In1 in the editor";
    TestDriver::Click(fmInGain->Strip(0).mute);
    ASSERT_EQ(fmMain->FUnitControl->GetMute(0), mutedBefore);
    ASSERT_TRUE(waitOffline());
    // Told, it would come in its turn right after the close.
    EXPECT_FALSE(TestDriver::WaitFor([&] { return told.Read(fmMain->GetLangText("SID_CLOSING_NOT_SENT")); }, 3000))
        << "the user was told of changes kept in the editor; there were none";
    backOffline();
}

INSTANTIATE_TEST_SUITE_P(ByTheLinkButton, WhileTheLinkCloses,
                         ::testing::Combine(::testing::ValuesIn(kErrands), ::testing::ValuesIn(kLateness)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace

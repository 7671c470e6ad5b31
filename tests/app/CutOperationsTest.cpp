// An operation cut by a unit that stops answering says what it left, once
// the link has given up and before the connect window comes back: which
// presets a download wrote, that the unit was reset, that a store or a
// preset file may be incomplete, that a recall or an upload got only part of
// the way. The link's time-outs are shortened here; what is told is not.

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
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using tiro::sim::Failure;
using tiro::sim::FailureRule;
namespace fs = std::filesystem;

struct CutCase {
    const char* name;
    // Sets the unit up before the operation; the unit goes silent when
    // `silentFrom` becomes true (checked as the operation runs).
    std::function<void(tiro::sim::SimUnit&)> prepare;
    std::function<bool(const SimConnection&)> silentFrom;
    // Starts the operation as the user does; returns when its busy window
    // has gone.
    std::function<void(const fs::path& folder)> start;
    // What the message says, piece by piece.
    std::vector<std::string> told;
    // The cut reads the unit back into the model.
    bool readsBack = false;
};

size_t count(const SimConnection& sim, uint8_t code) { return sim.Payloads(code).size(); }

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

const CutCase kCases[] = {
    {"a download after the unit's reset",
     {},
     [](const SimConnection& sim) { return count(sim, mcs_code::kDownload) >= 50; },
     [](const fs::path& folder) {
         writeFile(folder / "cut.unt", unitFile({{1, 0xFF}, {2, 0xFF}, {3, 0xFF}}));
         DialogSeam::SetNextFileName((folder / "cut.unt").string());
         ChooseMainMenu({"File", "Download"});
         TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 60000);
     },
     {"The download was cut: the unit was reset to its factory settings and was not restarted.",
      "Presets written whole: U01.", "Preset U02 was written only in part.", "Presets not written: U03."}},
    {"a download before the unit confirmed its reset",
     [](tiro::sim::SimUnit& unit) { unit.AddFailure(FailureRule::On(Failure::Silence, CM_MCS_FACTORY_RESET)); },
     [](const SimConnection&) { return false; },
     [](const fs::path& folder) {
         writeFile(folder / "cut.unt", unitFile({{1, 0xFF}}));
         DialogSeam::SetNextFileName((folder / "cut.unt").string());
         ChooseMainMenu({"File", "Download"});
         TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 60000);
     },
     {"The download was cut before the unit confirmed its reset"}},
    {"an upload",
     [](tiro::sim::SimUnit& unit) {
         unit.StoreImageAsPreset(2, unit.FactoryImage());
         unit.StoreImageAsPreset(5, unit.FactoryImage());
     },
     [](const SimConnection& sim) { return count(sim, CM_MCS_READ_PRESET_BLOCK) >= 50; },
     [](const fs::path& folder) {
         DialogSeam::SetNextFileName((folder / "upload").string());
         ChooseMainMenu({"File", "Upload"});
     },
     {"The upload was cut after 1 of its 2 presets: no unit file was saved."}},
    {"a store",
     [](tiro::sim::SimUnit& unit) { unit.AddFailure(FailureRule::On(Failure::Silence, CM_MCS_STORE_PRESET)); },
     [](const SimConnection&) { return false; },
     [](const fs::path&) {
         PresetDialogAnswers answers(fmStorePreset, 3, PresetDialogAnswers::Typing("Cut"));
         TestDriver::Click(fmMain->bStore);
     },
     {"The store to U03 was cut"}},
    {"a recall",
     {},
     [](const SimConnection& sim) { return count(sim, CM_MCS_READ_BLOCK) >= 45 + 10; },
     [](const fs::path&) {
         PresetDialogAnswers answers(fmRecallPreset, 1, [] { TestDriver::Click(fmStoreName->btnOK); });
         TestDriver::Click(fmMain->bRecall);
     },
     {"The recall of F00 was cut", "The windows still show the settings from before."},
     true},
    {"a preset file",
     {},
     [](const SimConnection& sim) { return count(sim, CM_MCS_PRESET_LOAD) >= 1 && count(sim, CM_MCS_PHANTOM) >= 3; },
     [](const fs::path& folder) {
         writeFile(folder / "cut.prs", defaultPresetFile());
         DialogSeam::SetNextFileName((folder / "cut.prs").string());
         ChooseMainMenu({"File", "Open"});
     },
     {"The preset file was cut: the unit took at most "}},
    {"a factory default",
     {},
     [](const SimConnection& sim) { return count(sim, CM_MCS_FACTORY_RESET) >= 1; },
     [](const fs::path&) {
         WhenModal sure(fmFactory, [] { TestDriver::Click(fmFactory->btnOK); });
         ChooseMainMenu({"File", "Factory Default"});
         TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 60000);
     },
     {"The unit was reset to its factory settings, but the link was lost before they were read"},
     true},
};

class CutOperation : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutOperation, SaysWhatItLeftBeforeTheConnectWindowComes) {
    const CutCase& c = GetParam();
    useRealLink();
    // The link gives up on a silent unit in a few seconds.
    for (int* ms : {&fmMain->FTiming.otherTypeCheckedTimeoutMs, &fmMain->FTiming.transferTimeoutMs,
                    &fmMain->FTiming.longTransferTimeoutMs})
        *ms = 300;
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
    const fs::path folder = fs::temp_directory_path() / ("tiro-cut-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    SimConnection sim;
    tiro::sim::SimUnit& unit = sim.Start();
    if (c.prepare) c.prepare(unit);
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    // Late enough that the unit goes silent where the case says, soon
    // after the request it counts.
    answerLate(unit, std::chrono::milliseconds(30));
    const auto imageBefore = Model().GetImageBytes();
    const std::vector<uint8_t> modelBefore(imageBefore.begin(), imageBefore.end());

    WhenTrue silent([&] { return c.silentFrom(sim); }, [&] { unit.AddFailure(FailureRule::On(Failure::Silence)); });
    // The connect window that follows a lost link: what had been told by
    // then, and "Demo".
    size_t toldBeforeConnectWindow = 0;
    WhenModal connect(fmNetwork, [&] {
        toldBeforeConnectWindow = messagesShown().size();
        TestDriver::WaitFor([] { return fmNetwork->btnExit->Enabled(); }, 20000);
        TestDriver::Click(fmNetwork->btnExit);
    });
    c.start(folder);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return connect.Done() && !fmNetwork->Visible(); }, 60000)) << "the link was not lost";

    const std::vector<std::string> messages = messagesShown();
    ASSERT_EQ(messages.size(), 1u) << "told nothing, or more than once";
    const std::string told = messages[0];
    for (const std::string& piece : c.told) EXPECT_NE(told.find(piece), std::string::npos) << told;
    EXPECT_EQ(toldBeforeConnectWindow, 1u) << "the connect window came first";
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_TRUE(fmMain->Enabled());
    EXPECT_FALSE(fs::exists(folder / "upload.unt")) << "a part-read unit was saved";
    // A read cut half-way leaves the model as the windows show it.
    if (c.readsBack) {
        const auto after = Model().GetImageBytes();
        EXPECT_TRUE(std::equal(after.begin(), after.end(), modelBefore.begin())) << "the model holds part of a read";
    }
    fs::remove_all(folder);
    backOffline();
}

INSTANTIATE_TEST_SUITE_P(Operations, CutOperation, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return TestNameOf(info.param.name); });

} // namespace

// An operation cut by a unit that stops answering says what it left, once
// the link has given up and before the connect window comes back: which
// presets a download wrote, that the unit was reset, that a store or a
// preset file may be incomplete, that a recall or an upload got only part of
// the way. A cut download says of each preset only what the unit's answers
// tell, held here against what the unit received, and an acknowledge the
// unit gave a resent request never stands in for its confirmation. The
// link's time-outs are shortened here; what is told is not.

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
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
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

// The parameter blocks the two reads at connecting ask for (CutScene).
constexpr size_t kBlocksOfTheConnects = 2 * 45;

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// Link Selection: In3 joins In2's group, then Set.
void linkInput3ToInput2() {
    WhenModal links(fmLinkSel, [] {
        TestDriver::Click(fmLinkSel->GridOf(TfmLinkSel::kInputs).buttons[2][1]);
        TestDriver::Click(fmLinkSel->bnSet);
    });
    ChooseMainMenu({"Link"});
}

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
      "Presets written whole: U01.", "Presets that may have been written in part: U02.", "Presets not written: U03."}},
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
     [](const SimConnection& sim) { return count(sim, CM_MCS_READ_BLOCK) >= kBlocksOfTheConnects + 10; },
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
     {"The preset file was cut: the unit confirmed "}},
    // A copy read back: cut before the unit acknowledged the copy, the unit
    // may or may not have made it; cut in the read that follows, it made it.
    {"a copy read back before the unit confirmed the copy",
     [](tiro::sim::SimUnit& unit) { unit.AddFailure(FailureRule::On(Failure::Silence, CM_MCS_COPY_CHANNEL)); },
     [](const SimConnection&) { return false; },
     [](const fs::path&) { CopyInputThroughTheMenu(0, 1); },
     {"The link was lost before the unit confirmed the channel copy: the unit may or may not have made it."},
     true},
    {"a copy read back after the unit made the copy",
     {},
     [](const SimConnection& sim) { return count(sim, CM_MCS_READ_BLOCK) >= kBlocksOfTheConnects + 10; },
     [](const fs::path&) { CopyInputThroughTheMenu(0, 1); },
     {"The unit made the channel copy, but the link was lost before its settings were read back"},
     true},
    // The same for new channel links, whose apply asks with a poll; the
    // model holds the links as set, which the read-back would only confirm.
    // The unit takes no link mask: silent from the first on, before it
    // could answer one.
    {"a link apply before the unit confirmed the links",
     [](tiro::sim::SimUnit& unit) { unit.AddFailure(FailureRule::On(Failure::Silence, mcs_code::kLink)); },
     [](const SimConnection&) { return false; },
     [](const fs::path&) { linkInput3ToInput2(); },
     {"The link was lost before the unit confirmed the new channel links"},
     false},
    {"a link apply after the unit took the links",
     {},
     [](const SimConnection& sim) { return count(sim, mcs_code::kLink) >= 1 && count(sim, CM_MCS_READ_BLOCK) >= kBlocksOfTheConnects + 10; },
     [](const fs::path&) { linkInput3ToInput2(); },
     {"The unit took the new channel links, but the link was lost before its settings were read back."},
     false},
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

// The editor connected to the simulated unit, its read done, its link
// giving up on a silent unit in a few seconds (or, with a longer
// `answerTimeoutMs`, in as many minutes); then the cut: `start` runs the
// operation as the user does, and the connect window that follows the
// lost link is answered with "Demo". What was told, and how much of it
// before the connect window came.
class CutScene {
public:
    explicit CutScene(const std::function<void(tiro::sim::SimUnit&)>& prepare, int answerTimeoutMs = 300) {
        useRealLink();
        for (int* ms : {&fmMain->FTiming.otherTypeCheckedTimeoutMs, &fmMain->FTiming.transferTimeoutMs,
                        &fmMain->FTiming.longTransferTimeoutMs, &fmMain->FTiming.keepAliveAnswerTimeoutMs})
            *ms = answerTimeoutMs;
        RefreshDefaults();
        freshDialogs();
        ShowMainWindow();
        fs::create_directories(folder);
        unit = &sim.Start();
        if (prepare) prepare(*unit);
        // On the second connection: the first ends by the link button, so
        // that nothing of a link before counts in what the cut tells.
        sim.PressLinkButton();
        read = SimConnection::WaitReadComplete() && TestDriver::Click(fmMain->rzbMenuLink) == TestDriver::Reach::Target &&
               TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 20000);
        sim.PressLinkButton();
        read = read && SimConnection::WaitReadComplete();
    }
    ~CutScene() {
        fs::remove_all(folder);
        backOffline();
    }
    // False when the link was not lost.
    bool Cut(const std::function<void(const fs::path& folder)>& start) {
        WhenModal connect(fmNetwork, [&] {
            toldBeforeConnectWindow = messagesShown().size();
            TestDriver::WaitFor([] { return fmNetwork->btnExit->Enabled(); }, 20000);
            TestDriver::Click(fmNetwork->btnExit);
        });
        start(folder);
        const bool lost = TestDriver::WaitFor([&] { return connect.Done() && !fmNetwork->Visible(); }, 60000);
        messages = messagesShown();
        return lost;
    }

    const fs::path folder = fs::temp_directory_path() / ("tiro-cut-" + std::to_string(::getpid()));
    SimConnection sim;
    tiro::sim::SimUnit* unit = nullptr;
    bool read = false;
    std::vector<std::string> messages;
    size_t toldBeforeConnectWindow = 0;
};

class CutOperation : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutOperation, SaysWhatItLeftBeforeTheConnectWindowComes) {
    const CutCase& c = GetParam();
    CutScene scene(c.prepare);
    ASSERT_TRUE(scene.read);
    // Late enough that the unit goes silent where the case says, soon
    // after the request it counts.
    answerLate(*scene.unit, std::chrono::milliseconds(30));
    const auto imageBefore = Model().GetImageBytes();
    const std::vector<uint8_t> modelBefore(imageBefore.begin(), imageBefore.end());

    WhenTrue silent([&] { return c.silentFrom(scene.sim); },
                    [&] { scene.unit->AddFailure(FailureRule::On(Failure::Silence)); });
    ASSERT_TRUE(scene.Cut(c.start)) << "the link was not lost";

    ASSERT_EQ(scene.messages.size(), 1u) << "told nothing, or more than once";
    const std::string told = scene.messages[0];
    for (const std::string& piece : c.told) EXPECT_NE(told.find(piece), std::string::npos) << told;
    EXPECT_EQ(scene.toldBeforeConnectWindow, 1u) << "the connect window came first";
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_TRUE(fmMain->Enabled());
    EXPECT_FALSE(fs::exists(scene.folder / "upload.unt")) << "a part-read unit was saved";
    // A read cut half-way leaves the model as the windows show it.
    if (c.readsBack) {
        const auto after = Model().GetImageBytes();
        EXPECT_TRUE(std::equal(after.begin(), after.end(), modelBefore.begin())) << "the model holds part of a read";
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, CutOperation, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return TestNameOf(info.param.name); });

// ---------------------------------------------------------------- a unit that answers otherwise

// The unit does what it is asked but answers a request of the operation's
// with a frame of another code, from the moment `from` becomes true: a
// plain acknowledge (0x01) where the operation awaits data, or a code no
// request is answered with (0x3C). The link counts the request answered,
// so it reports nothing missing, and its answer time-out is long enough
// here that its report, or the watch over the operation, would take
// minutes.
struct OtherAnswerCase {
    const char* name;
    std::function<bool(const SimConnection&)> from;
    uint8_t request, answer;
    std::function<void(const fs::path& folder)> start;
    // What the message says after saying that the unit answered otherwise.
    std::string leaves;
    bool readsBack = false;
};

void PrintTo(const OtherAnswerCase& c, std::ostream* os) { *os << c.name; }

// The link's answer time-out: its report of a missing answer would take
// eight of them.
constexpr int kLongAnswerTimeoutMs = 20000;
constexpr uint8_t kUnaskedCode = 0x3C;

const OtherAnswerCase kOtherAnswers[] = {
    {"a copy answered otherwise", [](const SimConnection&) { return true; }, CM_MCS_COPY_CHANNEL, kUnaskedCode,
     [](const fs::path&) { CopyInputThroughTheMenu(0, 1); },
     "The channel copy was cut before the unit confirmed it: the unit may or may not have made it.", true},
    {"a factory reset answered otherwise", [](const SimConnection&) { return true; }, CM_MCS_FACTORY_RESET, kUnaskedCode,
     [](const fs::path&) {
         WhenModal sure(fmFactory, [] { TestDriver::Click(fmFactory->btnOK); });
         ChooseMainMenu({"File", "Factory Default"});
     },
     "The factory default was cut before the unit confirmed its reset: it may have been reset to its factory settings.", true},
    {"a recall's parameter block acknowledged",
     [](const SimConnection& sim) { return count(sim, CM_MCS_READ_BLOCK) >= kBlocksOfTheConnects + 10; }, CM_MCS_READ_BLOCK,
     CM_MCS_ACK,
     [](const fs::path&) {
         PresetDialogAnswers answers(fmRecallPreset, 1, [] { TestDriver::Click(fmStoreName->btnOK); });
         TestDriver::Click(fmMain->bRecall);
     },
     "The recall of F00 was cut: the unit may have recalled it, but it was not read back.", true},
    {"a store's preset name answered otherwise", [](const SimConnection&) { return true; }, mcs_code::kPresetName,
     kUnaskedCode,
     [](const fs::path&) {
         PresetDialogAnswers answers(fmStorePreset, 3, PresetDialogAnswers::Typing("Cut"));
         TestDriver::Click(fmMain->bStore);
     },
     "The store to U03 was cut"},
    {"a download block acknowledged", [](const SimConnection& sim) { return count(sim, mcs_code::kDownload) >= 50; },
     mcs_code::kDownload, CM_MCS_ACK,
     [](const fs::path& folder) {
         writeFile(folder / "cut.unt", unitFile({{1, 0xFF}, {2, 0xFF}, {3, 0xFF}}));
         DialogSeam::SetNextFileName((folder / "cut.unt").string());
         ChooseMainMenu({"File", "Download"});
         TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 60000);
     },
     "The download was cut: the unit was reset to its factory settings and was not restarted."},
    {"a preset file's command answered with its own code", [](const SimConnection& sim) { return count(sim, CM_MCS_PHANTOM) >= 2; },
     CM_MCS_PHANTOM, CM_MCS_PHANTOM,
     [](const fs::path& folder) {
         writeFile(folder / "cut.prs", defaultPresetFile());
         DialogSeam::SetNextFileName((folder / "cut.prs").string());
         ChooseMainMenu({"File", "Open"});
     },
     "The preset file was cut: the unit confirmed "},
};

class CutByAnotherAnswer : public ::testing::TestWithParam<OtherAnswerCase> {};

// The operation cannot go on: it is cut at once, well before the link's
// time-outs would report anything, and the message says that the unit
// answered otherwise, then what the operation left; not that the link was
// lost, which it was not.
TEST_P(CutByAnotherAnswer, IsCutAtOnceAndToldAsSuch) {
    const OtherAnswerCase& c = GetParam();
    CutScene scene({}, kLongAnswerTimeoutMs);
    ASSERT_TRUE(scene.read);
    answerLate(*scene.unit, std::chrono::milliseconds(30));
    const auto imageBefore = Model().GetImageBytes();
    const std::vector<uint8_t> modelBefore(imageBefore.begin(), imageBefore.end());
    WhenTrue otherwise([&] { return c.from(scene.sim); },
                       [&] {
                           FailureRule rule = FailureRule::On(Failure::AnswerAs, c.request);
                           rule.answerCode = c.answer;
                           scene.unit->AddFailure(rule);
                       });
    ASSERT_TRUE(scene.Cut(c.start)) << "not cut within a minute";

    ASSERT_EQ(scene.messages.size(), 1u) << "told nothing, or more than once";
    const std::string& told = scene.messages[0];
    EXPECT_EQ(told.rfind("The unit answered otherwise than asked: the editor closed the link to it.\n", 0), 0u) << told;
    EXPECT_NE(told.find(c.leaves), std::string::npos) << told;
    EXPECT_EQ(told.find("link was lost"), std::string::npos) << told;
    EXPECT_EQ(scene.toldBeforeConnectWindow, 1u) << "the connect window came first";
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_TRUE(fmMain->Enabled());
    if (c.readsBack) {
        const auto after = Model().GetImageBytes();
        EXPECT_TRUE(std::equal(after.begin(), after.end(), modelBefore.begin())) << "the model holds part of a read";
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, CutByAnotherAnswer, ::testing::ValuesIn(kOtherAnswers),
                         [](const auto& info) { return TestNameOf(info.param.name); });

// The level polling goes on during a copy's read-back, and the unit
// answers every level request with a plain acknowledge. Those answers are
// no operation's: the read-back ends as ever, nothing is told, the link
// stays up.
TEST(CutByAnotherAnswer, LevelRequestsAcknowledgedCutNothing) {
    CutScene scene({}, kLongAnswerTimeoutMs);
    ASSERT_TRUE(scene.read);
    answerLate(*scene.unit, std::chrono::milliseconds(30));
    for (uint8_t code : {CM_MCS_READ_IN_LEVEL, CM_MCS_READ_OUT_LEVEL}) {
        FailureRule rule = FailureRule::On(Failure::AnswerAs, code);
        rule.answerCode = CM_MCS_ACK;
        scene.unit->AddFailure(rule);
    }
    const auto started = std::chrono::steady_clock::now();
    CopyInputThroughTheMenu(0, 1);
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->OperationRuns() && !fmProcess->Visible(); }, 60000));
    size_t levelRequests = 0;
    for (const auto& r : requestsSince(*scene.unit, started)) levelRequests += isLevelRequest(r.code);
    EXPECT_GE(levelRequests, 2u) << "the polling did not run during the read-back";
    EXPECT_EQ(count(scene.sim, CM_MCS_READ_BLOCK), kBlocksOfTheConnects + 45) << "the read-back did not read every block";
    EXPECT_TRUE(fmMain->AnyLinkOpen()) << "the link was closed";
    EXPECT_TRUE(messagesShown().empty()) << messagesShown().front();
}

// ---------------------------------------------------------------- a store's name in the lists

// A store the unit never confirmed leaves both preset lists with the name
// its preset had: the lists name what the unit holds, not what was typed.
struct UnconfirmedStoreCase {
    const char* name;
    std::function<void(tiro::sim::SimUnit&)> fail;
};

void PrintTo(const UnconfirmedStoreCase& c, std::ostream* os) { *os << c.name; }

const UnconfirmedStoreCase kUnconfirmedStores[] = {
    {"the store unanswered", [](tiro::sim::SimUnit& unit) { unit.AddFailure(FailureRule::On(Failure::Silence, CM_MCS_STORE_PRESET)); }},
    {"the name answered otherwise",
     [](tiro::sim::SimUnit& unit) {
         FailureRule rule = FailureRule::On(Failure::AnswerAs, mcs_code::kPresetName);
         rule.answerCode = kUnaskedCode;
         unit.AddFailure(rule);
     }},
};

class UnconfirmedStore : public ::testing::TestWithParam<UnconfirmedStoreCase> {};

TEST_P(UnconfirmedStore, RenamesNoPresetInTheLists) {
    CutScene scene({});
    ASSERT_TRUE(scene.read);
    const std::string storeRow = fmStorePreset->PresetName(2), recallRow = fmRecallPreset->PresetName(3);
    ASSERT_EQ(storeRow.find("Cut"), std::string::npos);
    GetParam().fail(*scene.unit);
    ASSERT_TRUE(scene.Cut([](const fs::path&) {
        PresetDialogAnswers answers(fmStorePreset, 3, PresetDialogAnswers::Typing("Cut"));
        TestDriver::Click(fmMain->bStore);
    })) << "not cut within a minute";
    ASSERT_EQ(scene.messages.size(), 1u);
    EXPECT_NE(scene.messages[0].find("The store to U03 was cut"), std::string::npos) << scene.messages[0];
    EXPECT_EQ(fmStorePreset->PresetName(2), storeRow) << "the store list shows U03 renamed";
    EXPECT_EQ(fmRecallPreset->PresetName(3), recallRow) << "the recall list shows U03 renamed";
}

INSTANTIATE_TEST_SUITE_P(Stores, UnconfirmedStore, ::testing::ValuesIn(kUnconfirmedStores),
                         [](const auto& info) { return TestNameOf(info.param.name); });

// ---------------------------------------------------------------- a preset file's count

// A preset file cut part-way: the count it tells is that of the file's
// commands the unit answered, not of those that left the link's queue. The
// unit goes silent at the third phantom-power command it receives, so that
// the command on the wire and those queued behind it are counted out.
TEST(CutPresetFile, CountsTheCommandsTheUnitAnswered) {
    CutScene scene({});
    ASSERT_TRUE(scene.read);
    answerLate(*scene.unit, std::chrono::milliseconds(30));
    const auto started = std::chrono::steady_clock::now();
    WhenTrue silent([&] { return count(scene.sim, CM_MCS_PHANTOM) >= 3; },
                    [&] { scene.unit->AddFailure(FailureRule::On(Failure::Silence)); });
    ASSERT_TRUE(scene.Cut([](const fs::path& folder) {
        writeFile(folder / "cut.prs", defaultPresetFile());
        DialogSeam::SetNextFileName((folder / "cut.prs").string());
        ChooseMainMenu({"File", "Open"});
    }));
    ASSERT_EQ(scene.messages.size(), 1u);
    // The file's commands the unit answered: every request since the file
    // began but the level requests and the polls.
    int answered = 0;
    for (const auto& r : requestsSince(*scene.unit, started))
        if (!isLevelRequest(r.code) && r.code != CM_MCS_POLL && r.answeredAt) ++answered;
    const std::string expected = "The preset file was cut: the unit confirmed " + std::to_string(answered) + " of its ";
    EXPECT_EQ(scene.messages[0].rfind(expected, 0), 0u) << scene.messages[0] << "\nexpected: " << expected;
    EXPECT_GT(answered, 0);
}

// A command of the file answered with a frame of its own code, not
// acknowledged: the file is cut there, and its count leaves that command
// out with those the unit never answered.
TEST(CutPresetFile, CountsNoCommandAnsweredOtherwise) {
    CutScene scene({});
    ASSERT_TRUE(scene.read);
    answerLate(*scene.unit, std::chrono::milliseconds(30));
    const auto started = std::chrono::steady_clock::now();
    WhenTrue otherwise([&] { return count(scene.sim, CM_MCS_PHANTOM) >= 2; }, [&] {
        FailureRule rule = FailureRule::On(Failure::AnswerAs, CM_MCS_PHANTOM).Times(1);
        rule.answerCode = CM_MCS_PHANTOM;
        scene.unit->AddFailure(rule);
    });
    ASSERT_TRUE(scene.Cut([](const fs::path& folder) {
        writeFile(folder / "cut.prs", defaultPresetFile());
        DialogSeam::SetNextFileName((folder / "cut.prs").string());
        ChooseMainMenu({"File", "Open"});
    }));
    ASSERT_EQ(scene.messages.size(), 1u);
    EXPECT_EQ(scene.messages[0].rfind("The unit answered otherwise than asked", 0), 0u) << scene.messages[0];
    // The file's commands the unit acknowledged before the phantom-power
    // command it answered with its own code (the third it received); one
    // the link wrote after that, whatever its answer, comes after the cut.
    int before = 0, phantoms = 0;
    for (const auto& r : requestsSince(*scene.unit, started)) {
        if (isLevelRequest(r.code) || r.code == CM_MCS_POLL) continue;
        if (r.code == CM_MCS_PHANTOM && ++phantoms == 3) break;
        before += r.answeredAt ? 1 : 0;
    }
    ASSERT_EQ(phantoms, 3) << "the unit received no third phantom-power command";
    const std::string expected = "The preset file was cut: the unit confirmed " + std::to_string(before) + " of its ";
    EXPECT_NE(scene.messages[0].find(expected), std::string::npos) << scene.messages[0] << "\nexpected: " << expected;
}

// In1's mute, clicked just before the file is opened, is still on the wire
// as the file begins: the unit takes most of a second to acknowledge it
// (less than the link waits, so it is sent once). Its acknowledge comes
// ahead of the answers to the file's commands and confirms none of them.
// The unit goes silent at the third phantom-power command; the count told
// is that of the file's commands the unit answered.
TEST(CutPresetFile, CountsNoAnswerToARequestHandedOverBeforeTheFile) {
    CutScene scene(
        [](tiro::sim::SimUnit& unit) {
            FailureRule late = FailureRule::On(Failure::Delay, mcs_code::kMute).Times(1);
            late.delay = std::chrono::milliseconds(900);
            unit.AddFailure(late);
        },
        1500);
    ASSERT_TRUE(scene.read);
    answerLate(*scene.unit, std::chrono::milliseconds(30));
    ShowWindow(fmInGain);
    auto& link = *fmMain->FNetProc;
    std::optional<std::chrono::steady_clock::time_point> fileBegan;
    ScopedHook watch(fmMain->FSendWatch, [&](const std::vector<uint8_t>& f, SendMode) {
        if (!fileBegan && f.size() > 5 && f[5] == CM_MCS_PRESET_LOAD) fileBegan = std::chrono::steady_clock::now();
    });
    WhenTrue silent([&] { return count(scene.sim, CM_MCS_PHANTOM) >= 3; },
                    [&] { scene.unit->AddFailure(FailureRule::On(Failure::Silence)); });
    ASSERT_TRUE(scene.Cut([&](const fs::path& folder) {
        ASSERT_EQ(TestDriver::Click(fmInGain->Strip(0).mute), TestDriver::Reach::Target);
        ASSERT_TRUE(TestDriver::WaitFor([&] { return link.IsBusy() && link.WireRequestCode() == mcs_code::kMute; }, 10000));
        writeFile(folder / "cut.prs", defaultPresetFile());
        DialogSeam::SetNextFileName((folder / "cut.prs").string());
        ChooseMainMenu({"File", "Open"});
    }));
    ASSERT_EQ(scene.messages.size(), 1u);

    // The mute the user clicked, and the file's commands after it.
    const auto requests = scene.unit->Requests();
    const auto mute = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.code == mcs_code::kMute; });
    ASSERT_NE(mute, requests.end()) << "the mute never reached the unit";
    ASSERT_TRUE(mute->answeredAt.has_value()) << "the unit never acknowledged the mute";
    ASSERT_TRUE(fileBegan.has_value()) << "the file never began";
    ASSERT_LT(*fileBegan, *mute->answeredAt) << "the mute was answered before the file began";
    int answered = 0;
    for (auto r = std::next(mute); r != requests.end(); ++r)
        if (!isLevelRequest(r->code) && r->code != CM_MCS_POLL && r->answeredAt) ++answered;
    const std::string expected = "The preset file was cut: the unit confirmed " + std::to_string(answered) + " of its ";
    EXPECT_EQ(scene.messages[0].rfind(expected, 0), 0u) << scene.messages[0] << "\nexpected: " << expected;
}

// ---------------------------------------------------------------- how many of the new links the unit took

// Link Selection: In3 joins In2's group and Out2 Out1's, then Set. The new
// links go to the unit as link masks (0x3B), then the apply's poll asks for
// the read-back. The unit goes silent at one place of that road; what the
// cut says of the links is what the unit answered of them.
struct LinksCut {
    const char* name;
    // Sets the unit going silent, before Set is pressed.
    std::function<void(tiro::sim::SimUnit&)> silent;
    // The masks the unit answered, of all that were handed over.
    std::function<size_t(size_t all)> answered;
    std::function<std::string(size_t answered, size_t all)> told;
};

TEST(CutLinkApply, SaysHowManyOfTheNewLinksTheUnitConfirmed) {
    // (Silent at the first mask, before any was answered: CutOperation's
    // link apply before the unit confirmed the links.)
    const LinksCut cuts[] = {
        {"silent once the first mask is answered",
         [](tiro::sim::SimUnit& unit) {
             unit.SetRequestObserver([&unit](const tiro::sim::RecordedRequest& r) {
                 if (r.code == mcs_code::kLink) unit.AddFailure(FailureRule::On(Failure::Silence).After(unit.FramesReceived()));
             });
         },
         [](size_t) { return size_t{1}; },
         [](size_t answered, size_t all) {
             return "The link was lost before the unit confirmed all the new channel links: it confirmed " +
                    std::to_string(answered) + " of their " + std::to_string(all) + " settings; it may or may not hold the others.";
         }},
        {"silent at the apply's poll, every mask answered",
         [](tiro::sim::SimUnit& unit) { unit.AddFailure(FailureRule::On(Failure::Silence, CM_MCS_POLL)); },
         [](size_t all) { return all; },
         [](size_t, size_t) {
             return std::string("The unit took the new channel links, but the link was lost before its settings were read back.");
         }},
    };
    for (const LinksCut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        CutScene scene({});
        ASSERT_TRUE(scene.read);
        tiro::sim::SimUnit& unit = *scene.unit;
        size_t masks = 0;
        ScopedHook watch(fmMain->FSendWatch, [&](const std::vector<uint8_t>& f, SendMode) {
            if (f.size() > 5 && f[5] == mcs_code::kLink) ++masks;
        });
        const bool lost = scene.Cut([&](const fs::path&) {
            WhenModal links(fmLinkSel, [&] {
                TestDriver::Click(fmLinkSel->GridOf(TfmLinkSel::kInputs).buttons[2][1]);
                TestDriver::Click(fmLinkSel->GridOf(TfmLinkSel::kOutputs).buttons[1][0]);
                cut.silent(unit);
                TestDriver::Click(fmLinkSel->bnSet);
            });
            ChooseMainMenu({"Link"});
        });
        unit.SetRequestObserver({});
        ASSERT_TRUE(lost) << "the link was not lost";
        ASSERT_GE(masks, 2u) << "the two groups went to the unit as fewer masks";
        // Against the unit's own log.
        size_t answered = 0;
        for (const auto& r : unit.Requests()) answered += r.code == mcs_code::kLink && r.answeredAt.has_value();
        ASSERT_EQ(answered, cut.answered(masks));
        ASSERT_EQ(scene.messages.size(), 1u) << "told nothing, or more than once";
        EXPECT_EQ(scene.messages[0], cut.told(answered, masks));
    }
}

// ---------------------------------------------------------------- a resent request before the download

// The unit takes 800 ms to acknowledge a mute, longer than the link waits:
// the link resends the mute and the unit acknowledges every copy it got.
// The user starts a download meanwhile, and the unit never confirms the
// factory reset that opens it. The mute's further acknowledges are no
// confirmation: nothing of the download but the reset reaches the unit, and
// the download is told cut before the unit confirmed its reset.
TEST(CutDownload, TakesNoAnswerToAResentRequestForTheUnitsConfirmation) {
    CutScene scene([](tiro::sim::SimUnit& unit) {
        unit.AddFailure(FailureRule::On(Failure::Silence, CM_MCS_FACTORY_RESET));
        FailureRule late = FailureRule::On(Failure::Delay, mcs_code::kMute);
        late.delay = std::chrono::milliseconds(800);
        unit.AddFailure(late);
    });
    ASSERT_TRUE(scene.read);
    ShowWindow(fmInGain);
    auto* mute = fmInGain->Strip(0).mute;
    auto& link = *fmMain->FNetProc;
    const bool lost = scene.Cut([&](const fs::path& folder) {
        ASSERT_EQ(TestDriver::Click(mute), TestDriver::Reach::Target);
        ASSERT_TRUE(TestDriver::WaitFor([&] { return link.WireRequestCode() == mcs_code::kMute; }, 10000));
        writeFile(folder / "cut.unt", unitFile({{1, 0xFF}}));
        DialogSeam::SetNextFileName((folder / "cut.unt").string());
        ChooseMainMenu({"File", "Download"});
        TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 60000);
    });
    EXPECT_GE(scene.sim.Payloads(mcs_code::kMute).size(), 2u) << "the link did not resend the mute";
    EXPECT_FALSE(scene.sim.Payloads(CM_MCS_FACTORY_RESET).empty()) << "the download did not start";
    EXPECT_TRUE(scene.sim.Payloads(mcs_code::kWriteEeprom).empty()) << "the download went on unconfirmed";
    EXPECT_TRUE(scene.sim.Payloads(mcs_code::kDownload).empty()) << "the download went on unconfirmed";
    ASSERT_TRUE(lost) << "the link was not lost";
    ASSERT_EQ(scene.messages.size(), 1u) << "told nothing, or more than once";
    EXPECT_NE(scene.messages[0].find("The download was cut before the unit confirmed its reset"), std::string::npos)
        << scene.messages[0];
}

// ---------------------------------------------------------------- what a cut download says of each preset

// What a download's message says of each preset: written whole, may have
// been written in part, not written.
struct PresetsTold {
    std::set<std::string> whole, inPart, notWritten;
    bool operator==(const PresetsTold&) const = default;
};

std::set<std::string> labelsAfter(const std::string& line, const std::string& head) {
    std::set<std::string> labels;
    if (line.rfind(head, 0) != 0) return labels;
    std::string list = line.substr(head.size());
    if (!list.empty() && list.back() == '.') list.pop_back();
    for (size_t at = 0; at < list.size();) {
        const size_t comma = list.find(", ", at);
        labels.insert(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        at = comma == std::string::npos ? list.size() : comma + 2;
    }
    return labels;
}

PresetsTold presetsTold(const std::string& message) {
    PresetsTold told;
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);) {
        told.whole.merge(labelsAfter(line, "Presets written whole: "));
        told.inPart.merge(labelsAfter(line, "Presets that may have been written in part: "));
        told.notWritten.merge(labelsAfter(line, "Presets not written: "));
    }
    return told;
}

// What the unit's own log says of preset `label`: how many of its blocks
// it received.
size_t blocksReceived(const tiro::sim::SimUnit& unit, const std::string& label) {
    const int index = std::stoi(label.substr(1)) - 1;
    std::set<int> blocks;
    for (const auto& r : unit.Requests())
        if (r.code == mcs_code::kDownload && r.payload.size() >= 2 && r.payload[1] == index) blocks.insert(r.payload[0]);
    return blocks.size();
}

// One place to cut a download of U01, U02 and U03: once the unit has
// received the request `after` names, the link goes with the next one
// (lost on its way) or the unit answers nothing more.
struct DownloadCut {
    const char* name;
    std::function<bool(const tiro::sim::RecordedRequest&)> after;
    tiro::sim::Failure then;
    PresetsTold told;
};

bool downloadBlock(const tiro::sim::RecordedRequest& r, int presetIndex, int block) {
    return r.code == mcs_code::kDownload && r.payload.size() >= 2 && r.payload[0] == block && r.payload[1] == presetIndex;
}

// A download cut at each boundary of a preset: the message calls a preset
// written whole only when the unit acknowledged every block of it, not
// written only when none of its blocks went to the link, and anything
// between "may have been written in part". Each is held against what the
// unit received: a preset told whole has all its 44 blocks there, one told
// not written none.
TEST(CutDownload, SaysOfEachPresetOnlyWhatTheUnitsAnswersTell) {
    const DownloadCut cuts[] = {
        {"right before U01's first block: the unit information unanswered",
         [](const auto& r) { return r.code == CM_MCS_FACTORY_RESET; }, Failure::Silence,
         {{}, {}, {"U01", "U02", "U03"}}},
        {"U02's first block lost on its way", [](const auto& r) { return downloadBlock(r, 0, 43); },
         Failure::LostOnTheWay, {{"U01"}, {"U02"}, {"U03"}}},
        {"U02's first block written, its answer lost", [](const auto& r) { return downloadBlock(r, 0, 43); },
         Failure::Silence, {{"U01"}, {"U02"}, {"U03"}}},
        {"in the middle of U02", [](const auto& r) { return downloadBlock(r, 1, 20); }, Failure::Silence,
         {{"U01"}, {"U02"}, {"U03"}}},
        {"U02's last block written, its answer lost", [](const auto& r) { return downloadBlock(r, 1, 42); },
         Failure::Silence, {{"U01"}, {"U02"}, {"U03"}}},
    };
    for (const DownloadCut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        CutScene scene({});
        ASSERT_TRUE(scene.read);
        tiro::sim::SimUnit& unit = *scene.unit;
        unit.ClearRequests();
        // Right as the request arrives, on the unit's side: the next one is
        // the download's next request, nothing else being asked meanwhile.
        unit.SetRequestObserver([&unit, &cut](const tiro::sim::RecordedRequest& r) {
            if (cut.after(r)) unit.AddFailure(FailureRule::On(cut.then).After(unit.FramesReceived()));
        });
        const bool lost = scene.Cut([](const fs::path& folder) {
            writeFile(folder / "cut.unt", unitFile({{1, 0xFF}, {2, 0xFF}, {3, 0xFF}}));
            DialogSeam::SetNextFileName((folder / "cut.unt").string());
            ChooseMainMenu({"File", "Download"});
        });
        unit.SetRequestObserver({});
        ASSERT_TRUE(lost) << "the link was not lost";
        ASSERT_EQ(scene.messages.size(), 1u) << "told nothing, or more than once";
        const std::string& message = scene.messages[0];
        EXPECT_EQ(message.rfind("The download was cut", 0), 0u) << message;
        const PresetsTold told = presetsTold(message);
        EXPECT_EQ(told.whole, cut.told.whole) << message;
        EXPECT_EQ(told.inPart, cut.told.inPart) << message;
        EXPECT_EQ(told.notWritten, cut.told.notWritten) << message;
        // Against the unit's own log.
        for (const std::string& label : told.whole) EXPECT_EQ(blocksReceived(unit, label), 44u) << label << " told whole";
        for (const std::string& label : told.notWritten) EXPECT_EQ(blocksReceived(unit, label), 0u) << label << " told not written";
        EXPECT_EQ(told.whole.size() + told.inPart.size() + told.notWritten.size(), 3u) << message;
        std::printf("%s: %s\n  the unit received of U01, U02, U03: %zu, %zu, %zu blocks\n", cut.name, message.c_str(),
                    blocksReceived(unit, "U01"), blocksReceived(unit, "U02"), blocksReceived(unit, "U03"));
    }
}

} // namespace

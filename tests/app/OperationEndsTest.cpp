// How an operation ends, against the simulated unit and through real
// events: with the answer to its own last request, its busy window with it,
// so that nothing the user opens comes up while that answer is awaited; or,
// where the unit answers everything but the operation's own request, cut
// within the operation's own bound as a missing answer cuts it, and told
// that the unit answered otherwise where it answered that request with
// another code. Each writes
// what the unit received and what was on screen every half second to
// test-output/<name>.txt.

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
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using tiro::sim::Failure;
using tiro::sim::FailureRule;
namespace fs = std::filesystem;

// Samples the editor every few milliseconds from whatever loop runs.
class Sampler {
public:
    explicit Sampler(std::function<void()> sample) : FOwner(nullptr) {
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = true, .Interval = 2, .OnTimer = [sample = std::move(sample)](TObject*) { sample(); }});
    }
    ~Sampler() { FTimer->SetEnabled(false); }

private:
    TComponent FOwner;
    TTimer* FTimer;
};

// A store to U03 against a unit answering 600 ms late. The store's last
// request is the poll that follows the unit's acknowledge of the store
// itself. The user, waiting for the store, goes for the Link menu the moment
// that poll has been handed to the link: the store's busy window stands until
// the poll's answer has been handed over, so the menu is out of reach and
// Link Selection never comes up before that answer.
TEST(StoreEnd, TheBusyWindowHoldsUntilTheAnswerToTheStoresLastRequest) {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
    SimConnection sim;
    auto& unit = sim.Connect();
    answerLate(unit, 600ms);
    Timeline timeline(unit, "store-holds-to-its-last-answer");

    bool storeHandedOver = false, lastHandedOver = false;
    ScopedHook watch(fmMain->FSendWatch, [&](const std::vector<uint8_t>& f, SendMode) {
        if (f.size() <= 5) return;
        if (f[5] == CM_MCS_STORE_PRESET) storeHandedOver = true;
        else if (storeHandedOver && f[5] == CM_MCS_POLL) lastHandedOver = true;
    });
    const std::vector<uint8_t> poll{CM_MCS_POLL};
    auto lastAnswered = [&] { return lastHandedOver && !fmMain->LinkAwaitsAnswer(poll); };
    bool busyGoneEarly = false;
    Sampler sampler([&] {
        if (lastHandedOver && !lastAnswered() && !fmProcess->Visible()) busyGoneEarly = true;
    });
    bool linkSelectionEarly = false;
    WhenModal linkSelection(fmLinkSel, [&] {
        linkSelectionEarly = !lastAnswered();
        TestDriver::Click(fmLinkSel->bnExit);
    });
    bool menuReached = true;
    WhenTrue user([&] { return lastHandedOver; },
                  [&] {
                      timeline.Action("Link, the moment the store's last request went to the link", 10s);
                      TestDriver::MissesExpected behindTheBusyWindow;
                      menuReached = ChooseMainMenu({"Link"});
                  });
    PresetDialogAnswers answers(fmStorePreset, 3, PresetDialogAnswers::Typing("Hold"));
    TestDriver::Click(fmMain->bStore);  // returns once the store is done
    ASSERT_TRUE(answers.Done());
    ASSERT_TRUE(TestDriver::WaitFor([&] { return user.Done() && !fmProcess->Visible(); }, 20000));
    timeline.Ended();
    timeline.Write();

    EXPECT_TRUE(unit.PresetInUse(3)) << "the unit did not store";
    EXPECT_FALSE(busyGoneEarly) << "the busy window went before the answer to the store's last request";
    EXPECT_FALSE(menuReached) << "the Link menu was in reach while the store awaited its last answer";
    EXPECT_FALSE(linkSelectionEarly) << "Link Selection came up before the answer to the store's last request";
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_TRUE(lastAnswered());
    backOffline();
}

// ---------------------------------------------------------------- a unit that answers all but the operation

// The unit takes the operation's own request and answers it with an answer
// the operation does not take: a plain acknowledge for a parameter block, a
// frame of no known code for a store. The link counts the request as
// answered, so it reports nothing missing; the keep-alive and the levels go
// on being answered. The operation cannot go on, and is cut at once, told
// as such; a preset file, which waits on level answers that come as plain
// acknowledges, stands still instead until the watch cuts it.
FailureRule answeredAs(uint8_t code, uint8_t answer) {
    FailureRule rule = FailureRule::On(Failure::AnswerAs, code);
    rule.answerCode = answer;
    return rule;
}
constexpr uint8_t kPlainAcknowledge = CM_MCS_ACK;
constexpr uint8_t kNoKnownAnswer = 0xEE;
// How the message of a cut for an answer of another code begins.
const std::string kAnsweredOtherwise = "The unit answered otherwise than asked: the editor closed the link to it.";

struct StandStill {
    const char* name;
    std::function<void(tiro::sim::SimUnit&)> prepare;
    // Starts the operation as the user does, on an editor that has read the unit.
    std::function<void(const fs::path& folder)> start;
    // What the message of the cut says, piece by piece; none for a read
    // that lost its unit.
    std::vector<std::string> told;
    // Started on the second connection of the program, the first ended by
    // the link button: nothing of the link before counts.
    bool secondConnection = false;
    // How often it is told: again for a dialog's refusal, say.
    size_t times = 1;
};

void PrintTo(const StandStill& c, std::ostream* os) { *os << c.name; }

const StandStill kStandStill[] = {
    {"the read", [](tiro::sim::SimUnit& unit) { unit.AddFailure(answeredAs(CM_MCS_READ_BLOCK, kPlainAcknowledge)); }, {},
     {kAnsweredOtherwise}},
    {"a store", [](tiro::sim::SimUnit& unit) { unit.AddFailure(answeredAs(CM_MCS_STORE_PRESET, kNoKnownAnswer)); },
     [](const fs::path&) {
         PresetDialogAnswers answers(fmStorePreset, 3, PresetDialogAnswers::Typing("Still"));
         TestDriver::Click(fmMain->bStore);
     },
     {kAnsweredOtherwise, "The store to U03 was cut"}},
    {"a recall", [](tiro::sim::SimUnit& unit) { unit.AddFailure(answeredAs(CM_MCS_RECALL_PRESET, kNoKnownAnswer)); },
     [](const fs::path&) {
         PresetDialogAnswers answers(fmRecallPreset, 1, [] { TestDriver::Click(fmStoreName->btnOK); });
         TestDriver::Click(fmMain->bRecall);
     },
     {kAnsweredOtherwise, "The recall of F00 was cut"}},
    {"an upload",
     [](tiro::sim::SimUnit& unit) { unit.AddFailure(answeredAs(CM_MCS_READ_PRESET_BLOCK, kPlainAcknowledge)); },
     [](const fs::path& folder) {
         DialogSeam::SetNextFileName((folder / "upload").string());
         ChooseMainMenu({"File", "Upload"});
     },
     {kAnsweredOtherwise, "The upload was cut after 0 of its 1 presets"}},
    {"a factory default",
     [](tiro::sim::SimUnit& unit) { unit.AddFailure(answeredAs(CM_MCS_FACTORY_RESET, kNoKnownAnswer)); },
     [](const fs::path&) {
         WhenModal sure(fmFactory, [] { TestDriver::Click(fmFactory->btnOK); });
         ChooseMainMenu({"File", "Factory Default"});
     },
     {kAnsweredOtherwise, "The factory default was cut before the unit confirmed its reset"}},
    {"a copy read back",
     [](tiro::sim::SimUnit& unit) { unit.AddFailure(answeredAs(CM_MCS_COPY_CHANNEL, kNoKnownAnswer)); },
     [](const fs::path&) { CopyInputThroughTheMenu(0, 1); },
     {kAnsweredOtherwise, "The channel copy was cut before the unit confirmed it"}},
    // The Copy dialog stays up over the read-back it started: the cut is
    // told over it, not once it has gone, and Copy pressed again is refused
    // with the same words.
    {"a copy read back, its dialog left up",
     [](tiro::sim::SimUnit& unit) { unit.AddFailure(answeredAs(CM_MCS_COPY_CHANNEL, kNoKnownAnswer)); },
     [](const fs::path&) {
         WhenModal copy(fmCopy, [] {
             TestDriver::ChooseItem(fmCopy->cbOutSource, 2);
             TestDriver::ChooseItem(fmCopy->cbOutDestination, 5);
             TestDriver::Click(fmCopy->bnOutChCopy);
             TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen() && !messagesShown().empty(); }, 60000);
             TestDriver::Click(fmCopy->bnOutChCopy);
             TestDriver::Click(fmCopy->bnExit);
         });
         ChooseMainMenu({"Copy"});
     },
     {kAnsweredOtherwise, "The channel copy was cut before the unit confirmed it"},
     true,
     2},
    // The level answers, which end the file, come as plain acknowledges.
    {"a preset file",
     [](tiro::sim::SimUnit& unit) {
         unit.AddFailure(answeredAs(CM_MCS_READ_IN_LEVEL, kPlainAcknowledge));
         unit.AddFailure(answeredAs(CM_MCS_READ_OUT_LEVEL, kPlainAcknowledge));
     },
     [](const fs::path& folder) {
         writeFile(folder / "still.prs", defaultPresetFile());
         DialogSeam::SetNextFileName((folder / "still.prs").string());
         ChooseMainMenu({"File", "Open"});
     },
     {"The preset file was cut"}},
    {"a download",
     [](tiro::sim::SimUnit& unit) { unit.AddFailure(answeredAs(mcs_code::kWriteEeprom, kNoKnownAnswer)); },
     [](const fs::path& folder) {
         writeFile(folder / "still.unt", unitFile({{1, 0xFF}}));
         DialogSeam::SetNextFileName((folder / "still.unt").string());
         ChooseMainMenu({"File", "Download"});
     },
     {kAnsweredOtherwise, "The download was cut"}},
};

// The unit set up by the case goes as the case says, against short answer
// time-outs: the operation is cut within its bound, the message of the cut
// comes, then the connect window.
void expectCutWithinTheBound(const StandStill& c) {
    useRealLink();
    // Short answer time-outs, so that the bound is a few seconds.
    for (int* ms : {&fmMain->FTiming.otherTypeCheckedTimeoutMs, &fmMain->FTiming.transferTimeoutMs,
                    &fmMain->FTiming.longTransferTimeoutMs, &fmMain->FTiming.keepAliveAnswerTimeoutMs})
        *ms = 300;
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
    const fs::path folder = fs::temp_directory_path() / ("tiro-still-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    SimConnection sim;
    tiro::sim::SimUnit& unit = sim.Start();
    unit.StoreImageAsPreset(2, unit.FactoryImage());
    Timeline timeline(unit, "stand-still-" + TestNameOf(c.name, '-'));
    // The connect window that follows the cut, once the link that was up
    // has gone: what had been told by then, and "Demo". After a cut of the
    // read it is the scan's own window, shown again.
    // A read cut at once may come and go between two samples: the unit's
    // having been asked for a parameter block, which only a link on-line
    // asks for, tells it as well.
    bool linkWasUp = false;
    Sampler linkUp([&] {
        const auto requests = unit.Requests();
        linkWasUp = linkWasUp || fmMain->FLinkUp ||
                    std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r.code == CM_MCS_READ_BLOCK; });
    });
    size_t toldBeforeConnectWindow = 0;
    WhenTrue offered(
        [&] {
            return linkWasUp && !fmMain->AnyLinkOpen() && fmNetwork->Modal() && fmNetwork->Visible() &&
                   fmNetwork->btnExit->Enabled();
        },
        [&] {
            toldBeforeConnectWindow = messagesShown().size();
            TestDriver::Click(fmNetwork->btnExit);
        });
    // The bound as it stands once the operation has begun: the link's own
    // report of a missing answer at 300 ms answer time-outs, and one more.
    const std::chrono::milliseconds bound(
        tiro::link::MissingAnswerReportMs(tiro::link::LinkKind::Net, 300, fmMain->FTiming.connectedRetries) + 300);
    if (!c.start) {
        c.prepare(unit);
        timeline.Action("connect", bound + 10s);
        // Returns once the connect window is answered, the second time.
        TestDriver::Click(fmMain->rzbMenuLink);
    } else {
        sim.PressLinkButton();
        ASSERT_TRUE(SimConnection::WaitReadComplete());
        if (c.secondConnection) {
            ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
            ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 20000));
            sim.PressLinkButton();
            ASSERT_TRUE(SimConnection::WaitReadComplete());
        }
        c.prepare(unit);
        timeline.Action(c.name, bound + 10s);
        c.start(folder);
    }
    const bool cut = TestDriver::WaitFor([&] { return offered.Done() && !fmNetwork->Visible(); }, 60000);
    timeline.Ended();
    timeline.Write();
    ASSERT_TRUE(cut) << "the operation stood still";

    EXPECT_LT(timeline.ActionToEndMs(), (bound + 10s).count());
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    const std::vector<std::string> messages = messagesShown();
    if (c.told.empty()) {
        EXPECT_TRUE(messages.empty()) << messages.front();
    } else {
        ASSERT_EQ(messages.size(), c.times) << "told nothing, or not as often";
        for (const std::string& message : messages) {
            for (const std::string& piece : c.told) EXPECT_NE(message.find(piece), std::string::npos) << message;
            EXPECT_EQ(message.find("link was lost"), std::string::npos) << message;
        }
        EXPECT_EQ(toldBeforeConnectWindow, c.times) << "the connect window came first";
    }
    fs::remove_all(folder);
    backOffline();
}

class OperationStandingStill : public ::testing::TestWithParam<StandStill> {};

TEST_P(OperationStandingStill, IsCutWithinItsOwnBoundAsAMissingAnswerCutsIt) { expectCutWithinTheBound(GetParam()); }

// The unit goes silent in the read that follows the connect: the link
// reports the block's answer missing while the read's busy window, opened
// over the connect window as that was going, is up. The connect window
// comes back all the same: its own show, still on its way out under the
// busy window, goes on.
TEST(TheReadAfterTheConnect, LosingItsUnitBringsTheConnectWindowBack) {
    expectCutWithinTheBound({"the read losing its unit",
                             [](tiro::sim::SimUnit& unit) {
                                 unit.AddFailure(FailureRule::On(Failure::Silence, CM_MCS_READ_BLOCK));
                             },
                             {},
                             {}});
}

INSTANTIATE_TEST_SUITE_P(UnitAnsweringAllButTheOperation, OperationStandingStill, ::testing::ValuesIn(kStandStill),
                         [](const auto& info) { return TestNameOf(info.param.name); });

} // namespace

// How an operation ends, against the simulated unit and through real
// events: with the answer to its own last request, its busy window with it,
// so that nothing the user opens comes up while that answer is awaited.
// Each writes what the unit received and what was on screen every half
// second to test-output/<name>.txt.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/SlowUnit.h"
#include "tests/app/Timeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdint>
#include <vector>

namespace {

using namespace apptest;
using namespace std::chrono_literals;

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
    auto lastAnswered = [&] { return lastHandedOver && !fmMain->LinkHolds(poll); };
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

} // namespace

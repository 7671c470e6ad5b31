// A locked unit answering 700 ms late; the moment the connect window goes
// the user asks to quit (the main window's close box, or File > Exit),
// hesitates, and presses Cancel. The unlock dialog falls due behind the
// question and waits for it however long it stays up, while the unit
// acknowledges the keep-alive: once the question goes the dialog comes, its
// Cancel ends the connection, and File > Exit and OK end the program. The
// unit hears the connect chain up to the lock, then keep-alives only: no
// code and nothing of a read. Each case ends the program, so each runs in a
// process of its own; each writes what the unit received and what was on
// screen to test-output/unlock-behind-*.txt.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/SlowUnit.h"
#include "tests/app/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum class AskedBy { CloseBox, FileExit };

struct Hesitation {
    AskedBy asked;
    std::chrono::milliseconds beforeCancel;
};

void PrintTo(const Hesitation& h, std::ostream* os) {
    *os << (h.asked == AskedBy::CloseBox ? "close box" : "File > Exit") << ", Cancel after " << h.beforeCancel.count()
        << " ms";
}

class UnlockBehindTheQuitQuestion : public ::testing::TestWithParam<Hesitation> {};

TEST_P(UnlockBehindTheQuitQuestion, ComesOnceTheQuestionGoesAndItsCancelEndsTheConnection) {
    const Hesitation& h = GetParam();
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
    SimConnection sim;
    auto& unit = startLockedUnit(sim, 700ms);
    const std::string name = std::string("unlock-behind-") + (h.asked == AskedBy::CloseBox ? "close-box-" : "file-exit-") +
                             std::to_string(h.beforeCancel.count()) + "ms";
    Timeline timeline(unit, name);

    // Up to the moment Cancel is pressed: when the question came, and the
    // keep-alives the unit acknowledged while it was up.
    Clock::time_point asked{};
    size_t keepAlivesWhileAsked = 0;
    bool unlockDueBehindIt = false;
    WhenModal hesitate(fmExit, [&] {
        asked = Clock::now();
        const size_t pollsBefore = sim.Payloads(CM_MCS_POLL).size();
        // The user's hesitation: the time passes with the question on screen.
        TestDriver::WaitFor([&] { return Clock::now() - asked >= h.beforeCancel; }, int(h.beforeCancel.count()) + 5000);
        keepAlivesWhileAsked = sim.Payloads(CM_MCS_POLL).size() - pollsBefore;
        unlockDueBehindIt = fmMain->OperationStep() == TfmMain::ssUnlock && !fmMain->tmUnlock->Enabled();
        EXPECT_FALSE(fmLockPassWord->Visible()) << "the unlock dialog came over the question";
        timeline.Action("Cancel after " + std::to_string(h.beforeCancel.count()) + " ms", 20s);
        TestDriver::Click(fmExit->btnCancel);
    });
    // The unlock dialog may come up from inside the question's own loop,
    // once it has been answered: its Cancel is ready from the start.
    WhenModal unlock(fmLockPassWord, [] { TestDriver::Click(fmLockPassWord->bnCancel); });
    DemoWhenOffered demo;
    sim.PressLinkButton();
    ASSERT_FALSE(fmNetwork->Visible());
    ASSERT_TRUE(fmMain->Reading());
    if (h.asked == AskedBy::CloseBox) ASSERT_EQ(TestDriver::CloseBox(fmMain), TestDriver::Reach::Target);
    else ASSERT_TRUE(ChooseMainMenu(fmMain->Exit));
    ASSERT_TRUE(TestDriver::WaitFor([&] { return hesitate.Done(); }, int(h.beforeCancel.count()) + 20000));

    const bool came = TestDriver::WaitFor([&] { return unlock.Done() && !fmMain->AnyLinkOpen(); }, 20000);
    timeline.Ended();
    EXPECT_TRUE(came) << "the unlock dialog never came once the question was answered";
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmNetwork->Visible() && !fmProcess->Visible(); }, 20000));
    EXPECT_FALSE(fmMain->OperationRuns()) << "the read still runs with no unit to read";

    // The program ends as ever.
    WhenModal ok(fmExit, [] { TestDriver::Click(fmExit->btnOK); });
    EXPECT_TRUE(ChooseMainMenu(fmMain->Exit));
    EXPECT_TRUE(TestDriver::WaitFor([] { return Application->Terminated(); }, 20000)) << "File > Exit and OK did not quit";
    EXPECT_TRUE(ok.Done());
    timeline.Write();

    // The connect chain up to the lock, then only keep-alives: no code, no read.
    std::vector<uint8_t> codes = timeline.Codes();
    codes.erase(std::remove(codes.begin(), codes.end(), CM_MCS_POLL), codes.end());
    // A request sent again after its answer time-out counts once.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    EXPECT_EQ(codes, (std::vector<uint8_t>{CM_MCS_CONNECT, CM_MCS_READ_VERSION, CM_MCS_READ_LOCK}));
    if (h.beforeCancel >= 3s) {
        // The case where the keep-alive's acknowledge came while the dialog
        // waited behind the question.
        EXPECT_TRUE(unlockDueBehindIt) << "the unlock dialog was not yet due when Cancel was pressed";
        EXPECT_GE(keepAlivesWhileAsked, 1u) << "no keep-alive went out while the question was up";
    }
}

INSTANTIATE_TEST_SUITE_P(Hesitations, UnlockBehindTheQuitQuestion,
                         ::testing::Values(Hesitation{AskedBy::CloseBox, 300ms}, Hesitation{AskedBy::CloseBox, 3500ms},
                                           Hesitation{AskedBy::CloseBox, 10000ms}, Hesitation{AskedBy::FileExit, 300ms},
                                           Hesitation{AskedBy::FileExit, 3500ms}, Hesitation{AskedBy::FileExit, 10000ms}),
                         [](const auto& info) {
                             return std::string(info.param.asked == AskedBy::CloseBox ? "CloseBox" : "FileExit") + "_" +
                                    std::to_string(info.param.beforeCancel.count()) + "ms";
                         });

} // namespace

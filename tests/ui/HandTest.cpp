// The driver's hand: a press, the event loop running while the button is
// held, then the release, handed over from outside as a window system
// hands it over: inside whatever loop runs then, a modal window's own
// included, so that what the press set off may come between the press and
// its release, as it does under a user's hand.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestDriver.h"
#include "tests/ui/ProbeWindows.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <functional>
#include <string>
#include <vector>

namespace {

using TestDriver::Reach;
using uitest::Owner;
using uitest::TfmWindow;

constexpr int kDeadlineMs = 10000;

// A window with a drawing area that notes what reaches it, and a dialog that
// what a press sets off may show modally.
struct Board {
    Owner owner;
    TfmWindow main{&owner, "Main", {.left = 0, .top = 0, .width = 300, .height = 200}};
    TfmWindow dialog{&owner, "Dialog", {.left = 320, .top = 0}};
    TPaintBox* box = nullptr;
    std::vector<std::string> log;
    // What a press on the box sets off, in its own handler.
    std::function<void()> onPress;
    // The button was seen up while the dialog was up.
    bool upUnderTheDialog = false;

    Board() {
        box = main.Add<TPaintBox>("pbBoard", {10, 10, 200, 100});
        box->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
            note("down", x, y);
            loopRan();
            if (onPress) onPress();
        };
        box->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) {
            if (!(s & ssLeft)) return;
            note("drag", x, y);
            loopRan();
        };
        box->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) { note("up", x, y); };
        box->OnCaptureLost = [this](TObject*) { log.push_back("capture lost"); };
        TestDriver::ShowForm(&main);
    }
    void note(const char* what, int x, int y) { log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y)); }
    // Notes the next turn of the event loop, which a hand lets run.
    void loopRan() {
        Application->Post([this] { log.push_back("loop"); });
    }
    // Shows the dialog modally until the window system has the button up,
    // as a busy window stays up past a press that brought it.
    void showDialogUntilTheButtonIsUp() {
        TTimer* watch = owner.Own<TTimer>(&owner);
        int waited = 0;
        watch->Apply({.Enabled = true, .Interval = 10, .OnTimer = [this, watch, &waited](TObject*) {
                          waited += 10;
                          if (QGuiApplication::mouseButtons() != Qt::NoButton && waited < kDeadlineMs) return;
                          watch->SetEnabled(false);
                          upUnderTheDialog = dialog.Visible() && QGuiApplication::mouseButtons() == Qt::NoButton;
                          dialog.SetModalResult(mrOk);
                      }});
        dialog.ShowModal();
        watch->SetEnabled(false);
    }
};

// Whatever the press sets off, the call returns with the button up, the
// loop having run between the press and the release. The release goes to
// the window that took the press: where a modal window has come up over it
// meanwhile, Qt drops it there, as on a desktop.
TEST(Hand, TheReleaseComesWhereverTheLoopRunsThen) {
    struct Case {
        const char* what;
        std::function<void(Board&)> onPress;
        std::vector<std::string> log;
        bool dialogShown = false;
    };
    const Case cases[] = {
        {"nothing", {}, {"down 20,30", "loop", "up 20,30"}},
        {"a modal window from a 0 ms timer",
         [](Board& b) { Application->Post([&b] { b.showDialogUntilTheButtonIsUp(); }); },
         {"down 20,30", "loop", "capture lost"},
         true},
        {"a modal window in the press's own handler", [](Board& b) { b.showDialogUntilTheButtonIsUp(); },
         {"down 20,30", "loop", "capture lost"},
         true},
        {"its window hidden from a 0 ms timer", [](Board& b) { Application->Post([&b] { b.main.Hide(); }); },
         {"down 20,30", "loop", "capture lost"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        b.onPress = [&] { c.onPress ? c.onPress(b) : void(); };
        EXPECT_EQ(TestDriver::HandClick(b.box, 20, 30), Reach::Target);
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton) << "the button was left held";
        TestDriver::RunPendingEvents();
        EXPECT_EQ(b.log, c.log);
        EXPECT_EQ(b.upUnderTheDialog, c.dialogShown) << "the release did not come while the dialog was up";
        // The hand is free again: the next click is whole. An instant one
        // lets no loop run before its release.
        if (b.main.Visible()) {
            b.log.clear();
            b.onPress = {};
            EXPECT_EQ(TestDriver::Click(b.box), Reach::Target);
            TestDriver::RunPendingEvents();
            EXPECT_EQ(b.log, (std::vector<std::string>{"down 99,49", "up 99,49", "loop"}));
        }
    }
}

// A drag: the press, then moves toward the end point with the loop running
// after each step, the last move on the end point, then the release there.
TEST(Hand, ADragMovesStepByStepWithTheLoopRunningBetween) {
    Board b;
    EXPECT_EQ(TestDriver::HandDrag(b.box, 10, 10, 70, 40), Reach::Target);
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    TestDriver::RunPendingEvents();
    EXPECT_EQ(b.log, (std::vector<std::string>{"down 10,10", "loop", "drag 30,20", "loop", "drag 50,30", "loop", "drag 70,40",
                                               "loop", "up 70,40"}));
}

// While the button is held the driver says a hand holds it; what the
// release sets off (a window its handler shows modally) runs with the hand
// free, so that whoever drives the hand may act inside it.
TEST(Hand, HoldsFromThePressUntilTheReleaseIsHandedOver) {
    Board b;
    std::vector<std::string> seen;
    const auto look = [&](const char* when) { seen.push_back(std::string(when) + (TestDriver::HandHolds() ? " held" : " free")); };
    b.box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        look("press");
        Application->Post([&] { look("hold"); });
    };
    b.box->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { look("release"); };
    look("before");
    EXPECT_EQ(TestDriver::HandDrag(b.box, 10, 10, 70, 40), Reach::Target);
    look("after");
    EXPECT_EQ(seen, (std::vector<std::string>{"before free", "press held", "hold held", "release free", "after free"}));
}

} // namespace

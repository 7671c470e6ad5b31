// Where the driver's hands land: as on a desktop, a window that a modal
// window blocks gets no click, key, wheel or close box, and a click aimed
// where the modal window lies over it lands on the modal window; a window
// that is only disabled still gets its close box.

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "tests/ui/ProbeWindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TestDriver::Reach;
using uitest::Owner;
using uitest::TfmWindow;

// A large window at the screen's corner, and a dialog shown modally at the
// screen's centre over part of it.
struct Scene {
    Owner owner;
    TfmWindow main{&owner, "Main", {.width = 700, .height = 600}};
    TfmWindow dialog{&owner, "Dialog", {}};
    Scene() {
        main.veto = true;
        TestDriver::ShowForm(&main);
        dialog.SetPosition(poScreenCenter);
    }
};

TEST(Reach, AModalWindowBlocksEveryHandOnTheWindowsUnderIt) {
    struct Case {
        const char* what;
        std::function<Reach(TfmWindow& under)> act;
    };
    const Case cases[] = {
        {"a click on its button", [](TfmWindow& w) { return TestDriver::Click(w.btnAct); }},
        {"its close box", [](TfmWindow& w) { return TestDriver::CloseBox(&w); }},
        {"a key to its focused field", [](TfmWindow& w) { return TestDriver::KeyDown(w.edText, 'A'); }},
        {"the wheel over its field", [](TfmWindow& w) { return TestDriver::Wheel(w.edText, 5, 5, 120); }},
        {"the focus put in its field", [](TfmWindow& w) { return TestDriver::Focus(w.edText); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        TestDriver::Focus(s.main.edText);
        Reach reach = Reach::Target;
        std::vector<std::string> misses;
        Application->Post([&] {
            EXPECT_TRUE(TestDriver::WindowBlocked(&s.main));
            TestDriver::MissesExpected expected;
            reach = c.act(s.main);
            misses = expected.misses;
            TestDriver::Click(s.dialog.btnOK);
        });
        EXPECT_EQ(s.dialog.ShowModal(), mrOk);
        EXPECT_EQ(reach, Reach::Blocked);
        ASSERT_EQ(misses.size(), 1u);
        EXPECT_NE(misses[0].find("is blocked by Dialog"), std::string::npos) << misses[0];
        EXPECT_EQ(s.main.acted, 0);
        EXPECT_EQ(s.main.closeQueries, 0);
        EXPECT_EQ(s.main.edText->Text(), "");
        EXPECT_TRUE(s.main.Visible());
        // Once the dialog has gone, the same hands reach the window again.
        EXPECT_FALSE(TestDriver::WindowBlocked(&s.main));
        EXPECT_EQ(c.act(s.main), Reach::Target);
    }
}

// Aimed at the window under the modal one where the modal window lies over
// it, a click lands on the modal window: here on its OK, which ends it.
TEST(Reach, AClickWhereTheModalWindowLiesOverTheTargetLandsOnIt) {
    Scene s;
    Reach reach = Reach::Target;
    Application->Post([&] {
        const int x = s.dialog.Left() + s.dialog.btnOK->Left() + s.dialog.btnOK->Width() / 2;
        const int y = s.dialog.Top() + s.dialog.btnOK->Top() + s.dialog.btnOK->Height() / 2;
        TestDriver::MissesExpected expected;
        reach = TestDriver::ClickAt(&s.main, x, y);
    });
    EXPECT_EQ(s.dialog.ShowModal(), mrOk);
    EXPECT_EQ(reach, Reach::Elsewhere);
    EXPECT_EQ(s.main.acted, 0);
}

// A window disabled without a modal window over it (the main window during
// a download) takes no click, but the window manager's close box still
// reaches it and asks it to close.
TEST(Reach, ADisabledWindowStillGetsItsCloseBox) {
    Scene s;
    s.main.SetEnabled(false);
    EXPECT_FALSE(TestDriver::WindowBlocked(&s.main));
    TestDriver::Click(s.main.btnAct);
    EXPECT_EQ(s.main.acted, 0);
    EXPECT_EQ(TestDriver::CloseBox(&s.main), Reach::Target);
    EXPECT_EQ(s.main.closeQueries, 1);
    EXPECT_TRUE(s.main.Visible());
    s.main.veto = false;
    EXPECT_EQ(TestDriver::CloseBox(&s.main), Reach::Target);
    EXPECT_FALSE(s.main.Visible());
}

// A control that is not on screen cannot be reached; one beside the point
// aimed at is not the one hit.
TEST(Reach, HiddenControlsAndPointsBesideAControlAreMissed) {
    Scene s;
    s.main.btnAct->SetVisible(false);
    TestDriver::MissesExpected expected;
    EXPECT_EQ(TestDriver::Click(s.main.btnAct), Reach::Hidden);
    s.main.btnAct->SetVisible(true);
    EXPECT_EQ(TestDriver::ClickAt(s.main.btnAct, -20, 5), Reach::Elsewhere);
    EXPECT_EQ(s.main.acted, 0);
    EXPECT_EQ(expected.misses.size(), 2u);
    EXPECT_EQ(TestDriver::Click(s.main.btnAct), Reach::Target);
    EXPECT_EQ(s.main.acted, 1);
}

} // namespace

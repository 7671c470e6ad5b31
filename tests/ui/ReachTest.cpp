// Where the driver's hands land: as on a desktop, a window that a modal
// window blocks gets no click, key, wheel or close box, and a click aimed
// where the modal window lies over it lands on the modal window; a window
// that is only disabled still gets its close box, a disabled control
// nothing; keys go to the active window only; the focus put with a click
// goes where that click lands.

#include "platform/ui/Dialogs.h"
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
    {
        TestDriver::MissesExpected disabled;
        EXPECT_EQ(TestDriver::Click(s.main.btnAct), Reach::Disabled);
    }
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

// Every hand the user has on a control that is disabled does nothing, and
// each says so; enabled again, the same hands reach it.
TEST(Reach, EveryHandOnADisabledControlIsAMiss) {
    struct Case {
        const char* what;
        TWinControl* (*aim)(TfmWindow&);
        Reach (*act)(TfmWindow&);
        bool (*acted)(TfmWindow&);
        size_t misses = 1;
    };
    auto button = [](TfmWindow& w) -> TWinControl* { return w.btnAct; };
    auto field = [](TfmWindow& w) -> TWinControl* { return w.edText; };
    auto clicked = [](TfmWindow& w) { return w.acted > 0; };
    auto typed = [](TfmWindow& w) { return !w.edText->Text().empty(); };
    const Case cases[] = {
        {"a click on the button", button, [](TfmWindow& w) { return TestDriver::Click(w.btnAct); }, clicked},
        {"a press, a drag and a release on the button", button,
         [](TfmWindow& w) {
             const Reach reach = TestDriver::MouseDown(w.btnAct, 5, 5);
             TestDriver::MouseMove(w.btnAct, 9, 9);
             TestDriver::MouseUp(w.btnAct, 9, 9);
             return reach;
         },
         clicked, 3},
        {"Space to the button", button, [](TfmWindow& w) { return TestDriver::KeyDown(w.btnAct, VK_SPACE); }, clicked},
        {"keys typed into the field", field, [](TfmWindow& w) { return TestDriver::TypeText(w.edText, "7"); }, typed},
        {"the focus put in the field", field, [](TfmWindow& w) { return TestDriver::Focus(w.edText); },
         [](TfmWindow& w) { return w.edText->Focused(); }},
        {"the wheel over the field", field, [](TfmWindow& w) { return TestDriver::Wheel(w.edText, 5, 5, 120); }, typed},
        {"the pointer over the field", field, [](TfmWindow& w) { return TestDriver::Hover(w.edText, 9, 9); }, typed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        TestDriver::Focus(s.main.btnOK);
        c.aim(s.main)->SetEnabled(false);
        {
            TestDriver::MissesExpected disabled;
            EXPECT_EQ(c.act(s.main), Reach::Disabled);
            EXPECT_EQ(disabled.misses.size(), c.misses);
            for (const std::string& miss : disabled.misses) EXPECT_NE(miss.find("is disabled"), std::string::npos) << miss;
        }
        EXPECT_FALSE(c.acted(s.main));
        c.aim(s.main)->SetEnabled(true);
        TestDriver::Focus(c.aim(s.main));
        EXPECT_EQ(c.act(s.main), Reach::Target);
    }
}

// Keys go to the active window only: aimed at another, they are a miss and
// type nothing. The user brings the window forward with a click into it;
// when the active window goes, the one active before it takes the keys again.
TEST(Reach, KeysGoToTheActiveWindowOnly) {
    Scene s;
    TestDriver::Focus(s.main.edText);
    TfmWindow other{&s.owner, "Other", {.left = 300, .top = 400}};
    TestDriver::ShowForm(&other);
    ASSERT_TRUE(other.Active());
    {
        TestDriver::MissesExpected inactive;
        EXPECT_EQ(TestDriver::TypeText(s.main.edText, "a"), Reach::Inactive);
        EXPECT_EQ(TestDriver::KeyDown(s.main.edText, 'B'), Reach::Inactive);
        EXPECT_EQ(TestDriver::Tab(s.main.edText), Reach::Inactive);
        ASSERT_EQ(inactive.misses.size(), 3u);
        EXPECT_NE(inactive.misses[0].find("Main is not the active window (Other is)"), std::string::npos)
            << inactive.misses[0];
    }
    EXPECT_EQ(s.main.edText->Text(), "");
    EXPECT_EQ(other.edText->Text(), "");

    EXPECT_EQ(TestDriver::Click(s.main.edText), Reach::Target);
    EXPECT_TRUE(s.main.Active());
    EXPECT_EQ(TestDriver::TypeText(s.main.edText, "a"), Reach::Target);
    EXPECT_EQ(s.main.edText->Text(), "a");

    EXPECT_EQ(TestDriver::Click(other.edText), Reach::Target);
    other.Hide();
    EXPECT_EQ(TestDriver::TypeText(s.main.edText, "b"), Reach::Target);
    EXPECT_EQ(s.main.edText->Text(), "ab");
}

// A window kept on top lies over the field: the click that would put the
// focus there lands on that window, and the focus stays where it was. Moved
// aside, it lets the click through.
TEST(Reach, TheFocusUnderAWindowKeptOnTopIsAMiss) {
    Scene s;
    TestDriver::Focus(s.main.btnOK);
    TfmWindow busy{&s.owner, "Busy", {}};
    busy.SetFormStyle(fsStayOnTop);
    busy.SetLeft(s.main.Left());
    busy.SetTop(s.main.Top());
    TestDriver::ShowForm(&busy);
    {
        TestDriver::MissesExpected covered;
        EXPECT_EQ(TestDriver::Focus(s.main.edText), Reach::Elsewhere);
        ASSERT_EQ(covered.misses.size(), 1u);
        EXPECT_NE(covered.misses[0].find("Busy"), std::string::npos) << covered.misses[0];
    }
    EXPECT_FALSE(s.main.edText->Focused());
    EXPECT_TRUE(busy.Active());
    busy.SetLeft(s.main.Left() + 400);
    EXPECT_EQ(TestDriver::Focus(s.main.edText), Reach::Target);
    EXPECT_TRUE(s.main.edText->Focused());
    EXPECT_TRUE(s.main.Active());
}

// A message box's button clicked when no box is up, or when the box up has
// no such button, is a miss like any other.
TEST(Reach, AMessageBoxButtonThatIsNotUpIsAMiss) {
    {
        TestDriver::MissesExpected none;
        EXPECT_EQ(TestDriver::ClickMessageBoxButton("OK"), Reach::Hidden);
        ASSERT_EQ(none.misses.size(), 1u);
        EXPECT_NE(none.misses[0].find("no message box is up"), std::string::npos) << none.misses[0];
    }
    DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
    Reach yes = Reach::Target, ok = Reach::Target;
    std::vector<std::string> misses;
    Application->Post([&] {
        TestDriver::WaitFor([] { return TestDriver::MessageBoxText() == "Go on?"; }, 10000);
        TestDriver::MissesExpected noSuchButton;
        ok = TestDriver::ClickMessageBoxButton("OK");
        misses = noSuchButton.misses;
        yes = TestDriver::ClickMessageBoxButton("Yes");
    });
    EXPECT_EQ(MessageBox("Go on?", "Question", MB_YESNO), IDYES);
    EXPECT_EQ(ok, Reach::Hidden);
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_NE(misses[0].find("has no such button"), std::string::npos) << misses[0];
    EXPECT_EQ(yes, Reach::Target);
    DialogSeam::Reset();
    DialogSeam::SetHeadless(true);
}

} // namespace

// What the user's hands reach while the program is busy, and what a menu
// in the user's hands holds back: presses and keys aimed at a window that
// asks nothing are refused (SetInputRefusal) while questions and the busy
// window answer as ever; an open menu holds back a window the program opens
// by itself; and a turn that opens a window modally holds back no turn that
// may come beside it.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TestScreen.h"
#include "platform/ui/Vendor.h"
#include "tests/ui/ProbeWindows.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using uitest::Owner;
using uitest::TfmWindow;

constexpr int kDeadlineMs = 10000;

// The layer's refusal is the program's to set: each test leaves none.
class BusyInput : public ::testing::Test {
protected:
    void SetUp() override {
        DialogSeam::Reset();
        DialogSeam::SetHeadless(true);
    }
    void TearDown() override {
        SetInputRefusal({}, {});
        EXPECT_EQ(TurnsWaiting(), 0u);
        DialogSeam::Reset();
        DialogSeam::SetHeadless(true);
    }
};

// With the program busy, the window that asks nothing takes no click and no
// key: each is refused once, and the program is told (it would bring its
// busy window forward). A question, a dialog shown modally and the busy
// window take theirs. Once the program is no longer busy the same click acts.
TEST_F(BusyInput, AWindowThatAsksNothingTakesNoPressOrKeyWhileBusy) {
    Owner owner;
    TfmWindow main{&owner, "Main", {.left = 0, .top = 0}};
    TfmWindow question{&owner, "Question", {.left = 300, .top = 0}, frQuestion};
    TfmWindow busyWindow{&owner, "Busy", {.left = 0, .top = 250}, frProgress};
    TfmWindow dialog{&owner, "Dialog", {.left = 300, .top = 250}};
    int muted = 0;
    auto* mute = main.Add<TRzBmpButton>("mute", {160, 40, 60, 25},
                                        {.Caption = "Mute", .GroupIndex = 1, .AllowAllUp = true,
                                         .OnClick = [&](TObject*) { ++muted; }});
    bool busy = false;
    int refused = 0;
    SetInputRefusal([&] { return busy; }, [&] { ++refused; });
    TestDriver::ShowForm(&main);
    // The field has the focus when the program gets busy; it keeps it: a
    // field that lost it would commit what it holds.
    int exits = 0;
    main.edText->OnExit = [&](TObject*) { ++exits; };
    TestDriver::Click(main.edText);
    busy = true;
    {
        TestDriver::MissesExpected unseenKeys;
        TestDriver::TypeText(main.edText, "12");
    }
    ASSERT_TRUE(TestDriver::WaitFor([&] { return refused >= 1; }, kDeadlineMs));
    EXPECT_EQ(main.edText->Text(), "") << "the keys reached the field";
    const int afterKeys = refused;
    // The window never sees what it refuses.
    std::optional<TestDriver::MissesExpected> unseen(std::in_place);
    TestDriver::Click(main.btnAct);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return refused == afterKeys + 1; }, kDeadlineMs));
    EXPECT_EQ(main.acted, 0) << "the click reached the window";
    // A drawn button acts as its press is released: the release of a press
    // that was eaten is eaten too.
    TestDriver::Click(mute);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return refused == afterKeys + 2; }, kDeadlineMs));
    EXPECT_EQ(muted, 0) << "the release reached the button";
    EXPECT_TRUE(main.edText->Focused()) << "a refused press took the focus";
    EXPECT_EQ(exits, 0);
    unseen.reset();
    TestDriver::ShowForm(&question);
    TestDriver::ShowForm(&busyWindow);

    TestDriver::Click(question.btnAct);
    TestDriver::Click(busyWindow.btnAct);
    EXPECT_EQ(question.acted, 1);
    EXPECT_EQ(busyWindow.acted, 1);
    Application->Post([&] {
        TestDriver::Click(dialog.btnAct);
        TestDriver::Click(dialog.btnOK);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialog.acted, 1);
    TestDriver::RunPendingEvents();
    EXPECT_EQ(refused, afterKeys + 2) << "a window that asks was refused";

    busy = false;
    TestDriver::Click(main.btnAct);
    TestDriver::Click(mute);
    EXPECT_EQ(main.acted, 1);
    EXPECT_EQ(muted, 1);
    EXPECT_EQ(refused, afterKeys + 2);
}

// A press refused while the program is busy, whose busy window comes up
// modally before the hand lets go: the release goes to the window the
// busy window now blocks, and Qt drops it there. The press has ended all
// the same: once the program is free, the user's next click acts whole.
TEST_F(BusyInput, APressEatenIsEatenToItsEndAndNoFurther) {
    Owner owner;
    TfmWindow main{&owner, "Main", {.left = 0, .top = 0}};
    TfmWindow busyWindow{&owner, "Busy", {.left = 0, .top = 250}, frProgress};
    int muted = 0;
    auto* mute = main.Add<TRzBmpButton>("mute", {160, 40, 60, 25},
                                        {.Caption = "Mute", .GroupIndex = 1, .AllowAllUp = true,
                                         .OnClick = [&](TObject*) { ++muted; }});
    bool busy = true, releasedUnderTheBusyWindow = false;
    // The operation ends once the hand has let go, its busy window with it.
    TTimer* operation = owner.Own<TTimer>(&owner);
    int waited = 0;
    operation->Apply({.Enabled = false, .Interval = 10, .OnTimer = [&](TObject*) {
                          waited += 10;
                          if (QGuiApplication::mouseButtons() != Qt::NoButton && waited < kDeadlineMs) return;
                          operation->SetEnabled(false);
                          releasedUnderTheBusyWindow = busyWindow.Visible();
                          busy = false;
                          busyWindow.SetModalResult(mrOk);
                      }});
    // As the program does: the refusal brings the busy window up modally.
    SetInputRefusal([&] { return busy; }, [&] {
        if (!busy || busyWindow.Visible()) return;
        operation->SetEnabled(true);
        busyWindow.ShowModal();
    });
    TestDriver::ShowForm(&main);
    {
        TestDriver::MissesExpected refused;
        TestDriver::HandClick(mute, 30, 12);
    }
    EXPECT_TRUE(releasedUnderTheBusyWindow) << "the release came before the busy window";
    EXPECT_FALSE(busyWindow.Visible());
    EXPECT_EQ(muted, 0) << "the refused press acted";

    EXPECT_EQ(TestDriver::Click(mute), TestDriver::Reach::Target);
    EXPECT_EQ(muted, 1) << "the first click after the operation did nothing";
    EXPECT_EQ(TestDriver::Click(main.btnAct), TestDriver::Reach::Target);
    EXPECT_EQ(main.acted, 1);
}

// A window the program opens by itself while the user has a menu open waits
// until the menu has closed: the Return or the click meant for the menu's
// item must not land on it. The menu bar opens while the program is busy:
// its items are the program's to refuse.
TEST_F(BusyInput, AnOpenMenuHoldsBackAWindowOpenedInTurn) {
    int refused = 0;
    SetInputRefusal([] { return true; }, [&] { ++refused; });
    Owner owner;
    TfmWindow main{&owner, "Main", {.left = 0, .top = 0, .width = 400, .height = 200}};
    auto* menu = main.AddComponent<TMainMenu>("Menu");
    TMenuItem* file = menu->AddItem("File", {.Caption = "File"});
    int chosen = 0;
    file->AddItem("Open", {.Caption = "Open", .OnClick = [&](TObject*) { ++chosen; }});
    main.SetMenu(menu);
    TestDriver::ShowForm(&main);

    ASSERT_TRUE(TestDriver::ClickMenuBar(&main, "File"));
    ASSERT_TRUE(TestDriver::MenuOpen());
    EXPECT_TRUE(QuestionUp());
    int opened = 0;
    OpenInTurn([&] { ++opened; });
    TestDriver::RunPendingEvents();
    EXPECT_EQ(opened, 0) << "it came while the menu was open";

    ASSERT_TRUE(TestDriver::ChooseMenuItem("Open"));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_TRUE(TestDriver::WaitFor([&] { return opened == 1; }, kDeadlineMs)) << "it did not come once the menu closed";
}

// Two windows wait their turn behind a question; the first that comes is a
// busy window shown modally, whose show returns only when it goes. It asks
// nothing, so the second comes while it is up, not after it.
TEST_F(BusyInput, ATurnThatOpensABusyWindowHoldsBackNoTurnBehindIt) {
    Owner owner;
    TfmWindow main{&owner, "Main", {.left = 0, .top = 0}};
    TfmWindow question{&owner, "Question", {.left = 300, .top = 0}, frQuestion};
    TfmWindow busyWindow{&owner, "Busy", {.left = 0, .top = 250}, frProgress};
    TestDriver::ShowForm(&main);
    TestDriver::ShowForm(&question);
    bool secondCameWhileBusy = false, busyShown = false;
    OpenInTurn([&] {
        busyShown = true;
        busyWindow.ShowModal();
    });
    // The second ends the busy window's show, as the end of its operation
    // would; should it never come, the busy window is ended after a while.
    OpenInTurn([&] {
        secondCameWhileBusy = busyWindow.Visible();
        busyWindow.SetModalResult(mrOk);
    });
    EXPECT_EQ(TurnsWaiting(), 2u);
    TTimer* giveUp = owner.Own<TTimer>(&owner);
    giveUp->Apply({.Enabled = true, .Interval = kDeadlineMs, .OnTimer = [&](TObject*) {
                       giveUp->SetEnabled(false);
                       busyWindow.SetModalResult(mrCancel);
                   }});

    TestDriver::Click(question.btnClose);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return busyShown && !busyWindow.Visible(); }, 2 * kDeadlineMs));
    giveUp->SetEnabled(false);
    EXPECT_TRUE(secondCameWhileBusy) << "the second waited for the busy window to go";
    EXPECT_EQ(busyWindow.ModalResult(), mrOk);
}

} // namespace

namespace {

// A modal show that returns at once (the main window's quit question, asked
// from its close handler): while it is up no other window takes a click,
// it goes as any window goes, and its modality goes with it.
TEST_F(BusyInput, AModalShowThatReturnsBlocksTheOtherWindowsUntilItGoes) {
    Owner owner;
    TfmWindow main{&owner, "Main", {.left = 0, .top = 0}};
    TfmWindow question{&owner, "Question", {.left = 300, .top = 0}, frQuestion};
    TestDriver::ShowForm(&main);

    question.ShowModalAndReturn();
    EXPECT_TRUE(question.Visible());
    EXPECT_TRUE(question.Modal());
    EXPECT_TRUE(TestDriver::WaitFor([&] { return TestDriver::WindowBlocked(&main); }, kDeadlineMs));
    {
        TestDriver::MissesExpected blocked;
        EXPECT_EQ(TestDriver::Click(main.btnAct), TestDriver::Reach::Blocked);
    }
    EXPECT_EQ(main.acted, 0);

    TestDriver::Click(question.btnClose);
    EXPECT_FALSE(question.Visible());
    EXPECT_FALSE(question.Modal());
    TestDriver::Click(main.btnAct);
    EXPECT_EQ(main.acted, 1);

    // Shown again without modality, it blocks nothing.
    TestDriver::ShowForm(&question);
    EXPECT_FALSE(question.Modal());
    TestDriver::Click(main.btnAct);
    EXPECT_EQ(main.acted, 2);
    question.Hide();
}

// A question whose second button is the default one (the quit's "Quit
// anyway?", where waiting loses nothing): Return answers it, not Yes.
TEST_F(BusyInput, ReturnPressesTheSecondButtonWhereItIsTheDefault) {
    struct Case {
        int flags;
        int answer;
    };
    for (const Case c : {Case{MB_YESNO, IDYES}, Case{MB_YESNO | MB_DEFBUTTON2, IDNO},
                         Case{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}}) {
        DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
        TestDriver::Reach key = TestDriver::Reach::Hidden;
        Application->Post([&] {
            if (TestDriver::WaitFor([] { return !TestDriver::MessageBoxText().empty(); }, kDeadlineMs))
                key = TestDriver::MessageBoxKey(VK_RETURN);
        });
        EXPECT_EQ(MessageBox("Quit anyway?", "Information", c.flags | MB_ICONWARNING), c.answer) << c.flags;
        EXPECT_EQ(key, TestDriver::Reach::Target);
    }
}

// A press held on a slider's groove steps it a page, and again and again
// while held. A window the program brings up modally meanwhile (a message,
// a busy window) takes the release: Qt drops it at the slider's window. The
// slider steps no further by itself, to the end of its range, each step a
// change the user never made. Another slider held meanwhile, in the same
// loop, shows the steps that would have come.
TEST_F(BusyInput, ASliderHeldAsAModalWindowComesStepsNoFurther) {
    Owner owner;
    TfmWindow main{&owner, "Main", {.left = 0, .top = 0, .width = 240, .height = 300}};
    TfmWindow message{&owner, "Message", {.left = 300, .top = 0}};
    const TAdvTrackBar::Props props{.Min = 0, .Max = 200, .Position = 200, .PageSize = 2, .Orientation = trVertical};
    auto* held = main.Add<TAdvTrackBar>("isHeld", {20, 110, 30, 180}, props);
    auto* other = main.Add<TAdvTrackBar>("isOther", {80, 110, 30, 180}, props);
    std::optional<int> atTheMessage;
    // The program's message, up as soon as the press has moved the slider,
    // down once the hand has let go.
    TTimer* bringUp = owner.Own<TTimer>(&owner);
    TTimer* takeDown = owner.Own<TTimer>(&owner);
    bringUp->Apply({.Enabled = false, .Interval = 5, .OnTimer = [&](TObject*) {
                        if (held->Position() == 200) return;
                        bringUp->SetEnabled(false);
                        atTheMessage = held->Position();
                        takeDown->SetEnabled(true);
                        message.ShowModal();
                    }});
    takeDown->Apply({.Enabled = false, .Interval = 5, .OnTimer = [&](TObject*) {
                         if (TestDriver::HandHolds()) return;
                         takeDown->SetEnabled(false);
                         message.SetModalResult(mrOk);
                     }});
    TestDriver::ShowForm(&main);
    bringUp->SetEnabled(true);
    TestDriver::HandClick(held, 15, 170);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !message.Visible() && !takeDown->Enabled(); }, kDeadlineMs));
    ASSERT_TRUE(atTheMessage.has_value()) << "the press moved nothing";

    ASSERT_EQ(TestDriver::MouseDown(other, 15, 170), TestDriver::Reach::Target);
    EXPECT_TRUE(TestDriver::WaitFor([&] { return other->Position() <= 200 - 5 * 2; }, kDeadlineMs))
        << "a slider held stepped only to " << other->Position();
    TestDriver::MouseUp(other, 15, 170);
    EXPECT_EQ(held->Position(), *atTheMessage) << "the slider stepped on by itself";
}

// A busy window is kept on top of the program's other windows. A message
// the program shows while it is up comes over it, OK and all: under it, the
// one button that goes on would be out of the user's reach.
TEST_F(BusyInput, AMessageComesOverTheBusyWindowKeptOnTop) {
    Owner owner;
    const TestScreen::Box screen = TestScreen::ScreenArea();
    TfmWindow main{&owner, "Main", {.left = 0, .top = 0}};
    // The busy window covers the middle of the screen, where a box comes.
    TfmWindow busyWindow{&owner, "Busy", {.left = 0, .top = 0, .width = screen.width, .height = screen.height}, frProgress};
    busyWindow.SetFormStyle(fsStayOnTop);
    TestDriver::ShowForm(&main);
    TestDriver::ShowForm(&busyWindow);
    DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
    TestDriver::Reach ok = TestDriver::Reach::Hidden;
    Application->Post([&] {
        if (TestDriver::WaitFor([] { return !TestDriver::MessageBoxText().empty(); }, kDeadlineMs))
            ok = TestDriver::ClickMessageBoxButton("OK");
        // Answered by a key should the click miss: the test goes on to say so.
        if (ok != TestDriver::Reach::Target) TestDriver::MessageBoxKey(VK_RETURN);
    });
    EXPECT_EQ(MessageBox("Password Error!!", "Information", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(ok, TestDriver::Reach::Target) << "the busy window covered the message's OK";
    busyWindow.Hide();
}

} // namespace

// Windows the program opens by itself (a busy window, a dialog a step of an
// operation needs, a message) wait their turn behind the question the user
// is answering; and the calls for a form that may be up already, for a hold
// over a form on screen, and for a message box that may stop mattering.

#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "tests/ui/ProbeWindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestDriver::Reach;
using uitest::Owner;
using uitest::RefusalCatcher;
using uitest::TfmWindow;

// Far more than anything here takes, on a loaded machine too.
constexpr int kDeadlineMs = 10000;

// The editor's window on screen, and the windows that come over or beside
// it, each at its own place so that a click aimed at one lands on it.
struct Desk {
    Owner owner;
    TfmWindow main{&owner, "Main", {.left = 0, .top = 0}};
    TfmWindow dialog{&owner, "Dialog", {.left = 300, .top = 0}};
    TfmWindow question{&owner, "Question", {.left = 300, .top = 200}, frQuestion};
    TfmWindow busy{&owner, "Busy", {.left = 0, .top = 200}, frProgress};
    TfmWindow other{&owner, "Other", {.left = 0, .top = 400}};
    Desk() { TestDriver::ShowForm(&main); }
    ~Desk() { *FHere = false; }
    // What a turn opened for this desk asks before it opens: a turn still
    // waiting when the desk goes (its test failed before it came) opens
    // nothing.
    std::function<bool()> While(std::function<bool()> wanted = {}) const {
        return [here = FHere, wanted = std::move(wanted)] { return *here && (!wanted || wanted()); };
    }

private:
    std::shared_ptr<bool> FHere = std::make_shared<bool>(true);
};

// The dialog seam and the turns are the program's own: each test starts
// and ends with no answer queued and nothing waiting.
class Turns : public ::testing::Test {
protected:
    void SetUp() override { resetSeam(); }
    void TearDown() override {
        EXPECT_EQ(TurnsWaiting(), 0u);
        resetSeam();
    }
    static void resetSeam() {
        DialogSeam::Reset();
        DialogSeam::SetHeadless(true);
    }
};
using ShowModalOrRaise = Turns;
using Hold = Turns;
using MessageBoxUntilTest = Turns;

TEST_F(Turns, WithNothingUpAWindowOpensWithinTheCallAndAnUnwantedOneNever) {
    Desk d;  // the main window is on screen, but asks nothing
    ASSERT_FALSE(QuestionUp());
    int opened = 0;
    OpenInTurn([&] { ++opened; });
    EXPECT_EQ(opened, 1);
    bool asked = false;
    OpenInTurn([&] { ++opened; }, [&] {
        asked = true;
        return false;
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(opened, 1);
}

// Each kind of question holds back what the program opens meanwhile, and
// it comes once the user has answered. A held form holds it back too,
// even a busy window, which asks nothing.
TEST_F(Turns, AWindowOpenedMeanwhileWaitsUntilTheQuestionIsAnswered) {
    struct Case {
        const char* what;
        bool questionUp;
        // Puts the question up, runs `meanwhile` while it is up, then
        // answers it as the user (or, for a hold, the program) does.
        std::function<void(Desk&, const std::function<void()>& meanwhile)> ask;
    };
    const Case cases[] = {
        {"a dialog shown modally", true,
         [](Desk& d, const std::function<void()>& meanwhile) {
             Application->Post([&] {
                 meanwhile();
                 TestDriver::Click(d.dialog.btnOK);
             });
             EXPECT_EQ(d.dialog.ShowModal(), mrOk);
         }},
        {"a question shown without modality", true,
         [](Desk& d, const std::function<void()>& meanwhile) {
             TestDriver::ShowForm(&d.question);
             ASSERT_FALSE(d.question.Modal());
             meanwhile();
             TestDriver::Click(d.question.btnClose);
         }},
        {"a message box", true,
         [](Desk&, const std::function<void()>& meanwhile) {
             DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
             Application->Post([&] {
                 ASSERT_TRUE(TestDriver::WaitFor([] { return TestDriver::MessageBoxText() == "Replace the preset?"; },
                                                 kDeadlineMs));
                 meanwhile();
                 TestDriver::ClickMessageBoxButton("Yes");
             });
             EXPECT_EQ(MessageBox("Replace the preset?", "Store", MB_YESNO | MB_ICONQUESTION), IDYES);
         }},
        {"a held dialog", true,
         [](Desk& d, const std::function<void()>& meanwhile) {
             bool done = false;
             Application->Post([&] {
                 meanwhile();
                 done = true;
             });
             EXPECT_EQ(d.dialog.ShowModalUntil([&] { return done; }, 5), mrOk);
         }},
        {"a held busy window", false,
         [](Desk& d, const std::function<void()>& meanwhile) {
             bool done = false;
             Application->Post([&] {
                 meanwhile();
                 done = true;
             });
             EXPECT_EQ(d.busy.ShowModalUntil([&] { return done; }, 5), mrOk);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        int opened = 0;
        bool openedOverSomething = false;
        bool ranMeanwhile = false, questionUpMeanwhile = false;
        std::size_t waitingMeanwhile = 0;
        int openedMeanwhile = -1;
        c.ask(d, [&] {
            OpenInTurn([&] {
                openedOverSomething = QuestionUp() || TForm::Held() != nullptr;
                d.other.Show();
                ++opened;
            }, d.While());
            ranMeanwhile = true;
            questionUpMeanwhile = QuestionUp();
            waitingMeanwhile = TurnsWaiting();
            openedMeanwhile = opened;
        });
        ASSERT_TRUE(ranMeanwhile);
        EXPECT_EQ(questionUpMeanwhile, c.questionUp);
        EXPECT_EQ(waitingMeanwhile, 1u);
        EXPECT_EQ(openedMeanwhile, 0);
        EXPECT_TRUE(TestDriver::WaitFor([&] { return opened > 0; }, kDeadlineMs));
        EXPECT_EQ(opened, 1);
        EXPECT_FALSE(openedOverSomething);
        EXPECT_TRUE(d.other.Visible());
        EXPECT_FALSE(QuestionUp());
        EXPECT_EQ(TurnsWaiting(), 0u);
    }
}

// Several windows waiting come first asked first, each only once nothing
// asks any more: one that opens a question itself holds back those after
// it. Whether each is still wanted is asked when its turn comes, not when
// it was asked for.
TEST_F(Turns, WaitingWindowsComeInOrderEachBehindTheQuestionBeforeIt) {
    Desk d;
    std::vector<std::string> opened;
    bool reconnectWanted = true;
    int reconnectAsked = 0;
    bool reconnectAskedWhileAsking = false;
    Application->Post([&] {
        OpenInTurn([&] {
            opened.push_back("unlock");
            d.question.Show();
        }, d.While());
        OpenInTurn([&] { opened.push_back("reconnect"); }, d.While([&] {
            ++reconnectAsked;
            reconnectAskedWhileAsking = reconnectAskedWhileAsking || QuestionUp();
            return reconnectWanted;
        }));
        OpenInTurn([&] { opened.push_back("message"); }, d.While());
        EXPECT_EQ(TurnsWaiting(), 3u);
        TestDriver::Click(d.dialog.btnOK);
    });
    EXPECT_EQ(d.dialog.ShowModal(), mrOk);

    ASSERT_TRUE(TestDriver::WaitFor([&] { return !opened.empty(); }, kDeadlineMs));
    // Whatever ran meanwhile, the question the first one opened holds the
    // others back.
    TestDriver::RunPendingEvents();
    EXPECT_EQ(opened, std::vector<std::string>{"unlock"});
    EXPECT_TRUE(d.question.Visible());
    EXPECT_EQ(TurnsWaiting(), 2u);

    reconnectWanted = false;  // the link came back while the user was asked
    TestDriver::Click(d.question.btnClose);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return opened.size() == 2; }, kDeadlineMs));
    EXPECT_EQ(opened, (std::vector<std::string>{"unlock", "message"}));
    EXPECT_EQ(reconnectAsked, 1);
    EXPECT_FALSE(reconnectAskedWhileAsking);
    EXPECT_EQ(TurnsWaiting(), 0u);
}

// A busy window asks nothing: what the program opens meanwhile comes at
// once, beside it or, when it is shown modally, over it.
TEST_F(Turns, ABusyWindowHoldsNothingBack) {
    struct Case {
        const char* what;
        bool modal;
    };
    const Case cases[] = {{"shown", false}, {"shown modally", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        int opened = 0, openedWithinTheCall = -1;
        bool questionUp = true, blocksMain = false;
        auto meanwhile = [&] {
            questionUp = QuestionUp();
            blocksMain = TestDriver::WindowBlocked(&d.main);
            OpenInTurn([&] { ++opened; }, d.While());
            openedWithinTheCall = opened;
        };
        if (c.modal) {
            Application->Post([&] {
                meanwhile();
                d.busy.SetModalResult(mrOk);  // the work is done
            });
            EXPECT_EQ(d.busy.ShowModal(), mrOk);
        } else {
            TestDriver::ShowForm(&d.busy);
            meanwhile();
            d.busy.Hide();
        }
        EXPECT_FALSE(questionUp);
        EXPECT_EQ(blocksMain, c.modal);
        EXPECT_EQ(openedWithinTheCall, 1);
        EXPECT_EQ(opened, 1);
    }
}

TEST_F(ShowModalOrRaise, ShowsAFormNotUpModally) {
    Desk d;
    bool modal = false, blocksMain = false;
    Application->Post([&] {
        modal = d.dialog.Modal();
        blocksMain = TestDriver::WindowBlocked(&d.main);
        TestDriver::Click(d.dialog.btnOK);
    });
    EXPECT_EQ(d.dialog.ShowModalOrRaise(), mrOk);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(blocksMain);
    EXPECT_FALSE(d.dialog.Visible());
    EXPECT_EQ(d.dialog.shows, 1);
}

// A form on screen without modality and then shown modally is modal at
// once where it stands: the window under it is blocked until it ends.
TEST_F(ShowModalOrRaise, AFormShownBesideThenModallyBlocksWhereItStands) {
    Desk d;
    TestDriver::ShowForm(&d.dialog);
    const int left = d.dialog.Left(), top = d.dialog.Top();
    bool blocksMain = false;
    int leftModal = -1, topModal = -1;
    Application->Post([&] {
        blocksMain = TestDriver::WindowBlocked(&d.main);
        leftModal = d.dialog.Left();
        topModal = d.dialog.Top();
        TestDriver::Click(d.dialog.btnOK);
    });
    EXPECT_EQ(d.dialog.ShowModal(), mrOk);
    EXPECT_TRUE(blocksMain);
    EXPECT_EQ(leftModal, left);
    EXPECT_EQ(topModal, top);
    EXPECT_FALSE(TestDriver::WindowBlocked(&d.main));
}

// A form up already, modal or not, is left as it was: the call returns
// mrNone without a modal loop of its own (one would run what is posted
// meanwhile), shows nothing anew and refuses nothing (a refusal fails the
// test). A modal show beneath goes on and ends by its own button.
TEST_F(ShowModalOrRaise, AFormUpAlreadyIsLeftAsItWas) {
    struct Case {
        const char* what;
        bool modal;
    };
    const Case cases[] = {{"shown without modality", false}, {"shown modally", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        int result = -2;
        bool loopRanWithinTheCall = false;
        bool modalAfter = false, visibleAfter = false, blocksMainAfter = false;
        auto raiseAgain = [&] {
            bool inCall = true;
            Application->Post([&] {
                if (!inCall) return;
                loopRanWithinTheCall = true;
                d.dialog.SetModalResult(mrCancel);
            });
            result = d.dialog.ShowModalOrRaise();
            inCall = false;
            TestDriver::RunPendingEvents();
            modalAfter = d.dialog.Modal();
            visibleAfter = d.dialog.Visible();
            blocksMainAfter = TestDriver::WindowBlocked(&d.main);
        };
        if (c.modal) {
            Application->Post([&] {
                raiseAgain();
                TestDriver::Click(d.dialog.btnOK);
            });
            EXPECT_EQ(d.dialog.ShowModal(), mrOk);
        } else {
            TestDriver::ShowForm(&d.dialog);
            raiseAgain();
            EXPECT_EQ(TestDriver::Click(d.dialog.btnAct), Reach::Target);
            EXPECT_EQ(TestDriver::Click(d.main.btnAct), Reach::Target);
        }
        EXPECT_EQ(result, mrNone);
        EXPECT_FALSE(loopRanWithinTheCall);
        EXPECT_TRUE(visibleAfter);
        EXPECT_EQ(modalAfter, c.modal);
        EXPECT_EQ(blocksMainAfter, c.modal);
        EXPECT_EQ(d.dialog.shows, 1);
    }
}

// A busy window shown beside the main window and then held (the quit waits
// for its operation): modal while held, so the main window takes no click,
// and afterwards on screen where it was, without modality.
TEST_F(Hold, AFormOnScreenIsModalWhileHeldAndLeftOnScreenAfterwards) {
    Desk d;
    TestDriver::ShowForm(&d.busy);
    const int left = d.busy.Left(), top = d.busy.Top();
    bool done = false, blocked = false, modal = false, visible = false;
    Reach reach = Reach::Target;
    Application->Post([&] {
        blocked = TestDriver::WindowBlocked(&d.main);
        modal = d.busy.Modal();
        visible = d.busy.Visible();
        TestDriver::MissesExpected expected;
        reach = TestDriver::Click(d.main.btnAct);
        done = true;
    });
    EXPECT_EQ(d.busy.ShowModalUntil([&] { return done; }, 5), mrOk);
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(visible);
    EXPECT_EQ(reach, Reach::Blocked);
    EXPECT_EQ(d.main.acted, 0);

    EXPECT_TRUE(d.busy.Visible());
    EXPECT_FALSE(d.busy.Modal());
    EXPECT_EQ(d.busy.Left(), left);
    EXPECT_EQ(d.busy.Top(), top);
    EXPECT_FALSE(TestDriver::WindowBlocked(&d.main));
    EXPECT_EQ(TestDriver::Click(d.main.btnAct), Reach::Target);
    EXPECT_EQ(d.main.acted, 1);
    EXPECT_EQ(TestDriver::Click(d.busy.btnAct), Reach::Target);
    EXPECT_EQ(d.busy.acted, 1);
}

// A busy window centred when it came, then moved by the user, is held where
// the user put it and left there: the hold shows it anew, and must not
// centre it again.
TEST_F(Hold, AFormOnScreenKeepsItsPlaceThroughTheHold) {
    Desk d;
    d.busy.SetPosition(poScreenCenter);
    TestDriver::ShowForm(&d.busy);
    d.busy.SetLeft(10);  // moved away from the centre
    d.busy.SetTop(300);
    const int left = d.busy.Left(), top = d.busy.Top();
    bool done = false;
    int leftHeld = -1, topHeld = -1;
    Application->Post([&] {
        leftHeld = d.busy.Left();
        topHeld = d.busy.Top();
        done = true;
    });
    EXPECT_EQ(d.busy.ShowModalUntil([&] { return done; }, 5), mrOk);
    EXPECT_EQ(leftHeld, left);
    EXPECT_EQ(topHeld, top);
    EXPECT_EQ(d.busy.Left(), left);
    EXPECT_EQ(d.busy.Top(), top);
}


// While a form is held, a message that only tells (OK alone) is not
// refused: it is taken at once and comes on screen as the hold ends,
// before ShowModalUntil returns. A box that asks something cannot wait for
// its answer: it is refused and reported.
TEST_F(Hold, AMessageComesWhenTheHoldEndsAndAQuestionIsRefused) {
    struct Case {
        const char* what;
        int flags;
        int answer;
        const char* refused;  // null: not refused, shown when the hold ends
    };
    const Case cases[] = {
        {"an error's message", MB_OK | MB_ICONERROR, IDOK, nullptr},
        {"a Yes/No question", MB_YESNO | MB_ICONQUESTION, IDCANCEL, "message box \"The link is lost.\" while Busy is held"},
        {"an OK/Cancel question", MB_OKCANCEL, IDCANCEL, "message box \"The link is lost.\" while Busy is held"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetSeam();
        Desk d;
        RefusalCatcher catcher;
        DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
        bool holdReturned = false, boxCameAfterTheHold = false, boxCameBeforeReturn = false;
        // The user answers the box when it comes, whichever loop shows it.
        TTimer user(&d.owner);
        user.Apply({.Interval = 10, .OnTimer = [&](TObject*) {
                        if (TestDriver::MessageBoxText() != "The link is lost.") return;
                        boxCameAfterTheHold = TForm::Held() == nullptr;
                        boxCameBeforeReturn = !holdReturned;
                        user.SetEnabled(false);
                        TestDriver::ClickMessageBoxButton("OK");
                    }});
        int answer = -1;
        std::size_t waiting = 0;
        bool done = false;
        Application->Post([&] {
            answer = MessageBox("The link is lost.", "Link", c.flags);
            waiting = TurnsWaiting();
            done = true;
        });
        EXPECT_EQ(d.busy.ShowModalUntil([&] { return done; }, 5), mrOk);
        holdReturned = true;
        EXPECT_EQ(answer, c.answer);
        if (c.refused) {
            EXPECT_EQ(catcher.refused, std::vector<std::string>{c.refused});
            EXPECT_EQ(waiting, 0u);
            TestDriver::RunPendingEvents();
            EXPECT_FALSE(boxCameBeforeReturn);
            EXPECT_TRUE(DialogSeam::History().empty());
        } else {
            EXPECT_TRUE(catcher.refused.empty());
            EXPECT_EQ(waiting, 1u);
            EXPECT_TRUE(boxCameAfterTheHold);
            EXPECT_TRUE(boxCameBeforeReturn);
            EXPECT_EQ(TestDriver::MessageBoxText(), "");
            ASSERT_EQ(DialogSeam::History().size(), 1u);
            EXPECT_EQ(DialogSeam::History()[0].text, "The link is lost.");
        }
    }
}

// A box on screen whose question stops mattering goes by itself; answered
// before that, it gives the button.
TEST_F(MessageBoxUntilTest, GoesByItselfOnceMootElseGivesTheAnswer) {
    struct Case {
        const char* what;
        const char* button;  // null: the user answers nothing, the question goes moot
        int result;
    };
    const Case cases[] = {{"moot", nullptr, IDMOOT}, {"answered Yes", "Yes", IDYES}, {"answered No", "No", IDNO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
        bool moot = false, boxCame = false, questionUp = false;
        Application->Post([&] {
            boxCame = TestDriver::WaitFor([] { return TestDriver::MessageBoxText() == "Quit anyway?"; }, kDeadlineMs);
            questionUp = QuestionUp();
            if (c.button) TestDriver::ClickMessageBoxButton(c.button);
            else moot = true;  // what was running has ended meanwhile
        });
        EXPECT_EQ(MessageBoxUntil("Quit anyway?", "Quit", MB_YESNO | MB_ICONQUESTION, [&] { return moot; }, 5), c.result);
        EXPECT_TRUE(boxCame);
        EXPECT_TRUE(questionUp);
        EXPECT_EQ(TestDriver::MessageBoxText(), "");
        EXPECT_FALSE(QuestionUp());
    }
}

TEST_F(MessageBoxUntilTest, MootFromTheStartShowsNothing) {
    DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
    bool shown = false;
    Application->Post([&] { shown = !TestDriver::MessageBoxText().empty(); });
    EXPECT_EQ(MessageBoxUntil("Quit anyway?", "Quit", MB_YESNO, [] { return true; }, 5), IDMOOT);
    TestDriver::RunPendingEvents();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(DialogSeam::History().empty());
}

} // namespace

// The panel lock: a locked unit asks for its code during the connect
// sequence (the right code lets the read go on, a wrong one is reported and
// may be typed again), and the set-lock dialog sends a new code and closes
// the link. Against the simulated unit over TCP in the test's namespace,
// and with the main window's frames caught where no unit is needed.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/SlowUnit.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kPassSubmit = mcs_code::kPassSubmit;
constexpr uint8_t kSetLock = mcs_code::kSetLock;

bool messageShown(const std::string& text) {
    const auto& shown = DialogSeam::History();
    return std::any_of(shown.begin(), shown.end(), [&](const DialogSeam::Shown& s) { return s.text == text; });
}

using LockFixture = OnlineTest;
using LockVerdict = EditorTest;
using LockCode = EditorTest;
using LockHand = EditorTest;

TEST_F(LockFixture, RightCodeTypedInLowerCaseUnlocksAndTheReadGoesOn) {
    auto& unit = sim.Start({.lockCode = {'A', 'B', '1', '2'}, .locked = true});
    std::string caption, label, shownText;
    WhenModal unlock(fmLockPassWord, [&] {
        caption = fmLockPassWord->Caption();
        label = fmLockPassWord->lblLockPassword->Caption();
        shownText = fmLockPassWord->edName->Text();
        // The field comes up selected: typing replaces the four masked places.
        TestDriver::TypeText(fmLockPassWord->edName, "ab12");
        TestDriver::RenderToPng(fmLockPassWord, outputPath("lock-unlock.png"));
        TestDriver::KeyDown(fmLockPassWord->edName, VK_RETURN);
    });
    sim.PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return unlock.Done(); }, 10000)) << ::testing::PrintToString(sim.Codes());
    ASSERT_TRUE(SimConnection::WaitReadComplete(15000)) << ::testing::PrintToString(sim.Codes());

    EXPECT_EQ(caption, "UnLock Setting");
    EXPECT_EQ(label, "UnLock Password");
    EXPECT_EQ(shownText, "****");
    EXPECT_FALSE(fmLockPassWord->Visible());
    EXPECT_FALSE(unit.Locked());
    EXPECT_TRUE(fmMain->AnyLinkOpen());
    // The code goes out in upper case, then the read picks up at the preset flags.
    const auto codes = sim.Codes();
    const auto submit = std::find(codes.begin(), codes.end(), kPassSubmit);
    ASSERT_NE(submit, codes.end());
    ASSERT_LT(submit + 2, codes.end());
    EXPECT_EQ(*(submit - 1), CM_MCS_READ_LOCK);
    EXPECT_EQ(*(submit + 1), CM_MCS_READ_PRESET_FLAGS);
    EXPECT_EQ(*(submit + 2), CM_MCS_READ_PRESET_NO);
    EXPECT_EQ(sim.Payloads(kPassSubmit), (std::vector<Bytes>{{0, 'A', 'B', '1', '2'}}));
    EXPECT_FALSE(messageShown("Password Error!!"));
}

// The quit dialog is up (File > Exit) when the unlock dialog comes due:
// the unlock dialog waits for the question. Cancel, and it comes then; the
// right code lets the read go on.
TEST_F(LockFixture, DueWhileTheQuitDialogIsUpItComesOnceTheQuitIsCancelled) {
    auto& unit = sim.Start({.locked = true});
    answerLate(unit, std::chrono::milliseconds(300));
    bool overTheQuitDialog = false;
    WhenTrue cancel(
        [] { return fmExit->Visible() && fmMain->OperationStep() == TfmMain::ssUnlock && !fmMain->tmUnlock->Enabled(); },
        [&] {
            overTheQuitDialog = fmLockPassWord->Visible();
            TestDriver::Click(fmExit->btnCancel);
        });
    WhenModal unlock(fmLockPassWord, [&] {
        overTheQuitDialog = overTheQuitDialog || fmExit->Visible();
        unit.ClearFailures();  // the rest of the read at the unit's own pace
        TestDriver::TypeText(fmLockPassWord->edName, "0958");
        TestDriver::KeyDown(fmLockPassWord->edName, VK_RETURN);
    });
    WhenTrue exit([] { return fmMain->OperationStep() == TfmMain::ssUnlock && !fmNetwork->Visible(); },
                  [] { ChooseMainMenu(fmMain->Exit); });
    sim.PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return unlock.Done(); }, 20000)) << ::testing::PrintToString(sim.Codes());
    ASSERT_TRUE(SimConnection::WaitReadComplete(30000)) << ::testing::PrintToString(sim.Codes());
    EXPECT_TRUE(exit.Done());
    EXPECT_TRUE(cancel.Done());
    EXPECT_FALSE(overTheQuitDialog) << "the unlock dialog came over the quit dialog";
    EXPECT_FALSE(unit.Locked());
    EXPECT_EQ(sim.Payloads(kPassSubmit), (std::vector<Bytes>{{0, '0', '9', '5', '8'}}));
}

TEST_F(LockFixture, WrongCodeIsReportedAndTheDialogWaitsForAnother) {
    auto& unit = sim.Start({.locked = true});
    bool errorShown = false, stillOpen = false;
    std::string afterError;
    WhenModal unlock(fmLockPassWord, [&] {
        TestDriver::TypeText(fmLockPassWord->edName, "1111");
        TestDriver::Click(fmLockPassWord->btnOK);
        errorShown = TestDriver::WaitFor([] { return messageShown("Password Error!!"); }, 10000);
        stillOpen = fmLockPassWord->Modal();
        afterError = fmLockPassWord->edName->Text();
        TestDriver::RenderToPng(fmLockPassWord, outputPath("lock-unlock-wrong.png"));
        TestDriver::Click(fmLockPassWord->bnCancel);
    });
    sim.PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return unlock.Done() && !fmLockPassWord->Visible(); }, 15000));

    EXPECT_TRUE(errorShown);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(afterError, "****");
    EXPECT_TRUE(unit.Locked());
    EXPECT_EQ(sim.Payloads(kPassSubmit), (std::vector<Bytes>{{0, '1', '1', '1', '1'}}));
    // Cancel gives up the unit: the link is closed and nothing was read.
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 10000));
    EXPECT_FALSE(fmMain->FLinkUp);
    const auto codes = sim.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CM_MCS_READ_PRESET_FLAGS), 0);
}

// OK pressed a second time by a hand still holding it as the code is
// accepted and the dialog goes: the code goes out once and the read runs
// once. Before, the second OK sent the code again and its answer set the
// read going a second time (interleaved with the first against a late unit,
// or as a stray preset-flags request after it).
TEST_F(LockHand, OkPressedAgainAsTheCodeIsAcceptedSendsItOnceAndReadsOnce) {
    struct Case {
        const char* what;
        std::chrono::milliseconds late;
        int holdMs;
    };
    for (const Case& c : {Case{"a prompt answer", std::chrono::milliseconds{0}, 400},
                          Case{"an answer 400 ms late", std::chrono::milliseconds{400}, 700}}) {
        SCOPED_TRACE(c.what);
        SimConnection sim;
        auto& unit = sim.Start({.locked = true});
        // Only the code's answer is late: the read after it goes at speed.
        tiro::sim::FailureRule late = tiro::sim::FailureRule::On(tiro::sim::Failure::Delay, kPassSubmit);
        late.delay = c.late;
        unit.AddFailure(late);
        TestDriver::Reach second = TestDriver::Reach::Target;
        WhenModal unlock(fmLockPassWord, [&] {
            TestDriver::TypeText(fmLockPassWord->edName, "0958");
            TestDriver::KeyDown(fmLockPassWord->edName, VK_RETURN);
            ASSERT_TRUE(TestDriver::WaitFor([&] { return !sim.Payloads(kPassSubmit).empty(); }, 10000));
            // The hand comes down on OK again and holds it while the answer
            // comes and the dialog closes.
            second = TestDriver::HandClick(fmLockPassWord->btnOK, fmLockPassWord->btnOK->Width() / 2,
                                           fmLockPassWord->btnOK->Height() / 2, c.holdMs);
        });
        sim.PressLinkButton();
        ASSERT_TRUE(TestDriver::WaitFor([&] { return unlock.Done(); }, 15000));
        ASSERT_TRUE(SimConnection::WaitReadComplete(30000)) << ::testing::PrintToString(sim.Codes());
        // Time for a second code's answer to set anything going: the level
        // polling has come round a few times after the read.
        const auto levelPolls = [&] { return sim.Payloads(CM_MCS_READ_IN_LEVEL).size(); };
        const size_t polled = levelPolls();
        ASSERT_TRUE(TestDriver::WaitFor([&] { return levelPolls() >= polled + 3; }, 20000));

        EXPECT_FALSE(unit.Locked());
        EXPECT_EQ(sim.Payloads(kPassSubmit).size(), 1u) << "the code went out again (the second OK " << int(second) << ")";
        const auto codes = sim.Codes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), CM_MCS_READ_PRESET_FLAGS), 1) << ::testing::PrintToString(codes);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), CM_MCS_READ_PRESET_NO), 1) << ::testing::PrintToString(codes);
        EXPECT_FALSE(fmMain->OperationRuns());
        backOffline();
    }
}

// OK pressed right after Cancel, while the dialog is still going: the
// code is not sent, and no check is left running to time out later and
// close the link of the user's next connection.
// Off-line there is no unit to lock: OK says so and sends nothing, and the
// dialog stays for the user to cancel, where it used to close as after a
// code sent.
TEST_F(LockHand, OkOffLineSaysToConnectFirst) {
    ASSERT_FALSE(fmMain->AnyLinkOpen());
    InformationReader told;
    bool upAfterOk = false;
    WhenModal setup(fmLockSetup, [&] {
        TestDriver::Click(fmLockSetup->btnOK);
        TestDriver::WaitFor([&] { return !told.read.empty(); }, 10000);
        upAfterOk = fmLockSetup->Visible();
        TestDriver::Click(fmLockSetup->btnExit);
    });
    ASSERT_TRUE(ChooseMainMenu({"Lock"}));
    ASSERT_TRUE(setup.Done());
    EXPECT_EQ(told.read, (std::vector<std::string>{fmMain->GetLangText("SID_INFO_CON_FIRST")}));
    EXPECT_TRUE(upAfterOk) << "the dialog closed as after a code sent";
    EXPECT_FALSE(fmLockSetup->Visible());
}

TEST_F(LockHand, OkRightAfterCancelSendsNothingAndLeavesNoCheckRunning) {
    SimConnection sim;
    auto& unit = sim.Start({.locked = true});
    TestDriver::Reach ok = TestDriver::Reach::Hidden;
    WhenModal unlock(fmLockPassWord, [&] {
        TestDriver::TypeText(fmLockPassWord->edName, "0958");
        TestDriver::Click(fmLockPassWord->bnCancel);
        ok = TestDriver::Click(fmLockPassWord->btnOK);
    });
    sim.PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return unlock.Done() && !fmLockPassWord->Visible(); }, 15000));
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 10000));
    EXPECT_TRUE(unit.Locked());
    EXPECT_TRUE(sim.Payloads(kPassSubmit).empty()) << "the code went out (OK " << int(ok) << ")";
    // A check left running would give up after its 31 checks (3.1 s) and say so.
    EXPECT_FALSE(TestDriver::WaitFor([] { return messageShown("Check Time Out!"); }, 8000))
        << "a check ran on for a dialog that had gone";
}

// With no verdict from the unit the dialog gives up after its 31st check,
// says so and closes as Cancel does. Closing it any other way without an
// accepted code also ends the link.
TEST_F(LockFixture, NoVerdictTimesOutAndClosesTheDialog) {
    LinkRecorder link;
    link.Attach();
    WhenModal unlock(fmLockPassWord, [&] { TestDriver::Click(fmLockPassWord->btnOK); });
    fmLockPassWord->ShowModal();
    ASSERT_TRUE(unlock.Done());
    EXPECT_TRUE(messageShown("Check Time Out!"));
    EXPECT_EQ(fmLockPassWord->FCheckCount, 31);
    EXPECT_FALSE(fmLockPassWord->tmCheck->Enabled());
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0][5], kPassSubmit);
}

TEST_F(LockFixture, ClosingTheUnlockDialogWithoutACodeEndsTheLink) {
    auto& unit = sim.Start({.locked = true});
    WhenModal unlock(fmLockPassWord, [&] { TestDriver::CloseBox(fmLockPassWord); });
    sim.PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return unlock.Done() && !fmLockPassWord->Visible(); }, 10000));
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 10000));
    EXPECT_FALSE(fmMain->FLinkUp);
    EXPECT_TRUE(unit.Locked());
}

// A link left quiet past its answer time-out asks the unit again, and a
// locked unit reports its lock once more while the dialog waits for the
// code. One dialog stays open: a second one over it would be left behind,
// modal and unanswered, when the user answers the first.
TEST_F(LockFixture, LockReportedAgainWhileTheDialogIsOpenOpensNoSecondOne) {
    fmMain->FTiming.unlockDialogMs = 200;  // the dialog is up before the link asks again
    auto& unit = sim.Start({.locked = true});
    auto lockReports = [&] {
        const auto codes = sim.Codes();
        return std::count(codes.begin(), codes.end(), CM_MCS_READ_LOCK);
    };
    enum { Waiting, Open, AskedAgain, Answered, Done } step = Waiting;
    std::chrono::steady_clock::time_point since;
    bool leftModal = false;
    TComponent owner(nullptr);
    TTimer* user = owner.Own<TTimer>(&owner);
    user->Apply({.Enabled = true, .Interval = 20, .OnTimer = [&](TObject*) {
                     const auto now = std::chrono::steady_clock::now();
                     if (step == Waiting && fmLockPassWord->Modal() && fmLockPassWord->Visible()) {
                         step = Open;
                     } else if (step == Open && lockReports() >= 2) {
                         since = now;
                         step = AskedAgain;
                     } else if (step == AskedAgain && now - since > std::chrono::milliseconds(800)) {
                         // Well past the dialog's delay after the second report.
                         TestDriver::Click(fmLockPassWord->bnCancel);
                         since = now;
                         step = Answered;
                     } else if (step == Answered && now - since > std::chrono::milliseconds(300)) {
                         leftModal = fmLockPassWord->Modal();
                         // A dialog left behind is ended, so that the test fails instead of hanging.
                         if (leftModal) fmLockPassWord->SetModalResult(mrCancel);
                         step = Done;
                     }
                 }});
    sim.PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return step == Done; }, 15000))
        << "step " << step << ", requests " << ::testing::PrintToString(sim.Codes());
    user->SetEnabled(false);

    EXPECT_GE(lockReports(), 2);
    EXPECT_FALSE(leftModal) << "a second unlock dialog was left open";
    EXPECT_FALSE(fmLockPassWord->Visible());
    EXPECT_FALSE(TestDriver::ModalFormShowing());
    EXPECT_FALSE(fmMain->tmUnlock->Enabled());
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 10000));
    EXPECT_TRUE(unit.Locked());
}

// Only a verdict on a code (kind 0) reaches the dialog.
TEST_F(LockVerdict, OnlyKindZeroAnswersSetTheResult) {
    struct Case {
        Bytes payload;
        uint8_t expected;
    };
    const Case cases[] = {{{0, 1}, 1}, {{0, 0}, 0}, {{1, 1}, 255}, {{2, 0}, 255}, {{0}, 255}};
    for (const Case& c : cases) {
        fmLockPassWord->FUnlockResult = 255;
        LCmd answer(fmMain->GetUnitId(), kPassSubmit);
        answer.AddBytes(c.payload);
        fmMain->OnDeviceAnswer(answer.GetPacket());
        EXPECT_EQ(fmLockPassWord->FUnlockResult, c.expected) << ::testing::PrintToString(c.payload);
    }
}

TEST_F(LockFixture, LockSettingSendsTheNewCodeThenClosesTheLink) {
    auto& unit = sim.Connect();
    unit.ClearRequests();
    std::string caption, label, offered;
    WhenModal setup(fmLockSetup, [&] {
        caption = fmLockSetup->Caption();
        label = fmLockSetup->lblLockPassword->Caption();
        offered = fmLockSetup->edName->Text();
        TestDriver::TypeText(fmLockSetup->edName, "zq7");
        TestDriver::RenderToPng(fmLockSetup, outputPath("lock-setup.png"));
        TestDriver::KeyDown(fmLockSetup->edName, VK_RETURN);
    });
    EXPECT_TRUE(apptest::ChooseMainMenu({"Lock"}));
    ASSERT_TRUE(setup.Done());
    EXPECT_EQ(caption, "Lock Setting");
    EXPECT_EQ(label, "Lock Password");
    EXPECT_EQ(offered, "0958");
    EXPECT_FALSE(fmLockSetup->Visible());
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 10000));
    EXPECT_FALSE(fmMain->FLinkUp);
    EXPECT_EQ(sim.Payloads(kSetLock), (std::vector<Bytes>{{'Z', 'Q', '7', 0}}));
    EXPECT_TRUE(unit.Locked());
    EXPECT_EQ(unit.LockCode(), (std::array<uint8_t, 4>{'Z', 'Q', '7', 0}));
}

// What a typed code becomes on the wire, in both dialogs.
TEST_F(LockCode, TypedCodesGoOutAsFourUpperCaseBytes) {
    struct Case {
        std::string typed;
        Bytes code;
    };
    const Case cases[] = {{"0958", {'0', '9', '5', '8'}}, {"abcd", {'A', 'B', 'C', 'D'}},
                          {"x", {'X', 0, 0, 0}},           {"", {0, 0, 0, 0}}};
    LinkRecorder link;
    link.Attach();
    for (const Case& c : cases) {
        link.frames.clear();
        WhenModal setup(fmLockSetup, [&] {
            fmLockSetup->edName->SetText(c.typed);
            TestDriver::Click(fmLockSetup->btnOK);
        });
        fmLockSetup->ShowModal();
        ASSERT_EQ(link.frames.size(), 1u) << c.typed;
        const LCmd sent(link.frames[0], true);
        EXPECT_EQ(sent.GetCode(), kSetLock);
        EXPECT_EQ(sent.GetPayload(), c.code) << c.typed;
        // The field shows what goes out.
        EXPECT_EQ(fmLockSetup->edName->Text(), std::string(c.code.begin(), std::find(c.code.begin(), c.code.end(), 0)));

        link.frames.clear();
        WhenModal unlock(fmLockPassWord, [&] {
            fmLockPassWord->edName->SetText(c.typed);
            TestDriver::Click(fmLockPassWord->btnOK);
            fmLockPassWord->SetResult(1);
        });
        fmLockPassWord->ShowModal();
        // No read waits on this dialog: the accepted code sets none going
        // (the read that goes on after it is the first test's).
        ASSERT_EQ(link.frames.size(), 1u) << c.typed;
        const LCmd submit(link.frames[0], true);
        Bytes expected{0};
        expected.insert(expected.end(), c.code.begin(), c.code.end());
        EXPECT_EQ(submit.GetPayload(), expected) << c.typed;
    }
}

} // namespace

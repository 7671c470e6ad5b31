// The link selection dialog: choices in the two grids, "Set" with its copies,
// masks and the read-back, "Exit", against the simulated unit and off-line,
// and once the link it was opened on has gone.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimFailures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<uint8_t>;

class LinkSelFixture : public WindowFixture {
protected:
    // Opens the dialog from the menu and acts on it while it is shown.
    static void WithDialog(const std::function<void()>& act) {
        WhenModal open(fmLinkSel, act);
        EXPECT_TRUE(ChooseMainMenu({"Link"}));
        EXPECT_TRUE(open.Done());
        EXPECT_FALSE(fmLinkSel->Visible());
    }
    static TVrPowerButton* In(int row, int column) { return fmLinkSel->GridOf(TfmLinkSel::kInputs).buttons[row][column]; }
    static TVrPowerButton* Out(int row, int column) {
        return fmLinkSel->GridOf(TfmLinkSel::kOutputs).buttons[row][column];
    }
    // Distinct settings per input, so that a copy shows.
    static void MarkInputs(LUnitControl& m) {
        for (int ch = 0; ch < 8; ++ch) m.SetGain(static_cast<ChannelIndex>(ch), static_cast<GainCode>(100 + ch));
    }
};

TEST_F(LinkSelFixture, SetCopiesTheLeaderStoresTheMasksAndReadsTheUnitBack) {
    sim.Connect();
    fmMain->FUnitControl->SetGain(1, 123);  // In2's own level, at the unit too
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !sim.Payloads(mcs_code::kGain).empty(); }, 10000));
    const int levelBefore = fmInGain->LoadCount();
    const size_t mark = sim.Requests().size();
    WithDialog([] {
        TestDriver::Click(In(2, 1));
        EXPECT_TRUE(In(2, 1)->Active());
        EXPECT_FALSE(In(2, 2)->Active());
        TestDriver::Click(fmLinkSel->bnSet);
        EXPECT_FALSE(fmMain->tmInLevelDet->Enabled());  // polling waits for the read
    });
    // Copy, the two masks, then the poll that starts the read.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return fmInGain->LoadCount() > levelBefore && !fmMain->Reading(); }, 10000));
    const auto requests = sim.Requests();
    ASSERT_GE(requests.size(), mark + 4);
    const std::vector<std::pair<uint8_t, Bytes>> expected{{CM_MCS_COPY_CHANNEL, {1, 2}},
                                                          {mcs_code::kLink, {1, 6, 0, 0, 0}},
                                                          {mcs_code::kLink, {2, 0, 0, 0, 0}},
                                                          {CM_MCS_POLL, {}}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[mark + i].code, expected[i].first) << i;
        EXPECT_EQ(requests[mark + i].payload, expected[i].second) << i;
    }
    EXPECT_EQ(requests[mark + 1].frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x06, 0x3B, 0x01, 0x06, 0x00, 0x00, 0x00, 0x10, 0x03, 0x3A}));
    EXPECT_EQ(Model().GetLinkMask(1), 0x06);
    EXPECT_EQ(Model().GetLinkMask(2), 0);
    EXPECT_EQ(Model().GetGain(2), 123);  // the unit copied In2 onto In3
    EXPECT_TRUE(WaitImagesAgree(*sim.unit));
    EXPECT_TRUE(In(2, 1)->Active());
}

TEST_F(LinkSelFixture, OffLineOnlyTheJoiningChannelTakesTheLeadersSettings) {
    RefreshWith([](LUnitControl& m) {
        MarkInputs(m);
        m.SetLinkMask(1, 0x06);  // In2 leads In2 and In3
        m.SetLinkMask(2, 0);
    });
    LinkRecorder link;
    link.Attach();
    const int loads = fmInGain->LoadCount();
    WithDialog([] {
        EXPECT_TRUE(In(2, 1)->Active());
        TestDriver::Click(In(2, 0));  // In3 moves to In1's group
        TestDriver::Click(fmLinkSel->bnSet);
    });
    // Off-line the model copies; the unit is not asked.
    for (const auto& f : link.frames) EXPECT_NE(f[5], CM_MCS_COPY_CHANNEL);
    EXPECT_EQ(Model().GetGain(2), 100);  // In1's
    EXPECT_EQ(Model().GetGain(1), 101);  // In2 keeps its own
    EXPECT_EQ(Model().GetLinkMask(0), 0x05);
    EXPECT_EQ(Model().GetLinkMask(1), 0x02);
    EXPECT_GT(fmInGain->LoadCount(), loads);

    // Connected, the same choice asks the unit for the one copy.
    link.frames.clear();
    RefreshWith([](LUnitControl& m) {
        m.SetLinkMask(0, 0x01);
        m.SetLinkMask(1, 0x06);
    });
    fmMain->FConnected = 1;
    WithDialog([] {
        TestDriver::Click(In(2, 0));
        TestDriver::Click(fmLinkSel->bnSet);
    });
    int copies = 0;
    for (const auto& f : link.frames) {
        if (f[5] != CM_MCS_COPY_CHANNEL) continue;
        ++copies;
        EXPECT_EQ(Bytes(f.begin() + 6, f.begin() + 8), (Bytes{0, 2}));
    }
    EXPECT_EQ(copies, 1);
}

TEST_F(LinkSelFixture, ALeaderJoiningAnotherGroupReleasesItsMembers) {
    RefreshWith([](LUnitControl& m) {
        m.SetLinkMask(2, 0x1C);  // In3 leads In3, In4, In5
        m.SetLinkMask(3, 0);
        m.SetLinkMask(4, 0);
    });
    WithDialog([] {
        EXPECT_TRUE(In(3, 2)->Active());
        EXPECT_FALSE(In(5, 3)->Enabled());
        {  // A disabled button takes no click.
            TestDriver::MissesExpected disabled;
            EXPECT_EQ(TestDriver::Click(In(5, 3)), TestDriver::Reach::Disabled);
        }
        EXPECT_FALSE(In(5, 3)->Active());
        EXPECT_TRUE(In(5, 5)->Active());
        // In3 joins In1: In4 and In5 lead alone, their columns open.
        TestDriver::Click(In(2, 0));
        EXPECT_TRUE(In(3, 3)->Active());
        EXPECT_TRUE(In(4, 4)->Active());
        EXPECT_FALSE(In(3, 2)->Active());
        EXPECT_FALSE(In(4, 2)->Enabled());
        EXPECT_TRUE(In(5, 3)->Enabled());
        EXPECT_TRUE(In(7, 4)->Enabled());
        // Clicking a row's lit button keeps it lit and changes nothing.
        TestDriver::Click(In(4, 4));
        EXPECT_TRUE(In(4, 4)->Active());
        TestDriver::Click(In(0, 0));
        EXPECT_TRUE(In(0, 0)->Active());
        TestDriver::Click(fmLinkSel->bnExit);
    });
    // Exit after choices puts the stored masks back.
    EXPECT_TRUE(In(3, 2)->Active());
    EXPECT_TRUE(In(2, 2)->Active());
    EXPECT_EQ(Model().GetLinkMask(2), 0x1C);
}

TEST_F(LinkSelFixture, AnUnchangedGridSetsNothingAndOutputsWorkAsInputs) {
    LinkRecorder link;
    link.Attach();
    const int loads = fmInGain->LoadCount();
    WithDialog([] {
        TestDriver::Click(In(4, 4));  // the lit button: no choice
        TestDriver::Click(fmLinkSel->bnSet);
    });
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(fmInGain->LoadCount(), loads);

    fmMain->FConnected = 1;
    WithDialog([] {
        TestDriver::Click(Out(1, 0));
        TestDriver::Click(In(5, 4));
        TestDriver::Click(In(2, 1));
        TestDriver::RenderToPng(fmLinkSel, outputPath("link-selection.png"));
        TestDriver::Click(fmLinkSel->bnSet);
    });
    fmMain->FConnected = 0;
    // The read back it started waits for an answer no unit gives here.
    fmMain->EndOperation();
    std::vector<Bytes> sent;
    for (const auto& f : link.frames) sent.push_back(Bytes(f.begin() + 5, f.end() - 3));
    // Inputs first, each column's copies before its mask, then the outputs.
    const std::vector<Bytes> expected{
        {CM_MCS_COPY_CHANNEL, 1, 2}, {mcs_code::kLink, 1, 0x06, 0, 0, 0}, {mcs_code::kLink, 2, 0, 0, 0, 0},
        {CM_MCS_COPY_CHANNEL, 4, 5}, {mcs_code::kLink, 4, 0x30, 0, 0, 0}, {mcs_code::kLink, 5, 0, 0, 0, 0},
        {CM_MCS_COPY_CHANNEL, 18, 19}, {mcs_code::kLink, 18, 0x03, 0, 0, 0}, {mcs_code::kLink, 19, 0, 0, 0, 0},
        {CM_MCS_POLL}};
    EXPECT_EQ(sent, expected);
}

TEST_F(LinkSelFixture, MasksThatBreakTheGridsRulesStillGiveAValidGrid) {
    // Nobody who leads holds In4: it leads alone.
    RefreshWith([](LUnitControl& m) {
        m.SetLinkMask(2, 0x08);
        m.SetLinkMask(3, 0);
    });
    WithDialog([] {
        EXPECT_TRUE(In(3, 3)->Active());
        EXPECT_TRUE(In(2, 2)->Active());
        for (int c = 0; c < 3; ++c) EXPECT_FALSE(In(3, c)->Active());
        TestDriver::Click(fmLinkSel->bnExit);
    });
}

// Link Selection opened on-line; the unit stops answering and the link
// gives up on it while the dialog is up. Set would then copy In2 onto In3
// and link them in the editor's model alone, where the user meant the
// unit: it is refused, the user told that the link was lost, and the
// model keeps its links. Exit then puts the grid back; the connect window
// comes once the dialog has gone.
TEST_F(LinkSelFixture, SetOnceTheLinkWasLostUnderTheDialogIsRefusedAndTold) {
    // The link gives up on a silent unit within a few seconds.
    fmMain->FTiming.otherTypeCheckedTimeoutMs = 300;
    sim.Connect();
    RefreshWith(MarkInputs);
    const auto imageBefore = Model().GetImageBytes();
    const std::vector<uint8_t> modelBefore(imageBefore.begin(), imageBefore.end());
    InformationReader reader;
    DemoWhenOffered demo;
    bool lostUnder = false;
    WithDialog([&] {
        sim.unit->AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::Silence));
        lostUnder = TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 30000);
        TestDriver::Click(In(2, 1));
        TestDriver::Click(fmLinkSel->bnSet);
        TestDriver::Click(fmLinkSel->bnExit);
    });
    ASSERT_TRUE(lostUnder) << "the link was not lost under the dialog";
    EXPECT_EQ(reader.read, std::vector<std::string>{"The link to the unit was lost: nothing more can be sent to it. Connect again first."});
    const auto after = Model().GetImageBytes();
    EXPECT_TRUE(std::equal(after.begin(), after.end(), modelBefore.begin())) << "Set changed the editor's model";
    EXPECT_TRUE(In(2, 2)->Active()) << "Exit did not put the grid back";
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmNetwork->Visible() && TurnsWaiting() == 0; }, 20000));
}

// Set links In2 and In3; the unit takes the new link masks but answers
// each with a frame of another code. Its link's time-outs are long enough
// that their report, or the watch over the read-back, would take minutes.
// The apply is cut at once, as a copy, a store or a factory default
// answered otherwise is: the user is told within seconds that the unit
// answered otherwise and that it may hold the new links in part or not at
// all, the settings are not read back, and the link is closed.
TEST_F(LinkSelFixture, SetAnsweredOtherwiseIsCutAtOnceAndTold) {
    fmMain->FTiming.otherTypeCheckedTimeoutMs = 20000;
    fmMain->FTiming.keepAliveAnswerTimeoutMs = 20000;
    sim.Connect();
    tiro::sim::FailureRule rule = tiro::sim::FailureRule::On(tiro::sim::Failure::AnswerAs, mcs_code::kLink);
    rule.answerCode = 0x7E;
    sim.unit->AddFailure(rule);
    const size_t mark = sim.Requests().size();
    DemoWhenOffered demo;
    std::chrono::steady_clock::time_point set;
    WithDialog([&] {
        TestDriver::Click(In(2, 1));
        set = std::chrono::steady_clock::now();
        TestDriver::Click(fmLinkSel->bnSet);
    });
    ASSERT_TRUE(TestDriver::WaitFor([] { return !messagesShown().empty(); }, 20000)) << "nothing was told";
    std::printf("told %lld ms after Set\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                        std::chrono::steady_clock::now() - set)
                                                                        .count()));
    const std::vector<std::string> told = messagesShown();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], fmMain->GetLangText("SID_CUT_OTHER_ANSWER") + "\n" + fmMain->GetLangText("SID_CUT_OTHER_LINKS_UNCONFIRMED"));
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen() && !fmNetwork->Visible(); }, 20000));
    const auto requests = sim.Requests();
    EXPECT_TRUE(std::none_of(requests.begin() + static_cast<std::ptrdiff_t>(mark), requests.end(),
                             [](const auto& r) { return r.code == CM_MCS_READ_PRESET_FLAGS || r.code == CM_MCS_READ_BLOCK; }))
        << "the settings were read back after an answer of another code";
}

// A dialog opened on-line and left up, its user about to choose: the unit
// goes silent and the link gives up on it. The user is told over the
// dialog at once that the link was lost, not only at the next press, with
// the connect window waiting behind the dialog. `menu` opens it, `exit`
// leaves it.
void LinkLostUnderIdleDialog(SimConnection& sim, TForm* dialog, const char* menu, TRzBmpButton* exit) {
    // The link gives up on a silent unit within a few seconds.
    fmMain->FTiming.otherTypeCheckedTimeoutMs = 300;
    sim.Connect();
    std::vector<bool> overTheDialog;
    DialogSeam::SetObserver([&](const DialogSeam::Shown& shown) {
        if (shown.kind == "message") overTheDialog.push_back(dialog->Visible() && dialog->Modal());
    });
    DemoWhenOffered demo;
    bool lost = false, told = false;
    std::chrono::steady_clock::time_point silent, closed;
    WhenModal open(dialog, [&] {
        silent = std::chrono::steady_clock::now();
        sim.unit->AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::Silence));
        lost = TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 30000);
        closed = std::chrono::steady_clock::now();
        told = TestDriver::WaitFor([] { return !messagesShown().empty(); }, 5000);
        const auto now = std::chrono::steady_clock::now();
        std::printf("told %lld ms after the unit went silent, %lld ms after the link closed\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - silent).count()),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - closed).count()));
        TestDriver::Click(exit);
    });
    EXPECT_TRUE(ChooseMainMenu({menu}));
    EXPECT_TRUE(open.Done());
    DialogSeam::SetObserver({});
    ASSERT_TRUE(lost) << "the link was not lost under the dialog";
    EXPECT_TRUE(told) << "nothing was told while the dialog was up";
    EXPECT_EQ(messagesShown(), std::vector<std::string>{fmMain->GetLangText("SID_LINK_LOST")});
    EXPECT_EQ(overTheDialog, std::vector<bool>{true});
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmNetwork->Visible() && TurnsWaiting() == 0; }, 20000));
}

TEST_F(LinkSelFixture, ALinkLostUnderIdleLinkSelectionIsToldOverItAtOnce) {
    LinkLostUnderIdleDialog(sim, fmLinkSel, "Link", fmLinkSel->bnExit);
}

TEST_F(LinkSelFixture, ALinkLostUnderAnIdleCopyDialogIsToldOverItAtOnce) {
    LinkLostUnderIdleDialog(sim, fmCopy, "Copy", fmCopy->bnExit);
}

} // namespace

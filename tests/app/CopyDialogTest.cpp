// The channel-copy dialog: off-line the model copies onto the destination's
// link group and the windows show it; on-line the simulated unit copies and
// the editor reads the result back; a copy cut while the dialog is up is
// told over it, and the dialog copies no more.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimFailures.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<uint8_t>;

// The dialog's choices are its own: put back as the dialog first offers them.
class CopyFixture : public EditorTest {
protected:
    void TearDown() override {
        EditorTest::TearDown();
        if (server) server->Stop();
        SelectIn(0, 1);
        SelectOut(0, 1);
    }
    static LUnitControl& Model() { return *fmMain->FUnitControl; }
    static void SelectIn(int s, int d) {
        fmCopy->cbInSource->SetItemIndex(s);
        fmCopy->cbInDestination->SetItemIndex(d);
    }
    static void SelectOut(int s, int d) {
        fmCopy->cbOutSource->SetItemIndex(s);
        fmCopy->cbOutDestination->SetItemIndex(d);
    }
    // Opens the dialog through the menu, acts on it, and leaves with Exit.
    static void WithDialog(const std::function<void()>& act) {
        WhenModal open(fmCopy, [&] {
            act();
            TestDriver::Click(fmCopy->bnExit);
        });
        EXPECT_TRUE(apptest::ChooseMainMenu({"Copy"}));
        EXPECT_TRUE(open.Done());
        EXPECT_FALSE(fmCopy->Visible());
    }

    // The read after connecting has ended and the level polling runs.
    static bool ReadDone() {
        return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible() && fmMain->tmInLevelDet->Enabled();
    }
    // A simulated unit whose current settings are those of `staged`, and
    // the editor connected to it through the link button, its read done.
    bool ConnectToUnitHolding(const LUnitControl& staged) {
        tiro::sim::Image image{};
        const auto bytes = staged.GetImageBytes();
        std::copy(bytes.begin(), bytes.end(), image.begin());
        unit = std::make_unique<tiro::sim::SimUnit>();
        unit->SetCurrentImage(image);
        server = std::make_unique<tiro::sim::SimTcpServer>(*unit);
        std::string error;
        if (!server->Start("192.168.1.101", 9761, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        PressLinkButton();
        return TestDriver::WaitFor(ReadDone, 15000);
    }

    std::unique_ptr<tiro::sim::SimUnit> unit;
    std::unique_ptr<tiro::sim::SimTcpServer> server;
};

// Off-line: In1 => In3 while inputs 3 and 4 are linked under input 3 copies
// onto both, keeps names and links, sends nothing and refreshes the windows.
TEST_F(CopyFixture, OfflineCopyReachesTheDestinationsLinkGroupAndTheWindows) {
    fmMain->SetLoading(1);
    Model().SetGain(0, 200);
    Model().SetMute(0, 1);
    Model().SetChannelNameText(2, "Vox");
    Model().SetLinkMask(2, 0b1100);
    fmMain->SetLoading(0);
    const std::string name2 = Model().GetChannelNameText(2);
    const auto gain4 = Model().GetGain(4);
    LinkRecorder link;
    link.Attach();
    const int loads = fmInGain->LoadCount();
    WithDialog([&] {
        SelectIn(0, 2);
        TestDriver::RenderToPng(fmCopy, outputPath("channel-copy.png"));
        TestDriver::Click(fmCopy->bnInChCopy);
    });
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(Model().GetGain(2), 200);
    EXPECT_EQ(Model().GetGain(3), 200);
    EXPECT_EQ(Model().GetMute(2), 1);
    EXPECT_EQ(Model().GetMute(3), 1);
    EXPECT_EQ(Model().GetGain(4), gain4);
    EXPECT_EQ(Model().GetChannelNameText(2), name2);
    EXPECT_EQ(Model().GetLinkMask(2), 0b1100);
    EXPECT_GT(fmInGain->LoadCount(), loads);
}

// Which channels the dialog asks to copy; the same channel or a list without
// a choice asks for nothing.
TEST_F(CopyFixture, ChosenRowsNameTheChannels) {
    const struct {
        bool outputs;
        int source, destination;
        int src, dst;  // -1: nothing copied
    } cases[] = {{false, 0, 1, 0, 1}, {true, 2, 7, 20, 25}, {false, 4, 4, -1, -1}, {true, 3, 3, -1, -1},
                 {false, -1, 2, -1, -1}, {true, 1, -1, -1, -1}};
    // On-line with the copy command caught before any link.
    fmMain->FConnected = 1;
    LinkRecorder link;
    link.Attach();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.outputs << " " << c.source << " " << c.destination);
        link.frames.clear();
        WithDialog([&] {
            if (c.outputs) SelectOut(c.source, c.destination);
            else SelectIn(c.source, c.destination);
            TestDriver::Click(c.outputs ? fmCopy->bnOutChCopy : fmCopy->bnInChCopy);
        });
        if (c.src < 0) {
            EXPECT_TRUE(link.frames.empty());
            EXPECT_EQ(fmMain->OperationStep(), TfmMain::ssIdle);
            continue;
        }
        ASSERT_EQ(link.frames.size(), 1u);
        EXPECT_EQ(link.frames[0][5], CM_MCS_COPY_CHANNEL);
        EXPECT_EQ(Bytes(link.frames[0].begin() + 6, link.frames[0].begin() + 8), (Bytes{uint8_t(c.src), uint8_t(c.dst)}));
        EXPECT_EQ(fmMain->OperationStep(), TfmMain::ssReread);
        // The read back it starts runs until the unit answers, which no
        // unit does here: it is ended for the next copy.
        EXPECT_EQ(fmMain->CurrentOperation(), TfmMain::Operation::ReadBack);
        fmMain->EndOperation();
    }
}

// On-line the unit copies Out3 onto Out8; the acknowledge starts the full
// read, which brings the copy into the model while level polling goes on.
TEST_F(CopyFixture, OnlineCopyIsDoneByTheUnitAndReadBack) {
    LUnitControl staged;
    staged.SetGain(20, 123);
    staged.SetMute(20, 1);
    staged.SetChannelNameText(25, "Sub");
    ASSERT_TRUE(ConnectToUnitHolding(staged));
    ASSERT_NE(Model().GetGain(25), 123);
    unit->ClearRequests();

    bool pollingDuringCopy = false;
    WithDialog([&] {
        SelectOut(2, 7);
        TestDriver::Click(fmCopy->bnOutChCopy);
        pollingDuringCopy = fmMain->tmInLevelDet->Enabled();
    });
    EXPECT_TRUE(pollingDuringCopy);
    ASSERT_TRUE(TestDriver::WaitFor([&] {
        const auto r = unit->Requests();
        return std::count_if(r.begin(), r.end(), [](const auto& q) { return q.code == CM_MCS_READ_BLOCK; }) == 45;
    }, 15000));
    ASSERT_TRUE(TestDriver::WaitFor(ReadDone, 15000));
    std::vector<tiro::sim::RecordedRequest> requests;
    for (const auto& r : unit->Requests())
        if (r.code != CM_MCS_READ_IN_LEVEL && r.code != CM_MCS_READ_OUT_LEVEL && r.code != CM_MCS_POLL) requests.push_back(r);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].code, CM_MCS_COPY_CHANNEL);
    EXPECT_EQ(requests[0].payload, (Bytes{20, 25}));
    EXPECT_EQ(requests[1].code, CM_MCS_READ_PRESET_FLAGS);
    EXPECT_EQ(Model().GetGain(25), 123);
    EXPECT_EQ(Model().GetMute(25), 1);
    EXPECT_EQ(Model().GetChannelNameText(25), staged.GetChannelNameText(25));
    const auto model = Model().GetImageBytes();
    const auto sim = unit->CurrentImage();
    EXPECT_TRUE(std::equal(model.begin() + 2, model.end(), sim.begin() + 2));
}

// The unit makes the copy of In1 (its level 123) onto In2 but answers it
// with a frame of another code; its link's time-outs are long enough that
// their report, or the watch over the read-back, would take minutes. The
// user, still in the Copy dialog, is told over it within seconds that the
// unit answered otherwise and what the cut copy leaves. A second Copy is
// refused with that reason: made in the editor's model alone, it would
// show a copy the unit was never asked for.
TEST_F(CopyFixture, ACopyAnsweredOtherwiseIsToldOverTheDialogAndTheNextCopyIsRefused) {
    fmMain->FTiming.otherTypeCheckedTimeoutMs = 20000;
    fmMain->FTiming.keepAliveAnswerTimeoutMs = 20000;
    LUnitControl staged;
    staged.SetGain(0, 123);
    ASSERT_TRUE(ConnectToUnitHolding(staged));
    const auto in2Before = Model().GetGain(1);
    ASSERT_NE(in2Before, 123);
    tiro::sim::FailureRule rule = tiro::sim::FailureRule::On(tiro::sim::Failure::AnswerAs, CM_MCS_COPY_CHANNEL);
    rule.answerCode = 0x3C;
    unit->AddFailure(rule);

    // Whether the Copy dialog was up under each message as it came.
    std::vector<bool> overTheDialog;
    DialogSeam::SetObserver([&](const DialogSeam::Shown& shown) {
        if (shown.kind == "message") overTheDialog.push_back(fmCopy->Visible() && fmCopy->Modal());
    });
    DemoWhenOffered demo;
    bool toldInTime = false;
    WithDialog([&] {
        TestDriver::ChooseItem(fmCopy->cbInSource, 0);
        TestDriver::ChooseItem(fmCopy->cbInDestination, 1);
        TestDriver::Click(fmCopy->bnInChCopy);
        toldInTime = TestDriver::WaitFor([] { return !messagesShown().empty(); }, 20000);
        if (toldInTime) TestDriver::Click(fmCopy->bnInChCopy);
    });
    DialogSeam::SetObserver({});
    ASSERT_TRUE(toldInTime) << "nothing was told while the dialog was up";
    const std::vector<std::string> told = messagesShown();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].rfind("The unit answered otherwise than asked", 0), 0u) << told[0];
    EXPECT_NE(told[0].find("The channel copy was cut before the unit confirmed it"), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("link was lost"), std::string::npos) << told[0];
    EXPECT_EQ(told[1], told[0]) << "the second Copy was not refused with the cut's reason";
    EXPECT_EQ(overTheDialog, (std::vector<bool>{true, true}));
    EXPECT_EQ(Model().GetGain(1), in2Before) << "a copy was made in the editor's model alone";
    const auto requests = unit->Requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.code == CM_MCS_COPY_CHANNEL; }), 1);
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmNetwork->Visible() && !fmMain->AnyLinkOpen(); }, 20000));
}

} // namespace

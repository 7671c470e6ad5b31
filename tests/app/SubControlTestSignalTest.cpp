// The sub-control window and the test-signal window: what the user does in
// them reaches the model and goes to the unit as the right frames; showing
// them and the refresh from the model send nothing. Against the simulated
// unit over TCP in the test's namespace, and with the main window's frames
// caught where no unit is needed.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/WindowFixture.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kSubCtrl = mcs_code::kDspSubCtrl;
constexpr uint8_t kWorkMode = mcs_code::kWorkMode;

bool sameGroup(const SubCtrlParams& a, const SubCtrlParams& b) {
    return a.Volume == b.Volume && a.Mute == b.Mute && a.ChannelMask == b.ChannelMask;
}

using OnlineDialogs = OnlineTest;

// ---- sub control

// Runs in a program of its own (tests/app/CMakeLists.txt): the volume field
// shows its designed "100%" only until its slider first moves.
TEST_F(OnlineDialogs, SubControlSendsTheWholeGroupRecordOnEveryChange) {
    auto& unit = sim.Connect();
    unit.ClearRequests();
    bool startsAtDefaults = false;
    std::string startText, volumeText;
    size_t sentOnShow = 99;
    // The user waits for each change to reach the unit before the next: a
    // change that follows at once may take the place of the one before in
    // the link's queue.
    std::vector<bool> reached;
    auto arrives = [&](const Bytes& record) {
        reached.push_back(TestDriver::WaitFor([&] {
            const auto sent = sim.Payloads(kSubCtrl);
            return !sent.empty() && sent.back() == record;
        }, 10000));
    };
    WhenModal window(fmSubCtrl, [&] {
        startsAtDefaults = fmSubCtrl->isInSubCtrlVol->Position() == 100 && fmSubCtrl->isOutSubCtrlVol->Position() == 100 &&
                           !fmSubCtrl->rzbInSubCtrlMute->Down() && !fmSubCtrl->rzbOutSubCtrlSel[11]->Down() &&
                           !fmSubCtrl->rzbInSubCtrlSel[0]->Down();
        startText = fmSubCtrl->cvdInSubCtrlVol->Text();
        EXPECT_TRUE(sim.WaitEverythingSent());
        sentOnShow = sim.Payloads(kSubCtrl).size();
        TestDriver::Click(fmSubCtrl->rzbOutSubCtrlSel[11]);  // Out12
        arrives({1, 100, 0, 0x00, 0x08});
        TestDriver::Click(fmSubCtrl->rzbInSubCtrlSel[0]);    // In1
        arrives({0, 100, 0, 0x01, 0x00});
        // 100 down to 37: six pages of 10, three single steps.
        TestDriver::Focus(fmSubCtrl->isInSubCtrlVol);
        for (int i = 0; i < 6; ++i) TestDriver::KeyDown(fmSubCtrl->isInSubCtrlVol, VK_NEXT);
        for (int i = 0; i < 3; ++i) TestDriver::KeyDown(fmSubCtrl->isInSubCtrlVol, VK_DOWN);
        volumeText = fmSubCtrl->cvdInSubCtrlVol->Text();
        arrives({0, 37, 0, 0x01, 0x00});
        TestDriver::Click(fmSubCtrl->rzbInSubCtrlMute);
        arrives({0, 37, 1, 0x01, 0x00});
        TestDriver::Click(fmSubCtrl->rzbOutSubCtrlSel[11]);  // Out12 again: out of the group
        arrives({1, 100, 0, 0x00, 0x00});
        TestDriver::Click(fmSubCtrl->rzbOutSubCtrlSel[15]);  // Out16
        arrives({1, 100, 0, 0x00, 0x80});
        TestDriver::RenderToPng(fmSubCtrl, outputPath("sub-control.png"));
        TestDriver::CloseBox(fmSubCtrl);
    });
    EXPECT_TRUE(apptest::ChooseMainMenu({"Sub Control"}));
    ASSERT_TRUE(window.Done());
    EXPECT_TRUE(startsAtDefaults);
    EXPECT_EQ(startText, "100%");
    EXPECT_EQ(sentOnShow, 0u);
    EXPECT_EQ(reached, std::vector<bool>(6, true)) << ::testing::PrintToString(sim.Payloads(kSubCtrl));
    EXPECT_EQ(fmSubCtrl->isInSubCtrlVol->Position(), 37);
    EXPECT_EQ(volumeText, "  37%");

    const SubCtrlParams in{.Volume = 37, .Mute = 1, .ChannelMask = 0x0001};
    const SubCtrlParams out{.Volume = 100, .Mute = 0, .ChannelMask = 0x8000};
    EXPECT_TRUE(sameGroup(fmMain->FUnitControl->GetSubControl(0), in));
    EXPECT_TRUE(sameGroup(fmMain->FUnitControl->GetSubControl(1), out));
    // Every volume step sent carries the group's mute and selection.
    for (const Bytes& record : sim.Payloads(kSubCtrl)) {
        if (record[0] == 0 && record[1] != 100) {
            EXPECT_EQ(record[3], 0x01) << ::testing::PrintToString(record);
        }
    }
    const auto image = unit.CurrentImage();
    EXPECT_EQ(Bytes(image.begin() + 2184, image.begin() + 2192), (Bytes{37, 1, 0x01, 0x00, 100, 0, 0x00, 0x80}));
}

// ---- test signal

TEST_F(OnlineDialogs, TestSignalChoicesGoToTheUnitTheModelAndTheDiagram) {
    auto& unit = sim.Connect();
    unit.ClearRequests();
    struct Seen {
        bool sine;
        std::string label;
        bool labelShown;
    };
    std::vector<Seen> seen;
    auto note = [&] {
        seen.push_back({fmTest->rbSineWave->Checked(), fmMain->lbInSource->Caption(), fmMain->lbInSource->Visible()});
    };
    bool chose400 = false, chose1k = false;
    WhenModal window(fmTest, [&] {
        chose400 = TestDriver::ChooseItem(fmTest->cbSineFreq, 13);  // "400Hz", Analog Input selected
        note();
        chose1k = TestDriver::ChooseItem(fmTest->cbSineFreq, 17);   // "1KHz", Sine Wave already selected
        note();
        TestDriver::RenderToPng(fmTest, outputPath("test-signal.png"));
        TestDriver::Click(fmTest->rbPinkNoise);
        note();
        TestDriver::Click(fmTest->rbAnalogIn);
        note();
        TestDriver::Click(fmTest->bnExit);
    });
    EXPECT_TRUE(apptest::ChooseMainMenu({"Test Tone"}));
    ASSERT_TRUE(window.Done());
    ASSERT_TRUE(chose400);
    ASSERT_TRUE(chose1k);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].sine);
    EXPECT_EQ(seen[0].label, "Sine 400Hz");
    EXPECT_TRUE(seen[0].labelShown);
    EXPECT_EQ(seen[1].label, "Sine 1KHz");
    EXPECT_EQ(seen[2].label, "Pink Noise");
    EXPECT_TRUE(seen[2].labelShown);
    EXPECT_FALSE(seen[3].labelShown);
    EXPECT_FALSE(fmTest->Visible());

    // The frequency chosen with Analog Input selected goes out twice: once
    // for the sine button it selects, once for the list.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return sim.Payloads(kWorkMode).size() >= 5; }, 10000));
    EXPECT_EQ(sim.Payloads(kWorkMode), (std::vector<Bytes>{{3, 13}, {3, 13}, {3, 17}, {1, 17}, {0, 17}}));
    EXPECT_EQ(fmMain->FUnitControl->GetTestSource(), 0);
    EXPECT_EQ(fmMain->FUnitControl->GetSineIndex(), 17);
    const auto image = unit.CurrentImage();
    EXPECT_EQ(Bytes(image.begin() + 2192, image.begin() + 2196), (Bytes{0, 0, 17, 0}));
}

// ---- both windows filled by the refresh from the model

using RefreshedDialogs = SeeminglyConnected;

TEST_F(RefreshedDialogs, SubControlShowsTheModelsGroupsOnTheNextShow) {
    fmMain->SetLoading(1);
    fmMain->FUnitControl->SetSubControl(0, {.Volume = 50, .Mute = 1, .ChannelMask = 0x0081});
    fmMain->FUnitControl->SetSubControl(1, {.Volume = 5, .Mute = 0, .ChannelMask = 0xFF00});
    fmMain->SetLoading(0);
    fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());

    std::vector<bool> inDown, outDown;
    int inVolume = -1, outVolume = -1;
    bool inMute = false, outMute = true;
    std::string inText, outText;
    WhenModal window(fmSubCtrl, [&] {
        for (auto* b : fmSubCtrl->rzbInSubCtrlSel) inDown.push_back(b->Down());
        for (auto* b : fmSubCtrl->rzbOutSubCtrlSel) outDown.push_back(b->Down());
        inVolume = fmSubCtrl->isInSubCtrlVol->Position();
        outVolume = fmSubCtrl->isOutSubCtrlVol->Position();
        inMute = fmSubCtrl->rzbInSubCtrlMute->Down();
        outMute = fmSubCtrl->rzbOutSubCtrlMute->Down();
        inText = fmSubCtrl->cvdInSubCtrlVol->Text();
        outText = fmSubCtrl->cvdOutSubCtrlVol->Text();
        TestDriver::RenderToPng(fmSubCtrl, outputPath("sub-control-loaded.png"));
        TestDriver::CloseBox(fmSubCtrl);
    });
    EXPECT_TRUE(apptest::ChooseMainMenu({"Sub Control"}));
    ASSERT_TRUE(window.Done());
    EXPECT_EQ(inDown, (std::vector<bool>{true, false, false, false, false, false, false, true}));
    for (size_t k = 0; k < outDown.size(); ++k) EXPECT_EQ(outDown[k], k >= 8) << "Out" << k + 1;
    EXPECT_EQ(inVolume, 50);
    EXPECT_EQ(outVolume, 5);
    EXPECT_TRUE(inMute);
    EXPECT_FALSE(outMute);
    EXPECT_EQ(inText, "  50%");
    EXPECT_EQ(outText, "   5%");
    EXPECT_TRUE(link.frames.empty()) << link.frames.size() << " frames sent by the refresh or the show";
}

TEST_F(RefreshedDialogs, TestSignalButtonsFollowTheModelsSource) {
    struct Case {
        int source, sine;
        TRadioButton* TfmTest::*checked;
        int listIndex;
    };
    // The list keeps its entry unless the source is the sine with an index
    // that names a frequency.
    const Case cases[] = {{3, 5, &TfmTest::rbSineWave, 5},  {1, 9, &TfmTest::rbPinkNoise, 5},
                          {2, 30, &TfmTest::rbWhiteNoise, 5}, {3, 30, &TfmTest::rbSineWave, 30},
                          {3, 40, &TfmTest::rbSineWave, 30},  {7, 2, &TfmTest::rbSineWave, 30},
                          {0, 0, &TfmTest::rbAnalogIn, 30}};
    for (const Case& c : cases) {
        fmMain->SetLoading(1);
        fmMain->FUnitControl->SetTestSource(static_cast<uint16_t>(c.source));
        fmMain->FUnitControl->SetSineIndex(static_cast<uint16_t>(c.sine));
        fmMain->SetLoading(0);
        fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());
        EXPECT_TRUE((fmTest->*c.checked)->Checked()) << c.source << "/" << c.sine;
        EXPECT_EQ(fmTest->cbSineFreq->ItemIndex(), c.listIndex) << c.source << "/" << c.sine;
        // The refresh writes nothing back into the model.
        EXPECT_EQ(fmMain->FUnitControl->GetTestSource(), c.source);
        EXPECT_EQ(fmMain->FUnitControl->GetSineIndex(), c.sine);
    }
    EXPECT_TRUE(link.frames.empty()) << link.frames.size() << " frames sent by the refresh";
}

} // namespace

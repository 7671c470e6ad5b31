#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace apptest;

std::vector<std::string> formNames() {
    std::vector<std::string> names;
    for (auto& c : Application->Components())
        if (dynamic_cast<TForm*>(c.get())) names.push_back(c->Name());
    return names;
}

TEST(Startup, EveryWindowIsCreatedOnceInTheFixedOrder) {
    const std::vector<std::string> expected = {
        "fmMain", "fmHidData", "fmMemo", "fmAbout", "fmMatrix", "fmInGain", "fmOutDelay", "fmRs232Code",
        "fmRs232CodeEnglish", "fmChNameList", "fmChannelName", "fmCopy", "fmTest", "fmExit", "fmNetwork",
        "fmNetworkSetup", "fmProcess", "fmInformation", "fmLockPassWord", "fmRecallPreset", "fmStorePreset",
        "fmStoreName", "fmLinkSel", "fmLockSetup",
        "fmCompOutB", "fmPeqAux", "fmPeqOutB", "fmPeqOutC", "fmPeqOutD", "fmPeqOutE", "fmPeqOutF", "fmPeqOutG",
        "fmEff", "fmPeqOutA", "fmPeqRst", "fmOutGain", "fmCompAux", "fmGateInA", "fmGateInB", "fmGateInC",
        "fmGateInD", "fmGateInE", "fmGateInF", "fmGateInG", "fmDanteDelay", "fmGateInH", "fmPeqOutH", "fmPeqOutP",
        "fmPeqOutJ", "fmPeqOutI", "fmCompOutA", "fmPeqEff", "fmPeqOutK", "fmAux", "fmFactory", "fmSubCtrl",
        "fmPeqInA",
        "fmCompOutC", "fmCompOutD", "fmCompOutE", "fmCompOutF", "fmCompOutG", "fmCompOutH", "fmCompOutI",
        "fmCompOutJ", "fmCompOutK", "fmPeqInB", "fmPeqInC", "fmPeqInD", "fmPeqInE", "fmPeqInF", "fmPeqInG",
        "fmPeqInH", "fmDanteInGain", "fmDanteOutGain", "fmCompOutP", "fmCompOutL", "fmPeqOutL", "fmCompOutM",
        "fmCompOutN", "fmCompOutO", "fmPeqOutM", "fmPeqOutN", "fmPeqOutO"};
    EXPECT_EQ(formNames(), expected);
    EXPECT_EQ(Application->MainForm(), fmMain);
    // Windows of one design carry their channel.
    EXPECT_EQ(fmPeqIn[7]->FChannel, 7);
    EXPECT_EQ(fmPeqOutDante[0]->FChannel, 26);
    EXPECT_EQ(fmCompOut[15]->FChannel, 33);
    EXPECT_EQ(fmCompOut[15]->Caption(), "Compressor : DOut8");
    EXPECT_EQ(fmPeqOut[0]->Caption(), "Parametric EQ & Crossover: Out1");
}

// Artwork is decoded when its window is first shown or drawn: a window never
// shown still has and draws its picture.
TEST(Startup, PictureOfAWindowNeverShownDraws) {
    TForm form(nullptr);
    form.Apply({.ClientWidth = 100, .ClientHeight = 100, .Color = clBtnFace});
    auto* image = form.Add<TImage>("imInfo", {10, 10, 64, 64}, {.Picture = ":/art/info.png"});
    EXPECT_TRUE(image->HasPicture());
    EXPECT_FALSE(image->LoadPicture(":/art/no-such-picture.png"));
    // The left of the round blue sign.
    const TColor left = TestDriver::RenderedPixel(image, 8, 32);
    EXPECT_GT(BlueOf(left), RedOf(left) + 60);
    EXPECT_FALSE(form.Visible());
}

TEST(Startup, MainWindowCreationState) {
    EXPECT_EQ(Application->Title(), "Tiro47 DSP PROCESSOR Editor V1.03");
    EXPECT_EQ(fmMain->Caption(), "Tiro47 DSP Processor Editor V1.03");
    EXPECT_EQ(fmMain->GetUnitId(), 1);
    EXPECT_EQ(fmMain->lbShowIdNumber->Caption(), "ID : 1");
    EXPECT_EQ(fmMain->FLanguage, "English");
    EXPECT_TRUE(fmMain->English->Checked());
    EXPECT_FALSE(fmMain->ChineseSimplified->Checked());
    EXPECT_EQ(fmMain->FDantePresent, 1);
    EXPECT_EQ(fmMain->FUnitIp, 0xC0A80165u);
    EXPECT_EQ(fmMain->FUnitPort, 9761);
    EXPECT_EQ(fmMain->FUnitAddress, "192.168.1.101");
    EXPECT_TRUE(fmMain->NetworkSetup->Visible());
    EXPECT_EQ(fmMain->Connected->Caption(), "Connect");
    EXPECT_FALSE(fmMain->Help->Visible());
    EXPECT_EQ(fmMain->FUnitControl->GetPresetNameText(), "Default Preset");
    EXPECT_EQ(fmMain->ClientWidth(), 1054);
    EXPECT_EQ(fmMain->ClientHeight(), 509);
    for (auto& c : Application->Components()) {
        if (auto* f = dynamic_cast<TForm*>(c.get())) {
            EXPECT_FALSE(f->Visible()) << c->Name() << " is visible before the loop";
        }
    }
}

TEST(Startup, ShowRefreshesEveryWindowThenOpensTheConnectWindow) {
    LinkRecorder link;
    link.Attach();
    bool sawModal = false;
    WhenModal demo(fmNetwork, [&] {
        sawModal = true;
        TestDriver::RenderToPng(fmMain, outputPath("main-window-startup.png"));
        // The scan finds nothing here (loopback only); Demo then leaves it.
        TestDriver::WaitFor([] { return fmNetwork->btnExit->Enabled(); }, 10000);
        EXPECT_EQ(fmNetwork->lblScan->Caption(), "No Device found.");
        TestDriver::Click(fmNetwork->btnExit);
    });
    fmMain->Show();
    // The show starts the connect window's timer; it is held while the
    // refresh is checked, so that the scan's requests cannot mix with what
    // the refresh and the first activation send on a slow machine.
    ASSERT_TRUE(fmMain->tmStartConnect->Enabled());
    fmMain->tmStartConnect->SetEnabled(false);
    // Filled from the default preset before the user sees anything.
    for (auto* w : fmPeqIn) EXPECT_EQ(w->LoadCount(), 1);
    for (auto* w : fmCompOut) EXPECT_EQ(w->LoadCount(), 1);
    EXPECT_EQ(fmMatrix->LoadCount(), 1);
    EXPECT_EQ(fmEff->LoadCount(), 1);
    EXPECT_EQ(fmMain->lbPstNum->Caption(), "F00   :");
    EXPECT_EQ(fmMain->lbPstName->Caption(), "Default Preset");
    EXPECT_TRUE(fmMain->Forget->Checked());
    EXPECT_FALSE(fmMain->asScreen->Visible());
    EXPECT_FALSE(fmMain->IsLoading());
    EXPECT_TRUE(link.frames.empty());  // a refresh sends nothing
    // The compressor forms hold their attack at 50 against the default 49:
    // the first refresh moves it, which flags the analog outputs' windows
    // (and only those); their first activation then finds nothing to move.
    for (std::size_t k = 0; k < fmCompOut.size(); ++k) EXPECT_EQ(fmCompOut[k]->FNeedReload, k < 8 ? 1 : 0) << k;
    EXPECT_EQ(fmCompAux->FNeedReload, 0);
    TestDriver::ShowForm(fmCompOut[0]);
    EXPECT_EQ(fmCompOut[0]->FNeedReload, 0);
    EXPECT_EQ(fmCompOut[0]->LoadCount(), 2);
    EXPECT_TRUE(link.frames.empty());
    fmCompOut[0]->Hide();
    link.hook.reset();  // the scan's requests go to real links
    fmMain->tmStartConnect->SetEnabled(true);

    ASSERT_TRUE(TestDriver::WaitFor([&] { return demo.Done() && !fmNetwork->Modal(); }, 15000));
    EXPECT_TRUE(sawModal);
    EXPECT_FALSE(fmMain->tmStartConnect->Enabled());
    EXPECT_FALSE(fmMain->rzbMenuLink->Down());
    // The routing lines were drawn by the one-shot timer too.
    EXPECT_FALSE(fmMain->tmMatrixDraw->Enabled());
    EXPECT_GE(fmMain->FRoutingDraws, 2);
    EXPECT_TRUE(fmMain->Visible());
}

using Menu = EditorTest;

TEST_F(Menu, FactoryDefaultOfflineAsksToConnectFirst) {
    std::string shown, caption;
    WhenModal info(fmInformation, [&] {
        shown = fmInformation->lbMessage->Caption();
        caption = fmInformation->Caption();
        TestDriver::Click(fmInformation->btnOK);
    });
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Factory Default"}));
    EXPECT_TRUE(info.Done());
    EXPECT_EQ(shown, "You Must Connect First !!");
    EXPECT_EQ(caption, "Information");
    EXPECT_FALSE(fmInformation->Visible());
}

TEST_F(Menu, WorkingStatusOfflineChangesModelAndTicksOnly) {
    EXPECT_TRUE(apptest::ChooseMainMenu({"Working Status", "U01"}));
    EXPECT_TRUE(fmMain->U01->Checked());
    EXPECT_FALSE(fmMain->Forget->Checked());
    EXPECT_EQ(fmMain->FUnitControl->GetWorkingStatus(), 2);
    LinkRecorder link;
    link.Attach();
    EXPECT_TRUE(apptest::ChooseMainMenu({"Working Status", "Memorize"}));
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0], (std::vector<uint8_t>{0x10, 0x02, 0x00, 0x01, 0x02, 0x6A, 0x00, 0x10, 0x03,
                                                    static_cast<uint8_t>(0x10 ^ 0x02 ^ 0x01 ^ 0x02 ^ 0x6A ^ 0x10 ^ 0x03)}));
}

TEST_F(Menu, FactoryDefaultConfirmationCancelSendsNothing) {
    LinkRecorder link;
    link.Attach();
    fmMain->FConnected = 1;
    WhenModal confirm(fmFactory, [&] {
        EXPECT_EQ(fmFactory->lbMessage->Caption(), "Are you Sure to Return Factory Default?");
        TestDriver::Click(fmFactory->bnCancel);
    });
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Factory Default"}));
    EXPECT_TRUE(link.frames.empty());
    WhenModal accept(fmFactory, [&] { TestDriver::Click(fmFactory->btnOK); });
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Factory Default"}));
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0][5], 0x23);
    // The reset waits for its acknowledge, which no unit sends here.
    EXPECT_EQ(fmMain->OperationStep(), TfmMain::ssFactory);
    EXPECT_FALSE(fmMain->tmInLevelDet->Enabled());
}

} // namespace

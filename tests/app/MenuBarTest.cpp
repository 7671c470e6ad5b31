// The main menu as the user reaches it: entries of the bar clicked at their
// place, the rows of the File menu, the bar from the keyboard; the captions
// the desktop shows; the factory reset against the simulated unit; and what
// the main window offers the channel-name list.

#include "app/Globals.h"
#include "app/MainLevels.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Vendor.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using MenuBar = EditorTest;
using MenuBarKeys = EditorTest;
using Captions = EditorTest;
using ChannelNames = EditorTest;

// ---- entries of the bar

TEST_F(MenuBar, EntriesWithoutSubItemsOpenTheirWindowOnAClickAndSendNothing) {
    ShowMainWindow();
    struct Case {
        const char* entry;
        TForm* window;
    };
    const Case cases[] = {
        {"Link", fmLinkSel},       {"Copy", fmCopy},     {"Lock", fmLockSetup},          {"Setting ID/IP", fmNetworkSetup},
        {"Test Tone", fmTest},     {"Channel Name", fmChNameList}, {"Sub Control", fmSubCtrl}, {"About", fmAbout},
    };
    for (const auto& c : cases) {
        LinkRecorder link;
        link.Attach();
        WhenModal shown(c.window, [&] { TestDriver::CloseBox(c.window); });
        ASSERT_TRUE(TestDriver::ClickMenuBar(fmMain, c.entry)) << c.entry << " is not in the bar";
        EXPECT_TRUE(shown.Done()) << c.entry << " did not open " << c.window->Name();
        EXPECT_FALSE(c.window->Visible()) << c.entry;
        EXPECT_FALSE(TestDriver::MenuOpen()) << c.entry << " opened a menu instead of acting";
        EXPECT_TRUE(link.frames.empty()) << c.entry << " sent " << link.frames.size() << " frames";
    }
}

TEST_F(MenuBar, EntriesWithSubItemsOpenTheirMenu) {
    ShowMainWindow();
    ASSERT_TRUE(TestDriver::ClickMenuBar(fmMain, "Working Status"));
    std::vector<std::string> captions;
    for (const auto& row : TestDriver::OpenMenuRows()) captions.push_back(row.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Memorize", "Forget", "U01"}));
    TestDriver::CloseMenus();
    // Hidden entries are not in the bar at all.
    for (const char* hidden : {"Setting ID", "Help", "Diagram", "Connect"})
        EXPECT_FALSE(TestDriver::ClickMenuBar(fmMain, hidden)) << hidden;
    EXPECT_FALSE(TestDriver::MenuOpen());
}

TEST_F(MenuBar, FileMenuShowsThreeSeparatorsThatNothingSelects) {
    ShowMainWindow();
    ASSERT_TRUE(TestDriver::ClickMenuBar(fmMain, "File"));
    auto rows = TestDriver::OpenMenuRows();
    std::vector<std::string> shown;
    for (const auto& row : rows) shown.push_back(row.separator ? "----" : row.caption);
    EXPECT_EQ(shown, (std::vector<std::string>{"Open", "Save", "----", "Upload", "Download", "----", "Factory Default",
                                               "----", "Exit"}));
    for (const auto& row : rows) EXPECT_NE(row.caption, "-") << "a separator reads as a row";
    EXPECT_TRUE(TestDriver::RenderOpenMenuToPng(outputPath("main-menu-file.png")));

    // A click on a separator line leaves the menu open and does nothing.
    LinkRecorder link;
    link.Attach();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (!rows[static_cast<size_t>(i)].separator) continue;
        ASSERT_TRUE(TestDriver::ClickOpenMenuRow(i));
        EXPECT_TRUE(TestDriver::MenuOpen()) << "row " << i;
        EXPECT_FALSE(TestDriver::ModalFormShowing()) << "row " << i;
    }
    // The keyboard steps over them.
    for (size_t step = 0; step < rows.size() + 2; ++step) {
        TestDriver::MenuKey(fmMain, VK_DOWN);
        for (const auto& row : TestDriver::OpenMenuRows())
            EXPECT_FALSE(row.highlighted && row.separator) << "step " << step;
    }
    TestDriver::CloseMenus();
    EXPECT_TRUE(link.frames.empty());
}

// ---- the bar from the keyboard

TEST_F(MenuBarKeys, AltThenArrowsAndEnterReachAnEntry) {
    ShowMainWindow();
    // The bar's keyboard mode starts at the entry the pointer is on, if
    // any. A click on an entry leaves the pointer there; here it passes over
    // the bar and comes to rest on the diagram, as the user's hand does.
    TestDriver::Hover(fmMain, 5, 5);
    TestDriver::Hover(fmMain->pbMatrix, 10, 10);
    TestDriver::Focus(fmMain);
    TestDriver::TapAlt(fmMain);
    EXPECT_EQ(TestDriver::MenuBarHighlight(fmMain), "File");
    // The access keys are underlined now.
    TestDriver::RenderToPng(fmMain, outputPath("main-menu-keyboard.png"));
    for (int i = 0; i < 12 && TestDriver::MenuBarHighlight(fmMain) != "Test Tone"; ++i)
        TestDriver::MenuKey(fmMain, VK_RIGHT);
    ASSERT_EQ(TestDriver::MenuBarHighlight(fmMain), "Test Tone");
    WhenModal shown(fmTest, [&] { TestDriver::CloseBox(fmTest); });
    TestDriver::MenuKey(fmMain, VK_RETURN);
    EXPECT_TRUE(shown.Done());
    EXPECT_FALSE(TestDriver::MenuOpen());
}

TEST_F(MenuBarKeys, AltWithAnAccessKeyActs) {
    ShowMainWindow();
    TestDriver::Focus(fmMain);
    WhenModal shown(fmAbout, [&] { TestDriver::CloseBox(fmAbout); });
    TestDriver::MenuKey(fmMain, 'A', ssAlt);
    EXPECT_TRUE(shown.Done()) << "Alt+A did not reach About";
    // The access key opens an entry's menu the same way.
    TestDriver::Focus(fmMain);
    TestDriver::MenuKey(fmMain, 'F', ssAlt);
    const auto rows = TestDriver::OpenMenuRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().caption, "Open");
    TestDriver::CloseMenus();
}

// ---- captions

TEST_F(Captions, WindowsShowExactlyTheirOwnCaption) {
    ShowMainWindow();
    EXPECT_EQ(TestDriver::TitleBarText(fmMain), "Tiro47 DSP Processor Editor V1.03");
    EXPECT_EQ(TestDriver::TitleBarText(fmPeqIn[0]), "Parametric EQ & Crossover: In1");
    std::string connect;
    WhenModal scan(fmNetwork, [&] { connect = TestDriver::TitleBarText(fmNetwork); });
    PressLinkButton();
    EXPECT_TRUE(scan.Done());
    EXPECT_EQ(connect, "Connect");
    backOffline();
    // The application keeps its own title for the desktop.
    EXPECT_EQ(Application->Title(), "Tiro47 DSP PROCESSOR Editor V1.03");
}

// ---- factory reset

using FactoryDefault = OnlineTest;

TEST_F(FactoryDefault, ConfirmedResetsTheUnitAndReadsItsFactorySettingsBack) {
    auto& unit = sim.Start();
    // The unit holds other settings than its factory ones.
    tiro::sim::Image current = unit.FactoryImage();
    for (size_t i = 40; i < current.size(); i += 41) current[i] = static_cast<uint8_t>(current[i] ^ 0x5A);
    unit.SetCurrentImage(current);
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !sim.Payloads(CM_MCS_READ_OUT_LEVEL).empty(); }, 10000));

    // Cancel sends nothing and polling goes on.
    size_t before = sim.Requests().size();
    WhenModal cancel(fmFactory, [&] { TestDriver::Click(fmFactory->bnCancel); });
    ASSERT_TRUE(ChooseMainMenu({"File", "Factory Default"}));
    EXPECT_TRUE(cancel.Done());
    ASSERT_TRUE(sim.WaitEverythingSent());
    EXPECT_EQ(sim.Requests().size(), before);
    EXPECT_TRUE(fmMain->tmInLevelDet->Enabled());

    // OK: polling stops and the meters clear before the unit has answered.
    const size_t first = unit.RequestCount();
    bool pollingOnAfterOk = true;
    int meterAfterOk = -1;
    WhenModal confirm(fmFactory, [&] {
        TestDriver::Click(fmFactory->btnOK);
        pollingOnAfterOk = fmMain->tmInLevelDet->Enabled();
        meterAfterOk = fmInGain->Find<TVrLevelBar>("pbLevelInA")->Position();
    });
    ASSERT_TRUE(ChooseMainMenu({"File", "Factory Default"}));
    EXPECT_TRUE(confirm.Done());
    EXPECT_FALSE(pollingOnAfterOk);
    EXPECT_EQ(meterAfterOk, 0);
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    ASSERT_TRUE(TestDriver::WaitFor(
        [&] {
            auto all = unit.Requests();
            return all.size() > first && (all.back().code == CM_MCS_READ_IN_LEVEL || all.back().code == CM_MCS_READ_OUT_LEVEL);
        },
        10000))
        << "polling did not resume";

    // 0x23, then the full read from the preset flags on, with no level
    // request until it has ended, then polling again.
    auto all = unit.Requests();
    std::vector<uint8_t> codes;
    for (size_t i = first; i < all.size(); ++i) codes.push_back(all[i].code);
    const auto reset = std::find(codes.begin(), codes.end(), CM_MCS_FACTORY_RESET);
    ASSERT_NE(reset, codes.end());
    std::vector<uint8_t> expected = {CM_MCS_FACTORY_RESET, CM_MCS_READ_PRESET_FLAGS, CM_MCS_READ_PRESET_NO};
    expected.insert(expected.end(), 12, CM_MCS_READ_PRESET_NAME);
    expected.insert(expected.end(), 45, CM_MCS_READ_BLOCK);
    expected.push_back(CM_MCS_POLL);
    ASSERT_GE(static_cast<size_t>(codes.end() - reset), expected.size() + 1);
    EXPECT_EQ(std::vector<uint8_t>(reset, reset + static_cast<long>(expected.size())), expected);
    const uint8_t after = *(reset + static_cast<long>(expected.size()));
    EXPECT_TRUE(after == CM_MCS_READ_IN_LEVEL || after == CM_MCS_READ_OUT_LEVEL) << int(after);

    // The model now holds the unit's factory settings.
    const auto model = fmMain->FUnitControl->GetImageBytes();
    const auto factory = unit.FactoryImage();
    EXPECT_TRUE(std::equal(model.begin() + 2, model.end(), factory.begin() + 2));
    EXPECT_TRUE(fmMain->tmInLevelDet->Enabled());
}

// ---- channel names for the channel-name list

TEST_F(ChannelNames, MainWindowHandsOutTheModelsNameBytes) {
    auto& model = *fmMain->FUnitControl;
    fmMain->SetLoading(1);
    model.SetChannelNameText(0, "Vocal");
    model.SetChannelNameText(17, "Effect");
    model.SetChannelNameText(33, "Zone 8");
    fmMain->SetLoading(0);
    struct Case {
        int channel;
        std::string text;
    };
    for (const Case& c : {Case{0, "Vocal"}, Case{17, "Effect"}, Case{33, "Zone 8"}}) {
        auto name = fmMain->GetChannelName(c.channel);
        ASSERT_EQ(name.size(), 8u) << c.channel;
        // The bytes inside the model, not a copy.
        EXPECT_EQ(name.data(), model.GetChannelName(static_cast<ChannelIndex>(c.channel)).data()) << c.channel;
        EXPECT_EQ(std::string(name.begin(), name.begin() + static_cast<long>(c.text.size())), c.text);
    }
    for (int outside : {-1, 34, 255, 1000}) EXPECT_TRUE(fmMain->GetChannelName(outside).empty()) << outside;
}

} // namespace

// Level polling against the simulated unit, the block labels, the menu and
// the stretching of the main window.
#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using apptest::outputPath;
using apptest::WhenModal;
using LevelPolling = apptest::EditorTest;
using DiagramLabels = apptest::EditorTest;
using MainMenu = apptest::EditorTest;
using DiagramResize = apptest::EditorTest;

// The simulated unit behind the main window's send entry: every frame the
// window sends reaches the unit, and level answers come back the way the
// answer dispatcher hands them over.
class SimulatedLink {
public:
    explicit SimulatedLink(tiro::sim::SimUnitConfig config = {}) : unit(config) {
        hook.emplace(fmMain->FLinkWrite, [this](const std::vector<uint8_t>& frame, SendMode mode) {
            sent.push_back({Clock::now(), frame[5], mode});
            tiro::sim::AnswerPlan plan = unit.HandleFrame(frame);
            std::vector<uint8_t> answer;
            for (const auto& chunk : plan.chunks) answer.insert(answer.end(), chunk.bytes.begin(), chunk.bytes.end());
            if (answer.size() < 9) return;
            const uint8_t code = answer[5];
            const size_t len = answer[4] - 1u;
            const uint8_t* payload = answer.data() + 6;
            if (code == 0x42) fmMain->ShowInputLevels(answer[3], payload, len);
            if (code == 0x43) fmMain->ShowOutputLevels(answer[3], payload, len);
        });
        fmMain->FConnected = 1;
        fmMain->FLinkUp = 1;
    }
    ~SimulatedLink() {
        fmMain->tmInLevelDet->SetEnabled(false);
        fmMain->FConnected = 0;
        fmMain->FLinkUp = 0;
    }
    struct Sent {
        Clock::time_point at;
        uint8_t code;
        SendMode mode;
    };
    std::vector<Sent> sent;
    tiro::sim::SimUnit unit;
    // Last, so that it goes first: the hook uses `sent` and `unit`.
    std::optional<apptest::ScopedHook<decltype(TfmMain::FLinkWrite)>> hook;
};

int position(TForm* form, const std::string& name) {
    auto* b = form->Find<TVrLevelBar>(name);
    EXPECT_NE(b, nullptr) << name;
    return b ? b->Position() : -1;
}

TEST_F(LevelPolling, AlternatesOutputAndInputRequestsEvery200ms) {
    SimulatedLink link;
    EXPECT_EQ(fmMain->tmInLevelDet->Interval(), 200u);
    EXPECT_FALSE(fmMain->tmInLevelDet->Enabled());
    const int first = fmMain->FLevelPollCount;
    const auto enabledAt = Clock::now();
    fmMain->tmInLevelDet->SetEnabled(true);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return link.sent.size() >= 6; }, 10000));
    fmMain->tmInLevelDet->SetEnabled(false);

    for (size_t i = 0; i < link.sent.size(); ++i) {
        const bool odd = (first + static_cast<int>(i)) % 2 != 0;
        EXPECT_EQ(link.sent[i].code, odd ? 0x42 : 0x43) << "request " << i;
        EXPECT_EQ(link.sent[i].mode, SendMode::Replaceable);
    }
    // Paced by the timer, one request a tick: the n-th goes no sooner than
    // n ticks after the timer started, less a tenth (a coarse timer may come
    // up to 5% early on every tick, and that adds up: 379.9 ms for two ticks
    // was seen). A loaded machine only makes ticks late, and a late tick is
    // followed by one on time, so gaps between requests prove nothing; the
    // count since the start does, and a request too many shows in it.
    for (size_t i = 0; i < link.sent.size(); ++i)
        EXPECT_GE(link.sent[i].at - enabledAt, std::chrono::milliseconds(180) * static_cast<int>(i + 1)) << "request " << i;
    EXPECT_EQ(fmMain->FLevelPollCount, first + static_cast<int>(link.sent.size()));
}

TEST_F(LevelPolling, MetersFollowTheUnitsLevelsThenClearWhenPollingStops) {
    SimulatedLink link;
    link.unit.ConfigureLevels([](tiro::sim::LevelGenerator& g) {
        g.SetInputLevel(0, 0.5f);     // -6.02 dB
        g.SetInputLevel(1, 0.1f);     // -20 dB
        g.SetInputLevel(9, 0.02f);    // Dante input 2, -33.98 dB
        g.SetInputLevel(16, 0.25f);   // AUX, -12.04 dB
        g.SetOutputLevel(0, 0.05f);   // -26.02 dB, whole dB -26
        g.SetOutputLevel(8, 1.0f);    // Dante output 1, 0 dB
        g.SetOutputLevel(16, 0.004f); // EFF, -47.96 dB
    });
    fmMain->tmInLevelDet->SetEnabled(true);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return link.sent.size() >= 2; }, 10000));
    fmMain->tmInLevelDet->SetEnabled(false);

    EXPECT_EQ(position(fmInGain, "pbLevelInA"), 99);
    EXPECT_EQ(position(fmInGain, "pbLevelInB"), 61);
    EXPECT_EQ(fmGateIn[0]->pbLevel->Position(), 99);
    EXPECT_EQ(fmGateIn[1]->pbLevel->Position(), 61);
    EXPECT_EQ(position(fmDanteInGain, "pbLevelInJ"), 22);
    EXPECT_EQ(fmAux->pbLevelAux->Position(), 83);
    EXPECT_EQ(fmCompAux->pbLevel->Position(), 83);
    EXPECT_EQ(position(fmOutGain, "pbLevelOutA"), 44);
    EXPECT_EQ(fmCompOut[0]->pbLevel->Position(), 44);
    EXPECT_EQ(position(fmDanteOutGain, "pbLevelOutI"), 100);
    EXPECT_EQ(fmCompOut[8]->pbLevel->Position(), 100);
    EXPECT_EQ(fmEff->pbLevelEff->Position(), 0);
    TestDriver::RenderToPng(fmInGain, outputPath("input-gain-meters.png"));

    fmMain->ResetMeters();
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(position(fmInGain, "pbLevelIn" + Letter(k)), 0);
        EXPECT_EQ(position(fmDanteInGain, "pbLevelIn" + Letter(8 + k)), 0);
        EXPECT_EQ(position(fmOutGain, "pbLevelOut" + Letter(k)), 0);
        EXPECT_EQ(position(fmDanteOutGain, "pbLevelOut" + Letter(8 + k)), 0);
        EXPECT_EQ(fmGateIn[k]->pbLevel->Position(), 0);
    }
    for (auto* w : fmCompOut) EXPECT_EQ(w->pbLevel->Position(), 0);
    EXPECT_EQ(fmAux->pbLevelAux->Position(), 83);  // the AUX meter keeps its last state
}

TEST_F(LevelPolling, UnitWithoutDanteHidesTheDanteRowsOncePerConnection) {
    tiro::sim::SimUnitConfig config;
    config.dantePresent = false;
    SimulatedLink link(config);
    fmMain->FDanteCheckPending = 1;  // the identity check passed
    fmMain->tmInLevelDet->SetEnabled(true);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return link.sent.size() >= 2; }, 10000));
    fmMain->tmInLevelDet->SetEnabled(false);

    EXPECT_EQ(fmMain->FDantePresent, 0);
    EXPECT_EQ(fmMain->FDanteCheckPending, 0);
    for (int k = 8; k < 16; ++k) {
        EXPECT_FALSE(fmMain->Find<TPanel>("plMatrixIn" + Letter(k))->Visible());
        EXPECT_FALSE(fmMain->Find<TPanel>("plMatrixOut" + Letter(k))->Visible());
    }
    EXPECT_FALSE(fmMatrix->FPageButtons[2]->Visible());
    EXPECT_FALSE(fmChNameList->Find<TEdit>("edMatrixChNameInI")->Visible());
    // The analog rows spread over the freed height.
    EXPECT_EQ(fmMain->Find<TPanel>("plMatrixInA")->Top(), 46);
    EXPECT_EQ(fmMain->Find<TPanel>("plMatrixAux")->Top(), 394);
    TestDriver::RenderToPng(fmMain, outputPath("main-window-no-dante.png"));

    // Later answers of the same connection leave the flag alone.
    link.unit.SetDantePresent(true);
    const size_t before = link.sent.size();
    fmMain->tmInLevelDet->SetEnabled(true);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return link.sent.size() >= before + 2; }, 10000));
    fmMain->tmInLevelDet->SetEnabled(false);
    EXPECT_EQ(fmMain->FDantePresent, 0);

    // The next connection asks again.
    fmMain->FDanteCheckPending = 1;
    fmMain->tmInLevelDet->SetEnabled(true);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return fmMain->FDanteCheckPending == 0; }, 10000));
    fmMain->tmInLevelDet->SetEnabled(false);
    EXPECT_EQ(fmMain->FDantePresent, 1);
    EXPECT_TRUE(fmMain->Find<TPanel>("plMatrixInP")->Visible());
    EXPECT_TRUE(fmMatrix->FPageButtons[2]->Visible());
    EXPECT_TRUE(fmChNameList->Find<TEdit>("edMatrixChNameInI")->Visible());
    EXPECT_EQ(fmChNameList->ClientHeight(), 473);
    EXPECT_EQ(fmMain->Find<TPanel>("plMatrixInA")->Top(), 26);
}

// ---- block labels

// Every block the diagram shows opens its window at the user's click. The
// blocks it keeps hidden (the AUX bus's PEQ, camera and compressor, the
// whole EFF row) are out of the user's reach; their handlers, called as
// such, name the same windows should they ever be shown. The test-signal
// label shows only while a test signal replaces the inputs.
TEST_F(DiagramLabels, EachLabelOpensItsWindow) {
    struct Case {
        const char* label;
        TForm* window;
    };
    const std::vector<Case> shown = {
        {"lbMatrixGainInC", fmInGain},       {"lbMatrixGateInB", fmGateIn[1]},   {"lbMatrixFbqInH", fmGateIn[7]},
        {"lbMatrixPeqInA", fmPeqIn[0]},       {"lbMatrixHpLpInE", fmPeqIn[4]},    {"lbMatrixSelInD", fmAux},
        {"lbMatrixGainAux", fmAux},           {"lbMatrixAutoMixAux", fmAux},      {"lbMatrixDanteInI", fmDanteInGain},
        {"lbMatrixGainInK", fmDanteInGain},   {"lbMatrixPhaseInP", fmDanteInGain}, {"lbMatrixXoverOutA", fmPeqOut[0]},
        {"lbMatrixPeqOutH", fmPeqOut[7]},     {"lbMatrixXoverOutI", fmPeqOutDante[0]}, {"lbMatrixPeqOutP", fmPeqOutDante[7]},
        {"lbMatrixGainOutB", fmOutGain},      {"lbMatrixPhaseOutC", fmOutGain},   {"lbMatrixMuteOutD", fmOutGain},
        {"lbMatrixGainOutJ", fmDanteOutGain}, {"lbMatrixMuteOutP", fmDanteOutGain}, {"lbMatrixCompOutA", fmCompOut[0]},
        {"lbMatrixCompOutP", fmCompOut[15]},  {"lbMatrixDelayOutE", fmOutDelay},  {"lbMatrixDelayOutL", fmDanteDelay},
        {"lbMatrix", fmMatrix},               {"lbInSource", fmMatrix},
    };
    const std::vector<Case> hidden = {
        {"lbMatrixCameraAux", fmAux}, {"lbMatrixPeqAux", fmPeqAux}, {"lbMatrixCompAux", fmCompAux},
        {"lbMatrixGainEff", fmEff},   {"lbMatrixEfxEff", fmEff},    {"lbMatrixPeqEff", fmPeqEff},
    };
    apptest::RefreshWith([](LUnitControl& m) { m.SetTestSource(1); });
    for (const auto& c : shown) {
        auto* label = fmMain->Find<TLabel>(c.label);
        ASSERT_NE(label, nullptr) << c.label;
        ASSERT_FALSE(c.window->Visible()) << c.label;
        EXPECT_EQ(label->Cursor(), crHandPoint) << c.label << " does not show the hand over it";
        TestDriver::Click(label);
        EXPECT_TRUE(c.window->Visible()) << c.label << " did not open " << c.window->Name();
        c.window->Hide();
    }
    for (const auto& c : hidden) {
        auto* label = fmMain->Find<TLabel>(c.label);
        ASSERT_NE(label, nullptr) << c.label;
        TestDriver::MissesExpected unreachable;
        EXPECT_EQ(TestDriver::Click(label), TestDriver::Reach::Hidden) << c.label;
        EXPECT_FALSE(c.window->Visible()) << c.label;
        label->Click();
        EXPECT_TRUE(c.window->Visible()) << c.label << "'s handler did not open " << c.window->Name();
        c.window->Hide();
    }
    TestDriver::Click(fmMain->pbMatrix);
    EXPECT_TRUE(fmMatrix->Visible());
    fmMatrix->Hide();
}

TEST_F(DiagramLabels, FixedCaptionsAndChannelTags) {
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixHpLpInA")->Caption(), "HPF");
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixXoverOutA")->Caption(), "XOVER");
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixXoverOutI")->Caption(), "HPF");
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixPeqOutI")->Caption(), "LPF");
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameAux")->Caption(), "AutoMix");
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrix")->Caption(), "MATRIX");
    EXPECT_EQ(fmMain->lbBottomName->Caption(), "32 BIT DIGITAL DSP PROCESSOR");
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixGateInC")->Tag(), 2);
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixDanteInI")->Tag(), 8);
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixCompOutP")->Tag(), 33);
    EXPECT_NE(fmMain->Find<TShape>("spMatrixCompOutP"), nullptr);
    EXPECT_FALSE(fmMain->Find<TPanel>("plMatrixEff")->Visible());
    EXPECT_FALSE(fmMain->Find<TLabel>("lbMatrixCompAux")->Visible());
}

TEST_F(DiagramLabels, ChannelNameOpensTheRenameDialogForThatChannel) {
    struct Case {
        const char* label;
        const char* caption;
        int channel;
    };
    const Case cases[] = {{"lbMatrixChNameInB", "In2:", 1}, {"lbMatrixChNameInJ", "DIn2:", 9},
                          {"lbMatrixChNameOutC", "Out3:", 20}, {"lbMatrixChNameOutP", "DOut8:", 33}};
    for (const auto& c : cases) {
        auto* label = fmMain->Find<TLabel>(c.label);
        label->SetCaption("Name " + std::to_string(c.channel));
        std::string shown, text;
        WhenModal rename(fmChannelName, [&] {
            shown = fmChannelName->lbChannel->Caption();
            text = fmChannelName->edName->Text();
            TestDriver::Click(fmChannelName->bnCancel);
        });
        TestDriver::Click(label);
        EXPECT_TRUE(rename.Done()) << c.label;
        EXPECT_EQ(shown, c.caption);
        EXPECT_EQ(text, "Name " + std::to_string(c.channel));
        EXPECT_EQ(fmChannelName->FChannel, c.channel);
    }
    fmMain->ShowChannelNames();
    // A sender that is not a label opens nothing.
    fmMain->lbMatrixChNameClick(fmMain->pbMatrix);
    fmMain->lbMatrixGateInClick(nullptr);
    EXPECT_FALSE(fmChannelName->Visible());
}

// ---- menu

TEST_F(MainMenu, EachItemOpensItsDialog) {
    struct Case {
        TMenuItem* item;
        TForm* dialog;
    };
    const std::vector<Case> cases = {
        {fmMain->Link, fmLinkSel},       {fmMain->Copy, fmCopy},         {fmMain->Lock, fmLockSetup},
        {fmMain->NetworkSetup, fmNetworkSetup}, {fmMain->TestTone, fmTest}, {fmMain->ChNameList, fmChNameList},
        {fmMain->SubCtrl, fmSubCtrl},     {fmMain->About, fmAbout},       {fmMain->Exit, fmExit},
    };
    // Each closed as the user closes any window: the window manager's close
    // (its box, or its key where the window shows none).
    for (const auto& c : cases) {
        EXPECT_TRUE(c.item->OnClick != nullptr) << c.item->Name();
        WhenModal close(c.dialog, [&] { EXPECT_EQ(TestDriver::CloseBox(c.dialog), TestDriver::Reach::Target); });
        EXPECT_TRUE(apptest::ChooseMainMenu(c.item)) << c.item->Name();
        EXPECT_TRUE(close.Done()) << c.item->Name() << " did not open " << c.dialog->Name();
    }
    // No mouse or key reaches the code table (its Help menu is hidden): its item's handler alone.
    WhenModal close(fmRs232CodeEnglish, [&] { TestDriver::CloseBox(fmRs232CodeEnglish); });
    fmMain->Rs232Code->Click();
    EXPECT_TRUE(close.Done());
    for (TMenuItem* item : {fmMain->Open, fmMain->Save, fmMain->Upload, fmMain->Download, fmMain->Exit})
        EXPECT_TRUE(item->OnClick != nullptr) << item->Name();
    for (TMenuItem* item : {fmMain->SettingID, fmMain->LanguageSel, fmMain->Help, fmMain->BlockDiagram, fmMain->Connect})
        EXPECT_FALSE(item->Visible()) << item->Name();
}

// The ID and address fields of the network-setup dialog, by the link and
// the address mode: over USB always editable; over a serial or network link
// nothing while on-line; off-line the address only when set by hand.
TEST_F(MainMenu, NetworkSetupEnablesFieldsByLinkAndState) {
    TForm* dlg = fmNetworkSetup;
    // The dialog's own layout comes with the network-setup window; the fields
    // this handler sets are found by name.
    if (!dlg->Find<TControl>("edId")) {
        dlg->Add<TGroupBox>("gbIpSetting", {8, 8, 10, 10});
        dlg->Add<TGroupBox>("gbIdSetting", {8, 20, 10, 10});
        dlg->Add<TRadioButton>("rbManualSetting", {8, 40, 10, 10}, {.Checked = true});
        dlg->Add<TRadioButton>("rbAutoSetting", {8, 52, 10, 10});
        for (const char* e : {"edIp1", "edIp2", "edIp3", "edIp4", "edId"}) dlg->Add<TEdit>(e, {8, 64, 10, 10});
    }
    auto* autoAddress = dlg->Find<TRadioButton>("rbAutoSetting");
    auto* manual = dlg->Find<TRadioButton>("rbManualSetting");
    struct Case {
        const char* what;
        const char* button;
        const char* port;
        bool usbLink;
        bool automatic;
        bool groups;
        bool edits;
    };
    const Case cases[] = {
        {"network on-line", "OnLine", "IP : 192.168.1.101", false, false, false, false},
        {"serial on-line", "OnLine", "Connected Port => /dev/pts/3", false, false, false, false},
        {"USB on-line", "OnLine", "Connected Port => USB", true, false, true, true},
        {"off-line, manual address", "OffLine", "", false, false, true, true},
        {"off-line, automatic address", "OffLine", "", false, true, true, false},
        // The USB link is open while its unit is still being identified.
        {"USB link open, not yet on-line, automatic address", "OffLine", "", true, true, true, true},
    };
    for (const auto& c : cases) {
        fmMain->rzbMenuLink->SetCaption(c.button);
        fmMain->lbLinkPort->SetCaption(c.port);
        // A link that is never opened: it only has to be held.
        if (c.usbLink)
            fmMain->FUsbProc = std::make_unique<tiro::link::LUsbProc>(fmMain->MessagesShared(),
                                                                      [](std::span<const uint8_t>) {}, 1);
        autoAddress->SetChecked(c.automatic);
        manual->SetChecked(!c.automatic);
        WhenModal close(dlg, [&] { TestDriver::Click(fmNetworkSetup->bnExit); });
        EXPECT_TRUE(apptest::ChooseMainMenu({"Setting ID/IP"}));
        EXPECT_TRUE(close.Done()) << c.what;
        for (const char* g : {"gbIpSetting", "gbIdSetting", "rbManualSetting", "rbAutoSetting"})
            EXPECT_EQ(dlg->Find<TControl>(g)->Enabled(), c.groups) << c.what << " " << g;
        for (const char* e : {"edIp1", "edIp4", "edId"}) {
            EXPECT_EQ(dlg->Find<TControl>(e)->Enabled(), c.edits) << c.what << " " << e;
            EXPECT_EQ(dlg->Find<TControl>(e)->Color(), c.edits ? clWindow : clSilver) << c.what << " " << e;
        }
        fmMain->FUsbProc.reset();
    }
    fmMain->rzbMenuLink->SetCaption("OffLine");
    fmMain->lbLinkPort->SetCaption("");
    autoAddress->SetChecked(false);
    manual->SetChecked(true);
}

TEST_F(MainMenu, PresetButtonsTitleTheirList) {
    std::string title;
    WhenModal store(fmStorePreset, [&] {
        title = fmStorePreset->lPresetSelect->Caption();
        TestDriver::Click(fmStorePreset->bnCancel);
    });
    TestDriver::Click(fmMain->bStore);
    EXPECT_TRUE(store.Done());
    EXPECT_EQ(title, "Store Preset");
    WhenModal recall(fmRecallPreset, [&] {
        title = fmRecallPreset->lPresetSelect->Caption();
        TestDriver::Click(fmRecallPreset->bnCancel);
    });
    TestDriver::Click(fmMain->bRecall);
    EXPECT_TRUE(recall.Done());
    EXPECT_EQ(title, "Recall Preset");
}

TEST_F(MainMenu, WorkingStatusWithALinkSendsForcedAndTicksOne) {
    std::vector<std::pair<std::vector<uint8_t>, SendMode>> frames;
    unsigned timeout = 0;
    {
        apptest::ScopedHook write(fmMain->FLinkWrite,
                                  [&](const std::vector<uint8_t>& f, SendMode m) { frames.emplace_back(f, m); });
        apptest::ScopedHook wait(fmMain->FLinkTimeout, [&](unsigned ms) { timeout = ms; });
        EXPECT_TRUE(apptest::ChooseMainMenu({"Working Status", "U01"}));
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].first[5], 0x6A);
    EXPECT_EQ(frames[0].first[6], 2);
    EXPECT_EQ(frames[0].second, SendMode::Forced);
    EXPECT_EQ(timeout, 10000u);
    EXPECT_TRUE(fmMain->U01->Checked());
    EXPECT_FALSE(fmMain->Memorize->Checked());
    EXPECT_FALSE(fmMain->Forget->Checked());
    fmMain->MemorizeClick(fmMain->pbMatrix);  // not a menu item: nothing
    EXPECT_TRUE(fmMain->U01->Checked());
    EXPECT_TRUE(apptest::ChooseMainMenu({"Working Status", "Forget"}));
}

// ---- stretching

TEST_F(DiagramResize, StretchesAndReturnsToTheDesignLayout) {
    fmMain->SetLoading(1);
    fmMain->FUnitControl->SetMatrix(18, 0x10001);
    fmMain->FUnitControl->SetMatrix(20, 0x3);
    fmMain->FUnitControl->SetMatrix(27, 0x100);
    fmMain->FUnitControl->SetChannelNameText(0, "Vocal");
    fmMain->FUnitControl->SetChannelNameText(18, "Main L");
    fmMain->SetLoading(0);
    fmMain->ShowChannelNames();
    TestDriver::RenderToPng(fmMain, outputPath("main-window-design.png"));

    fmMain->SetClientSize(1054 + 300, 509 + 200);
    fmMain->FormResize(fmMain);
    EXPECT_EQ(fmMain->FDiagramStretch, 200);
    EXPECT_EQ(fmMain->pbMatrix->Height(), 587);
    EXPECT_EQ(fmMain->pbMatrix->Left(), 526);
    EXPECT_EQ(fmMain->Find<TPanel>("plMatrixInA")->Top(), 37);   // 26 + 200 / 18
    EXPECT_EQ(fmMain->Find<TPanel>("plMatrixOutA")->Top(), 59);  // 48 + 200 / 17
    EXPECT_EQ(fmMain->Find<TPanel>("plMatrixOutA")->Left(), 730);
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixSelInA")->Left(), 362 + 100 * 7 / 8);
    EXPECT_EQ(fmMain->rzbMenuLink->Left(), 1080);
    TestDriver::RenderToPng(fmMain, outputPath("main-window-stretched.png"));

    // Smaller than the design size: back to the design layout.
    fmMain->SetClientSize(900, 450);
    fmMain->FormResize(fmMain);
    EXPECT_EQ(fmMain->FDiagramStretch, 0);
    EXPECT_EQ(fmMain->pbMatrix->Height(), 387);
    EXPECT_EQ(fmMain->pbMatrix->Left(), 426);
    EXPECT_EQ(fmMain->Find<TPanel>("plMatrixInA")->Top(), 26);
    EXPECT_EQ(fmMain->Find<TPanel>("plMatrixOutA")->Left(), 530);
    EXPECT_EQ(fmMain->rzbMenuLink->Left(), 880);
}

} // namespace

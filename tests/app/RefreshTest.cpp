// The main window refilling every window from the model without a word to
// the unit, the dynamics edits that keep quiet meanwhile, and the reload
// flags a change on a linked channel leaves on the windows of its group.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace apptest;

constexpr std::uint8_t kCompCode = mcs_code::kComp;
constexpr std::uint8_t kGateCode = mcs_code::kGate;

using ConnectedMain = SeeminglyConnected;

TEST_F(ConnectedMain, RefreshSendsNothingAndAlwaysEndsLoading) {
    std::vector<int> loads;
    for (auto* w : fmPeqIn) loads.push_back(w->LoadCount());
    for (auto* w : fmCompOut) loads.push_back(w->LoadCount());
    for (auto* w : fmGateIn) loads.push_back(w->LoadCount());
    // File > Open holds the flag around its whole run; the pass clears it.
    fmMain->SetLoading(1);
    fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());
    EXPECT_FALSE(fmMain->IsLoading());
    EXPECT_TRUE(link.frames.empty()) << link.frames.size() << " frames sent during the refresh";
    std::vector<int> after;
    for (auto* w : fmPeqIn) after.push_back(w->LoadCount());
    for (auto* w : fmCompOut) after.push_back(w->LoadCount());
    for (auto* w : fmGateIn) after.push_back(w->LoadCount());
    for (size_t i = 0; i < loads.size(); ++i) EXPECT_EQ(after[i], loads[i] + 1) << "window " << i;

    // No model to show: still not left loading.
    fmMain->SetLoading(1);
    fmMain->RefreshAllFromModel(nullptr);
    EXPECT_FALSE(fmMain->IsLoading());
}

TEST_F(ConnectedMain, PresetLabelsAndWorkingStatusFollowTheModel) {
    LUnitControl& model = *fmMain->FUnitControl;

    struct Case {
        int preset;
        const char* label;
    };
    for (const Case& c : {Case{0, "F00   :"}, Case{3, "U03   : "}, Case{12, "U12   : "}}) {
        fmMain->FCurrentPreset = c.preset;
        fmMain->RefreshAllFromModel(&model);
        EXPECT_EQ(fmMain->lbPstNum->Caption(), c.label);
    }

    // A full 14-character name: the bytes after it in the image are not blank
    // and must not show.
    const std::string full = "ABCDEFGHIJKLMN";
    PresetName name;
    std::copy(full.begin(), full.end(), name.begin());
    model.SetPresetName(name);
    fmMain->RefreshAllFromModel(&model);
    EXPECT_EQ(fmMain->lbPstName->Caption(), full);

    struct Status {
        std::uint16_t status;
        bool memorize, forget, u01;
    };
    for (const Status& s : {Status{0, true, false, false}, Status{1, false, true, false}, Status{2, false, false, true},
                            Status{3, false, false, false}}) {
        model.SetWorkingStatus(s.status);
        fmMain->RefreshAllFromModel(&model);
        EXPECT_EQ(fmMain->Memorize->Checked(), s.memorize) << s.status;
        EXPECT_EQ(fmMain->Forget->Checked(), s.forget) << s.status;
        EXPECT_EQ(fmMain->U01->Checked(), s.u01) << s.status;
    }
    EXPECT_TRUE(link.frames.empty());
}

// While the windows are being filled their sliders must not write back;
// afterwards one edit stores one field and sends the whole record.
TEST_F(ConnectedMain, DynamicsEditsKeepQuietWhileLoading) {
    LUnitControl& model = *fmMain->FUnitControl;
    CompParams comp0 = model.GetCompressor(18);
    comp0.Ratio = 2;
    comp0.Threshold = 100;
    GateParams gate0 = model.GetGate(2);
    gate0.Hold = 10;
    gate0.Threshold = 100;

    struct Case {
        const char* what;
        std::function<void()> edit;
        std::function<bool()> stored;
        std::uint8_t code;
        std::uint8_t channel;
    };
    const Case cases[] = {
        {"compressor threshold", [] { fmMain->SetCompParam(18, 0, -20); },
         [&] { return model.GetCompressor(18).Threshold == 160; }, kCompCode, 18},
        {"compressor ratio", [] { fmMain->SetCompParam(18, 3, 5); },
         [&] { return model.GetCompressor(18).Ratio == 5; }, kCompCode, 18},
        {"gate threshold", [] { fmMain->SetGateParam(2, 0, 10); },
         [&] { return model.GetGate(2).Threshold == 190; }, kGateCode, 2},
        {"gate hold", [] { fmMain->SetGateParam(2, 3, 15); },
         [&] { return model.GetGate(2).Hold == 15; }, kGateCode, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.frames.clear();
        fmMain->SetLoading(1);
        model.SetCompressor(18, comp0);
        model.SetGate(2, gate0);
        c.edit();
        fmMain->SetLoading(0);
        EXPECT_FALSE(c.stored());
        EXPECT_TRUE(link.frames.empty());

        c.edit();
        EXPECT_TRUE(c.stored());
        ASSERT_EQ(link.frames.size(), 1u);
        EXPECT_EQ(link.frames[0][5], c.code);
        EXPECT_EQ(link.frames[0][6], c.channel);
    }
    // Selectors the windows never use change and send nothing.
    link.frames.clear();
    fmMain->SetLoading(1);
    model.SetCompressor(18, comp0);
    fmMain->SetLoading(0);
    fmMain->SetCompParam(18, 4, 1);
    fmMain->SetGateParam(2, -1, 1);
    fmMain->SetGateParam(18, 0, 1);  // no gate on an output
    EXPECT_TRUE(link.frames.empty());
}

// Shown windows paint what a refresh changed, at the next paint and once,
// and nothing at all when the model did not change.
TEST_F(ConnectedMain, ARefreshPaintsOnlyWhatItChanged) {
    LUnitControl& model = *fmMain->FUnitControl;
    std::vector<TModelWindow*> windows;
    for (const auto& c : Application->Components())
        if (auto* w = dynamic_cast<TModelWindow*>(c.get())) windows.push_back(w);
    for (TModelWindow* w : windows) ShowWindow(w);
    fmMain->RefreshAllFromModel(&model);
    TestDriver::RunPendingEvents();

    const auto unchanged = TestDriver::PaintsDuring([&] { fmMain->RefreshAllFromModel(&model); });
    std::string names;
    for (const auto& n : unchanged) names += n + " ";
    EXPECT_TRUE(unchanged.empty()) << unchanged.size() << " paints: " << names;

    // One band of In3 changed: that window's plot is painted, once.
    auto& gain = model.GetImage().Inputs[2].Bands[3].Gain;
    gain = static_cast<std::uint16_t>(gain == 180 ? 60 : 180);
    const auto changed = TestDriver::PaintsDuring([&] { fmMain->RefreshAllFromModel(&model); });
    EXPECT_EQ(std::count(changed.begin(), changed.end(), "fftDraw"), 1);
    EXPECT_TRUE(link.frames.empty());
}

// What a window shows: each control's name, text, place and state, and the
// plot as painted.
std::string shownState(TModelWindow* w, TControl* plot) {
    std::ostringstream out;
    for (const auto& c : w->Components()) {
        auto* control = dynamic_cast<TControl*>(c.get());
        if (!control) continue;
        out << control->Name() << " '" << control->Caption() << "' " << control->Left() << ',' << control->Top()
            << (control->Visible() ? " shown" : "") << (control->Enabled() ? "" : " disabled");
        if (auto* slider = dynamic_cast<TTrackBar*>(control)) out << " @" << slider->Position();
        if (auto* arrow = dynamic_cast<TUpDown*>(control)) out << " @" << arrow->Position();
        if (auto* button = dynamic_cast<TRzBmpButton*>(control)) out << (button->Down() ? " down" : "");
        out << '\n';
    }
    if (plot) {
        const std::string path = outputPath("refresh-hidden-" + w->Name() + ".png");
        EXPECT_TRUE(TestDriver::RenderControlToPng(plot, path));
        std::ifstream in(path, std::ios::binary);
        const std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        out << "plot " << png.size() << ' ' << std::hash<std::string>{}(png) << '\n';
    }
    return out.str();
}

// A window refreshed while hidden shows, once on screen, the model as it is
// then: the same as a window refreshed while shown. Showing it sends and
// stores nothing and is not a load of its own.
TEST_F(ConnectedMain, AWindowRefreshedWhileHiddenShowsTheModelOfItsShow) {
    LUnitControl& model = *fmMain->FUnitControl;
    const struct {
        const char* what;
        TModelWindow* window;
        TControl* plot;
        std::function<void(PresetImage&)> change;
    } cases[] = {
        {"input equaliser", fmPeqIn[4], fmPeqIn[4]->fftDraw,
         [](PresetImage& img) {
             img.Inputs[4].Bands[0].Gain = 200;
             img.Inputs[4].Bands[2].Freq = 40;
             img.Inputs[4].Crossover.HighPassFreq = 90;
         }},
        {"Dante crossover", fmPeqOutDante[2], fmPeqOutDante[2]->fftDraw,
         [](PresetImage& img) {
             img.DanteOutputs[2].Crossover.HighPassFreq = 120;
             img.DanteOutputs[2].Crossover.LowPassType = 3;
         }},
        {"output equaliser", fmPeqOut[6], fmPeqOut[6]->fftDraw,
         [](PresetImage& img) {
             img.Outputs[6].Bands[4].Type = 2;
             img.Outputs[6].Crossover.LowPassFreq = 150;
             img.EqBypass.Outputs |= 1u << 6;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link.frames.clear();
        c.window->Hide();
        RefreshDefaults();
        const std::string before = [&] {
            ShowWindow(c.window);
            TestDriver::RunPendingEvents();
            const std::string s = shownState(c.window, c.plot);
            c.window->Hide();
            return s;
        }();
        fmMain->RefreshAllFromModel(&model);
        const int loads = c.window->LoadCount();
        const auto bytes = model.GetImageBytes();
        const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
        // Changed after the refresh, as an edit elsewhere or a reload does.
        fmMain->SetLoading(1);
        c.change(model.GetImage());
        fmMain->SetLoading(0);
        const auto changed = model.GetImageBytes();
        const std::vector<std::uint8_t> changedImage(changed.begin(), changed.end());

        ShowWindow(c.window);
        TestDriver::RunPendingEvents();
        const std::string shown = shownState(c.window, c.plot);
        EXPECT_NE(shown, before) << "the change does not show";
        EXPECT_EQ(c.window->LoadCount(), loads);
        EXPECT_TRUE(link.frames.empty());
        const auto after = model.GetImageBytes();
        EXPECT_TRUE(std::equal(after.begin(), after.end(), changedImage.begin()));

        fmMain->RefreshAllFromModel(&model);
        TestDriver::RunPendingEvents();
        EXPECT_EQ(shown, shownState(c.window, c.plot));
        c.window->Hide();
        EXPECT_NE(image, changedImage);
    }
}

// The gate and compressor windows' loads move their sliders, whose handlers
// flag the windows of the link group: a refresh does that for hidden
// windows too.
TEST_F(ConnectedMain, ARefreshOfHiddenDynamicsWindowsFlagsTheirLinkGroups) {
    const struct {
        const char* what;
        std::function<void(PresetImage&)> change;
        std::function<int(int)> flag;
    } cases[] = {
        {"gate threshold of In3, linked with In4",
         [](PresetImage& img) {
             img.Inputs[2].Link = 0x000C;
             img.Inputs[2].Gate.Threshold = static_cast<std::uint16_t>(img.Inputs[2].Gate.Threshold == 40 ? 60 : 40);
         },
         [](int k) { return fmGateIn[k]->FNeedReload; }},
        {"compressor release of Out6, linked with Out7",
         [](PresetImage& img) {
             img.Outputs[5].Link = 0x0060;
             img.Outputs[5].Comp.Release = static_cast<std::uint16_t>(img.Outputs[5].Comp.Release == 20 ? 30 : 20);
         },
         [](int k) { return fmCompOut[k]->FNeedReload; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefreshDefaults();
        for (auto* w : fmGateIn) w->FNeedReload = 0;
        for (auto* w : fmCompOut) w->FNeedReload = 0;
        RefreshWith([&](LUnitControl& m) { c.change(m.GetImage()); });
        std::vector<int> flagged;
        for (int k = 0; k < 8; ++k)
            if (c.flag(k)) flagged.push_back(k);
        const std::vector<int> group = c.what[0] == 'g' ? std::vector<int>{2, 3} : std::vector<int>{5, 6};
        EXPECT_EQ(flagged, group);
        EXPECT_TRUE(link.frames.empty());
    }
}

// ---- link groups

enum class Reload { PeqIn, PeqOut, Gate, Fbq, Comp };

// The reload flags of every per-channel window, a bit per window letter.
struct Flags {
    unsigned peqIn = 0, peqOut = 0, gate = 0, comp = 0, peqDante = 0;
    bool operator==(const Flags&) const = default;
};

Flags readFlags() {
    Flags f;
    for (int k = 0; k < 8; ++k) {
        if (fmPeqIn[k]->FNeedReload) f.peqIn |= 1u << k;
        if (fmPeqOut[k]->FNeedReload) f.peqOut |= 1u << k;
        if (fmGateIn[k]->FNeedReload) f.gate |= 1u << k;
        if (fmPeqOutDante[k]->FNeedReload) f.peqDante |= 1u << k;
    }
    for (int k = 0; k < 16; ++k)
        if (fmCompOut[k]->FNeedReload) f.comp |= 1u << k;
    return f;
}

void clearFlags() {
    for (int k = 0; k < 8; ++k) {
        fmPeqIn[k]->FNeedReload = 0;
        fmPeqOut[k]->FNeedReload = 0;
        fmGateIn[k]->FNeedReload = 0;
        fmPeqOutDante[k]->FNeedReload = 0;
    }
    for (auto* w : fmCompOut) w->FNeedReload = 0;
}

void eachAlone(std::array<LinkMask, 16>& m) {
    for (int k = 0; k < 8; ++k) m[k] = m[8 + k] = static_cast<LinkMask>(1u << k);
}

class LinkGroups : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        link.Attach();
        clearFlags();
    }
    void TearDown() override {
        EditorTest::TearDown();
        clearFlags();
    }
    static ChannelIndex channelOf(int i) { return static_cast<ChannelIndex>(i < 8 ? i : 18 + i - 8); }
    // Masks of inputs 0..7, then of outputs 18..25.
    void setMasks(const std::array<LinkMask, 16>& masks) {
        for (int i = 0; i < 16; ++i) fmMain->FUnitControl->SetLinkMask(channelOf(i), masks[i]);
    }
    LinkRecorder link;
};

TEST_F(LinkGroups, ReloadFlagsTheWindowsOfTheGroup) {
    std::array<LinkMask, 16> unlinked{};
    eachAlone(unlinked);

    // Inputs 2, 3 and 5 led by input 2; outputs 1 and 2 led by output 1,
    // with bits above the eight outputs in the leader's mask.
    auto leaders = unlinked;
    leaders[2] = 0x002C;
    leaders[3] = leaders[5] = 0;
    leaders[8] = 0x0303;
    leaders[9] = 0;
    // Input 4 in no mask; input 1 held only by a higher input's mask.
    auto orphans = unlinked;
    orphans[4] = 0;
    orphans[1] = 0;
    orphans[6] = 0x0042;
    // Everything linked, for the channels that must flag nothing.
    std::array<LinkMask, 16> all{};
    all.fill(0x00FF);

    struct Case {
        const char* what;
        const std::array<LinkMask, 16>* masks;
        Reload op;
        int channel;
        Flags flags;
    };
    const Case cases[] = {
        {"member of a group", &leaders, Reload::PeqIn, 5, {.peqIn = 0x2C}},
        {"leader of a group", &leaders, Reload::PeqIn, 2, {.peqIn = 0x2C}},
        {"gate of a member", &leaders, Reload::Gate, 3, {.gate = 0x2C}},
        {"feedback level of a member", &leaders, Reload::Fbq, 5, {.gate = 0x2C}},
        {"unlinked input", &leaders, Reload::PeqIn, 0, {.peqIn = 0x01}},
        {"unlinked gate", &unlinked, Reload::Gate, 7, {.gate = 0x80}},
        {"input in no mask", &orphans, Reload::PeqIn, 4, {.peqIn = 0x10}},
        {"gate in no mask", &orphans, Reload::Gate, 4, {.gate = 0x10}},
        // The model looks only below a channel; the gates look at all eight.
        {"held only from above", &orphans, Reload::PeqIn, 1, {.peqIn = 0x02}},
        {"gate held only from above", &orphans, Reload::Gate, 1, {.gate = 0x42}},
        {"output member", &leaders, Reload::PeqOut, 19, {.peqOut = 0x03}},
        {"output compressor", &leaders, Reload::Comp, 19, {.comp = 0x03}},
        {"EFF", &all, Reload::PeqOut, 17, {}},
        {"EFF as input", &all, Reload::PeqIn, 17, {}},
        {"below the outputs", &all, Reload::Comp, 17, {}},
        {"first Dante output", &all, Reload::PeqOut, 26, {}},
        {"first Dante compressor", &all, Reload::Comp, 26, {}},
        {"last Dante compressor", &all, Reload::Comp, 33, {}},
        {"Dante input", &all, Reload::Gate, 8, {}},
        {"no channel", &all, Reload::PeqIn, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", channel " << c.channel);
        setMasks(*c.masks);
        clearFlags();
        switch (c.op) {
        case Reload::PeqIn: fmMain->ReloadLinkedPeqIn(c.channel); break;
        case Reload::PeqOut: fmMain->ReloadLinkedPeqOut(c.channel); break;
        case Reload::Gate: fmMain->ReloadLinkedGate(c.channel); break;
        case Reload::Fbq: fmMain->ReloadLinkedFbq(c.channel); break;
        case Reload::Comp: fmMain->ReloadLinkedComp(c.channel); break;
        }
        const Flags got = readFlags();
        EXPECT_EQ(got.peqIn, c.flags.peqIn);
        EXPECT_EQ(got.peqOut, c.flags.peqOut);
        EXPECT_EQ(got.gate, c.flags.gate);
        EXPECT_EQ(got.comp, c.flags.comp);
        EXPECT_EQ(got.peqDante, 0u);
    }
    // The Dante channels' windows have all been spared.
    for (int k = 26; k < 34; ++k) fmMain->ReloadLinkedComp(k);
    EXPECT_EQ(readFlags().comp & 0xFF00u, 0u);
}

// The flags as the user meets them: after a change, the other windows of the
// changed channel's group reload when brought up. Masks from a file or the
// unit can leave a channel in no mask at all; a change on it is stored for
// that channel alone, so no other window reloads, neither the last input's
// nor those of the group just below it.
TEST_F(LinkGroups, OnlyTheChangedGroupsWindowsReloadWhenBroughtUp) {
    struct Family {
        const char* name;
        std::function<TModelWindow*(int k)> window;
        std::function<TUpDown*(int k)> stepper;
        std::function<std::string(int k)> shown;
        std::function<unsigned(const Flags&)> flagsOf;
        int firstChannel;
    };
    const Family families[] = {
        {"gates", [](int k) { return fmGateIn[k]; }, [](int k) { return fmGateIn[k]->udGateAttack; },
         [](int k) { return fmGateIn[k]->edGateAttack->Text(); }, [](const Flags& f) { return f.gate; }, 0},
        {"compressors", [](int k) { return fmCompOut[k]; }, [](int k) { return fmCompOut[k]->udCompRatio; },
         [](int k) { return fmCompOut[k]->edCompRatio->Text(); }, [](const Flags& f) { return f.comp; }, 18},
    };
    const struct {
        const char* what;
        int changed;
        unsigned flagged;
        std::vector<int> reloaded, kept;
    } cases[] = {
        {"the fifth, led by the third", 4, 0x14, {2}, {3, 7}},
        {"the fourth, in no mask", 3, 0x08, {}, {2, 4, 7}},
    };
    for (const Family& f : families) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << f.name << ": " << c.what);
            // As a file or the unit leaves them: the third channel of each
            // kind leads the third and the fifth; no mask holds the fourth.
            RefreshWith([](LUnitControl& m) {
                m.LoadDefaults();
                auto& img = m.GetImage();
                img.Inputs[2].Link = img.Outputs[2].Link = 0x0014;
                img.Inputs[3].Link = img.Outputs[3].Link = 0;
                img.Inputs[4].Link = img.Outputs[4].Link = 0;
            });
            clearFlags();
            TModelWindow* edited = f.window(c.changed);
            link.frames.clear();
            ShowWindow(edited);
            TestDriver::ClickUpDown(f.stepper(c.changed), +1);
            ASSERT_EQ(link.frames.size(), 1u);
            EXPECT_EQ(f.flagsOf(readFlags()), c.flagged);
            const std::string changed = f.shown(c.changed);

            for (int k : c.reloaded) {
                const int loads = f.window(k)->LoadCount();
                link.frames.clear();
                ShowWindow(f.window(k));
                EXPECT_EQ(f.window(k)->LoadCount(), loads + 1) << "window " << k + 1;
                EXPECT_EQ(f.shown(k), changed) << "window " << k + 1;
                // The reload writes back its own channel's record, no other.
                for (const auto& frame : link.frames) EXPECT_EQ(frame[6], f.firstChannel + k) << "window " << k + 1;
            }
            link.frames.clear();
            for (int k : c.kept) {
                const int loads = f.window(k)->LoadCount();
                ShowWindow(f.window(k));
                EXPECT_EQ(f.window(k)->LoadCount(), loads) << "window " << k + 1;
                EXPECT_NE(f.shown(k), changed) << "window " << k + 1;
            }
            EXPECT_TRUE(link.frames.empty());
            for (int k = 0; k < 8; ++k) f.window(k)->Hide();
        }
    }
}

// The whole-EQ bypass of the equaliser windows asks the main window for the
// group: it must be the model's group, and always hold the channel itself.
TEST_F(LinkGroups, GroupAgreesWithTheModelForAnyMasks) {
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<LinkMask>(seed >> 12); };
    for (int round = 0; round < 40; ++round) {
        std::array<LinkMask, 16> masks{};
        // Sparse masks leave some channels in no mask at all.
        for (auto& m : masks) m = static_cast<LinkMask>(next() & next() & 0x00FF);
        if (round == 0) masks.fill(0);
        setMasks(masks);
        for (int i = 0; i < 16; ++i) {
            const ChannelIndex ch = channelOf(i);
            const int group = fmMain->GetLinkGroup(ch);
            EXPECT_EQ(group, fmMain->FUnitControl->GetLinkGroup(ch)) << "channel " << int(ch);
            EXPECT_TRUE(group & (1 << (i % 8))) << "channel " << int(ch) << " outside its own group";
        }
    }
    EXPECT_EQ(fmMain->GetLinkGroup(17), 0);
    EXPECT_EQ(fmMain->GetLinkGroup(30), 0);
}

TEST_F(LinkGroups, SetLinkMaskStoresAndSendsOneForcedCommand) {
    std::vector<SendMode> modes;
    apptest::ScopedHook hook(fmMain->FLinkWrite, [&](const std::vector<uint8_t>& f, SendMode mode) {
        link.frames.push_back(f);
        modes.push_back(mode);
    });
    fmMain->SetLinkMask(20, 0x0007);
    EXPECT_EQ(fmMain->GetLinkMask(20), 0x0007);
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0][5], mcs_code::kLink);
    EXPECT_EQ(link.frames[0][6], 20);
    EXPECT_EQ(modes[0], SendMode::Forced);
    fmMain->SetLinkMask(17, 0x0003);  // the EFF bus has no link mask
    EXPECT_EQ(link.frames.size(), 1u);
}

// A window flagged several times reloads once, when it is next activated.
TEST_F(LinkGroups, FlaggedWindowReloadsOnceWhenActivated) {
    std::array<LinkMask, 16> masks{};
    eachAlone(masks);
    masks[0] = 0x0003;
    masks[1] = 0;
    masks[8] = 0x0003;
    masks[9] = 0;
    setMasks(masks);
    struct Case {
        const char* what;
        std::function<void()> reload;
        TForm* window;
        std::function<int()> loads;
        std::function<int()> flag;
    };
    const Case cases[] = {
        {"input equaliser", [] { fmMain->ReloadLinkedPeqIn(0); }, fmPeqIn[1], [] { return fmPeqIn[1]->LoadCount(); },
         [] { return fmPeqIn[1]->FNeedReload; }},
        {"gate", [] { fmMain->ReloadLinkedFbq(0); }, fmGateIn[1], [] { return fmGateIn[1]->LoadCount(); },
         [] { return fmGateIn[1]->FNeedReload; }},
        {"output equaliser", [] { fmMain->ReloadLinkedPeqOut(18); }, fmPeqOut[1],
         [] { return fmPeqOut[1]->LoadCount(); }, [] { return fmPeqOut[1]->FNeedReload; }},
        {"compressor", [] { fmMain->ReloadLinkedComp(18); }, fmCompOut[1], [] { return fmCompOut[1]->LoadCount(); },
         [] { return fmCompOut[1]->FNeedReload; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = c.loads();
        c.reload();
        c.reload();
        EXPECT_EQ(c.flag(), 1);
        EXPECT_EQ(c.loads(), before) << "reloaded before it was activated";
        c.window->Activate();
        c.window->Activate();
        EXPECT_EQ(c.loads(), before + 1);
        EXPECT_EQ(c.flag(), 0);
        c.window->Hide();
    }
}

} // namespace

// The compressor windows: the family, loading from the model, the steppers
// and the threshold slider, link groups, the curve and the meters, through
// real clicks and keys; what reaches the unit is read from the frames the
// main window sends, and from the simulated unit where the whole road counts.

#include "app/Globals.h"
#include "app/MainLevels.h"
#include "device/McsCommands.h"
#include "device/ModelRecords.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DynamicsTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/sim/SimImage.h"
#include "windows/common/TransferCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace apptest;

// Picks the compressor frames out of what the recorder or the simulated unit received.
constexpr std::uint8_t kCompCode = mcs_code::kComp;

// Looks the model up through the main window at every call, so it can be used only once fmMain
// exists.
LUnitControl& model() { return *fmMain->FUnitControl; }

// The record of a channel as CM_MCS_COMP carries it.
Bytes compPayload(int ch, const CompParams& c) {
    // Two-byte values go low byte first: 499 becomes F3 01.
    auto lo = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    auto hi = [](int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); };
    // Nine bytes: the channel, then ratio, attack, release and threshold. This is the order of the
    // fields in CompParams, so a record written as {0, 49, 499, 220} reads in the same order as
    // its payload.
    return {static_cast<std::uint8_t>(ch), lo(c.Ratio), hi(c.Ratio), lo(c.Attack), hi(c.Attack),
            lo(c.Release), hi(c.Release), lo(c.Threshold), hi(c.Threshold)};
}

// Puts the expected curve and its dot in one list, dot last, so it can be compared with shown() in
// one step.
std::vector<transfer::Point> plotted(const transfer::Points& p) {
    std::vector<transfer::Point> out(p.Curve.begin(), p.Curve.end());
    out.push_back(p.Dot);
    return out;
}

std::vector<transfer::Point> shown(TfmCompOut* w) { return plotPoints(w->ipComp); }

// The window for a channel: 16 the AUX bus, 18..33 the outputs.
TfmCompOut* windowOf(int ch) { return ch == 16 ? fmCompAux : fmCompOut[static_cast<std::size_t>(ch - 18)]; }

// Drives the whole family of windows. loadRecord() fills the model and refreshes the windows,
// open() shows one, and both check that nothing was sent and leave the recorder empty, so a test's
// payloads come from its own clicks and keys. flags() and clearFlags() follow which output windows
// are marked for a reload.
class CompWindow : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        resetDynamics();
        link.Attach();
    }
    void TearDown() override {
        EditorTest::TearDown();
        resetDynamics();
    }
    // Opens a window as the diagram does: showing it sends nothing.
    TfmCompOut* open(int ch) {
        // The channel must be 16 or 18..33; with 17 the index would fall outside the array.
        TfmCompOut* w = windowOf(ch);
        // Frames of earlier steps are dropped here, so a test must read them before it opens the
        // next window.
        link.frames.clear();
        ShowWindow(w);
        EXPECT_TRUE(link.frames.empty()) << "showing " << w->Name() << " sent " << link.frames.size() << " frames";
        return w;
    }
    // Puts a record into the model as a file or the unit would, then
    // refreshes, which sends nothing.
    void loadRecord(int ch, const CompParams& c) {
        link.frames.clear();
        // Loading covers just the store. The refresh below runs with it off, and has to keep
        // silent by itself.
        fmMain->SetLoading(1);
        model().SetCompressor(static_cast<ChannelIndex>(ch), c);
        fmMain->SetLoading(0);
        fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());
        EXPECT_TRUE(link.frames.empty()) << "the refresh sent " << link.frames.size() << " frames";
    }
    // Bit k stands for fmCompOut[k], which is channel 18 + k: 0x03 means Out1 and Out2. The AUX
    // window has no bit here, so its flag must be read directly.
    unsigned flags() const {
        unsigned f = 0;
        for (int k = 0; k < 16; ++k)
            if (fmCompOut[static_cast<std::size_t>(k)]->FNeedReload) f |= 1u << k;
        return f;
    }
    // Called after opening a window and before the change under test, so flags() then shows only
    // what that change raised.
    void clearFlags() {
        for (auto* w : fmCompOut) w->FNeedReload = 0;
    }
    LinkRecorder link;
};

// ---- the family

TEST_F(CompWindow, SeventeenWindowsWithTheirChannelsAndCaptions) {
    struct Member {
        TfmCompOut* window;
        int channel;
        std::string caption;
    };
    // Channels 18..25 are the outputs and 26..33 the Dante outputs, held in one array; the AUX bus
    // at 16 has a window outside it.
    std::vector<Member> family;
    for (int k = 0; k < 8; ++k)
        family.push_back({fmCompOut[static_cast<std::size_t>(k)], 18 + k, "Compressor : Out" + std::to_string(k + 1)});
    for (int k = 0; k < 8; ++k)
        family.push_back({fmCompOut[static_cast<std::size_t>(8 + k)], 26 + k, "Compressor : DOut" + std::to_string(k + 1)});
    family.push_back({fmCompAux, 16, "Compressor : Aux"});
    for (const Member& m : family) {
        EXPECT_EQ(m.window->FChannel, m.channel) << m.caption;
        EXPECT_EQ(m.window->Caption(), m.caption);
        EXPECT_EQ(m.window->ClientWidth(), 624);
        EXPECT_EQ(m.window->ClientHeight(), 445);
    }
    EXPECT_EQ(fmCompAux->Name(), "fmCompAux");
    // The names count in letters: index 15 is the sixteenth window, P.
    EXPECT_EQ(fmCompOut[15]->Name(), "fmCompOutP");
}

TEST_F(CompWindow, TheDiagramLabelOpensTheWindowWhichKeepsItsStateWhenClosed) {
    auto* label = fmMain->Find<TLabel>("lbMatrixCompOutC");
    ASSERT_NE(label, nullptr);
    // The tag is the channel the label stands for: 20 - 18 = 2, the window of Out3.
    EXPECT_EQ(label->Tag(), 20);
    ShowMainWindow();
    TestDriver::Click(label);
    TfmCompOut* w = fmCompOut[2];
    ASSERT_TRUE(w->Visible());
    NoteFocus(w);
    EXPECT_EQ(w->Caption(), "Compressor : Out3");
    // A second click on the label must not load again: the count stays while the window is already
    // visible.
    const int loads = w->LoadCount();
    TestDriver::Click(label);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->LoadCount(), loads);

    TestDriver::ClickUpDown(w->udCompRatio, +1);
    EXPECT_EQ(w->edCompRatio->Text(), "1.1");
    TestDriver::CloseBox(w);
    EXPECT_FALSE(w->Visible());
    // A step flags the window it was made in. The flag is taken away here, so that what the window
    // shows when opened again is its own kept state and not a reload.
    w->FNeedReload = 0;
    TestDriver::Click(label);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->edCompRatio->Text(), "1.1");
    EXPECT_EQ(w->isCompRatio->Position(), 1);
}

// Channel 29 is index 11 of the array, the fourth Dante output; both the frame and the model must
// use 29, not the index.
TEST_F(CompWindow, AStepperOfADanteWindowAddressesItsChannel) {
    TfmCompOut* w = open(29);
    EXPECT_EQ(w->Caption(), "Compressor : DOut4");
    TestDriver::ClickUpDown(w->udCompAttack, +1);
    const auto sent = payloadsWith(link, kCompCode);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 29);
    // The default attack code 49, one step up.
    EXPECT_EQ(model().GetCompressor(29).Attack, 50);
    EXPECT_EQ(flags(), 0u);  // a Dante output has no link group
}

// ---- loading

TEST_F(CompWindow, LoadingSetsEachSliderAndWritesItsText) {
    // `record` is what the model holds; the four numbers are the slider positions it leads to,
    // which differ from the codes where a slider is at its end.
    struct Case {
        const char* what;
        CompParams record;  // Ratio, Attack, Release, Threshold
        int threshold, ratio, attack, release;
        std::string thresholdText, ratioText, attackText, releaseText;
    };
    // The threshold slider stands at the code less 180: 179 gives -1 and "-0.5", while 300 gives
    // 120, held at 40. Times are padded to three places. At attack code 999 the slider stops at
    // 998 but the text still follows the code, "1000"; a ratio past the table shows the text of
    // the held slider instead.
    const Case cases[] = {
        {"default", {0, 49, 499, 220}, 40, 0, 49, 499, "+20.0", "1.0", " 50", "500"},
        {"threshold 179", {0, 49, 499, 179}, -1, 0, 49, 499, "-0.5", "1.0", " 50", "500"},
        {"threshold 180", {0, 49, 499, 180}, 0, 0, 49, 499, "+0.0", "1.0", " 50", "500"},
        {"threshold 181", {0, 49, 499, 181}, 1, 0, 49, 499, "+0.5", "1.0", " 50", "500"},
        {"threshold 0", {0, 49, 499, 0}, -180, 0, 49, 499, "-90.0", "1.0", " 50", "500"},
        {"threshold 300", {0, 49, 499, 300}, 40, 0, 49, 499, "+20.0", "1.0", " 50", "500"},
        {"attack 0", {0, 0, 499, 220}, 40, 0, 0, 499, "+20.0", "1.0", "  1", "500"},
        {"attack 9", {0, 9, 499, 220}, 40, 0, 9, 499, "+20.0", "1.0", " 10", "500"},
        {"attack 999", {0, 999, 499, 220}, 40, 0, 998, 499, "+20.0", "1.0", "1000", "500"},
        {"release 998", {0, 49, 998, 220}, 40, 0, 49, 998, "+20.0", "1.0", " 50", "999"},
        {"ratio 14", {14, 49, 499, 220}, 40, 14, 49, 499, "+20.0", "20.0", " 50", "500"},
        {"ratio 15", {15, 49, 499, 220}, 40, 15, 49, 499, "+20.0", "Limit", " 50", "500"},
        // Past the table (a file or the unit): the slider's clamp, shown as it.
        {"ratio 20", {20, 49, 499, 220}, 40, 15, 49, 499, "+20.0", "Limit", " 50", "500"},
        {"ratio 4 at -20 dB", {9, 49, 499, 140}, -40, 9, 49, 499, "-20.0", "4.0", " 50", "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is not opened in this test: the refresh must fill it while it is hidden.
        loadRecord(18, c.record);
        TfmCompOut* w = fmCompOut[0];
        EXPECT_EQ(w->isCompTHreshold->Position(), c.threshold);
        EXPECT_EQ(w->isCompRatio->Position(), c.ratio);
        EXPECT_EQ(w->isCompAttack->Position(), c.attack);
        EXPECT_EQ(w->isCompRelease->Position(), c.release);
        EXPECT_EQ(w->edCompThreshold->Text(), c.thresholdText);
        EXPECT_EQ(w->edCompRatio->Text(), c.ratioText);
        EXPECT_EQ(w->edCompAttack->Text(), c.attackText);
        EXPECT_EQ(w->edCompRelease->Text(), c.releaseText);
        // The curve is expected for the held slider positions, so a record past the range is drawn
        // as it is shown.
        EXPECT_EQ(shown(w), plotted(transfer::CompPoints(transfer::ThresholdDb(c.threshold), c.ratio)));
        EXPECT_TRUE(link.frames.empty());
    }
}

// A window of its own beside the family, created but never loaded, so the plot can hold only what
// creation put there.
TEST_F(CompWindow, ThePlotIsSeededBeforeTheFirstLoad) {
    TfmCompOut probe(nullptr, *fmMain, 18);
    probe.DoCreate();
    EXPECT_EQ(probe.FChannel, 18);
    EXPECT_EQ(shown(&probe), plotted(transfer::CompSeed()));
}

// ---- steppers and the slider

TEST_F(CompWindow, AStepAtAnEndSendsTheUnchangedRecordOnceAndFlagsTheGroup) {
    struct Case {
        const char* what;
        CompParams start;
        // A pointer to a member, so the table can name a stepper before the window is chosen.
        TUpDown* TfmCompOut::*stepper;
        bool up;
        std::string text;
    };
    const Case cases[] = {
        {"attack at 999 ms, up", {0, 998, 499, 220}, &TfmCompOut::udCompAttack, true, "999"},
        {"attack at 1 ms, down", {0, 0, 499, 220}, &TfmCompOut::udCompAttack, false, "1"},
        {"release at 999 ms, up", {0, 49, 998, 220}, &TfmCompOut::udCompRelease, true, "999"},
        {"release at 1 ms, down", {0, 49, 0, 220}, &TfmCompOut::udCompRelease, false, "1"},
        {"ratio at Limit, up", {15, 49, 499, 220}, &TfmCompOut::udCompRatio, true, "Limit"},
        {"ratio at 1.0, down", {0, 49, 499, 220}, &TfmCompOut::udCompRatio, false, "1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadRecord(18, c.start);
        TfmCompOut* w = open(18);
        // Cleared after the load and the opening, so the bit checked below comes from the click.
        clearFlags();
        TestDriver::ClickUpDown(w->*c.stepper, c.up ? +1 : -1);
        // The value cannot move, yet the click must still send the whole record, once.
        EXPECT_EQ(payloadsWith(link, kCompCode), (std::vector<Bytes>{compPayload(18, c.start)}));
        EXPECT_EQ(flags(), 0x01u);
        const auto* edit = c.stepper == &TfmCompOut::udCompAttack    ? w->edCompAttack
                           : c.stepper == &TfmCompOut::udCompRelease ? w->edCompRelease
                                                                      : w->edCompRatio;
        // A step writes the time without the load's padding: the load gives "  1", the step "1".
        EXPECT_EQ(edit->Text(), c.text);
        // Hidden so that the next row really shows the window again.
        w->Hide();
    }
}

// Threshold code 140 is slider -40, so -20 dB. At "Limit" the output stays at the threshold, which
// puts the point at 20 dB in at -20.
TEST_F(CompWindow, RatioStepToLimitFlattensTheCurve) {
    loadRecord(18, {14, 49, 499, 140});
    TfmCompOut* w = open(18);
    TestDriver::ClickUpDown(w->udCompRatio, +1);
    EXPECT_EQ(w->isCompRatio->Position(), 15);
    EXPECT_EQ(w->edCompRatio->Text(), "Limit");
    EXPECT_EQ(shown(w), plotted(transfer::CompPoints(-20.0, 15)));
    EXPECT_EQ(pointsOf(w->ipComp, 0)[0], (transfer::Point{20.0, -20.0}));
    EXPECT_EQ(payloadsWith(link, kCompCode), (std::vector<Bytes>{compPayload(18, {15, 49, 499, 140})}));
    // The step is over: a slider move stores and sends again.
    link.frames.clear();
    TestDriver::Focus(w->isCompTHreshold);
    TestDriver::KeyDown(w->isCompTHreshold, VK_DOWN);
    // One key press is one half-dB step: slider -40 to -41, code 140 to 139.
    EXPECT_EQ(w->edCompThreshold->Text(), "-20.5");
    EXPECT_EQ(payloadsWith(link, kCompCode), (std::vector<Bytes>{compPayload(18, {15, 49, 499, 139})}));
}

TEST_F(CompWindow, RatioStepDownOnTheDefaultRecordSendsThisFrame) {
    TfmCompOut* w = open(18);
    TestDriver::ClickUpDown(w->udCompRatio, -1);
    ASSERT_EQ(link.frames.size(), 1u);
    // The whole frame is compared, not just the payload, so a change in the framing fails here
    // too. The nine bytes from 0x12 on are compPayload() for channel 18 with the default record.
    EXPECT_EQ(link.frames[0], (Bytes{0x10, 0x02, 0x00, 0x01, 0x0A, 0x30, 0x12, 0x00, 0x00, 0x31, 0x00, 0xF3, 0x01,
                                     0xDC, 0x00, 0x10, 0x03, 0x37}));
}

// Steps of three controls add up in one record: the third frame has ratio 3, and the last one
// carries all the changes, release 499 - 2 = 497 and attack 50. The shown times are one above
// their codes.
TEST_F(CompWindow, EachStepSendsExactlyOneFrame) {
    TfmCompOut* w = open(18);
    for (int i = 0; i < 3; ++i) TestDriver::ClickUpDown(w->udCompRatio, +1);
    for (int i = 0; i < 2; ++i) TestDriver::ClickUpDown(w->udCompRelease, -1);
    TestDriver::ClickUpDown(w->udCompAttack, +1);
    const auto sent = payloadsWith(link, kCompCode);
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[2], compPayload(18, {3, 49, 499, 220}));
    EXPECT_EQ(sent[5], compPayload(18, {3, 50, 497, 220}));
    EXPECT_EQ(w->edCompRatio->Text(), "1.5");
    EXPECT_EQ(w->edCompRelease->Text(), "498");
    EXPECT_EQ(w->edCompAttack->Text(), "51");
}

TEST_F(CompWindow, ElevenHundredClicksUpClimbToTheTopThenResendItAndTheStepperNeverRunsOut) {
    TfmCompOut* w = open(18);  // attack 50 ms, time code 49
    // 949 clicks reach the top from code 49, so 151 more push against it.
    constexpr int kClicks = 1100;
    for (int i = 0; i < kClicks; ++i) TestDriver::ClickUpDown(w->udCompAttack, +1);
    const auto sent = payloadsWith(link, kCompCode);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(kClicks));
    // Each of the first 949 clicks moves the attack one step; every later
    // click sends the top, 999 ms, again.
    for (int i = 0; i < kClicks; ++i) {
        // Click 949 has i = 948 and gives 49 + 949 = 998; from there on the minimum holds the
        // expected code at 998.
        const auto attack = static_cast<TimeCode>(std::min(49 + i + 1, 998));
        ASSERT_EQ(sent[static_cast<std::size_t>(i)], compPayload(18, {0, attack, 499, 220})) << "click " << i + 1;
    }
    EXPECT_EQ(w->edCompAttack->Text(), "999");

    // Typed back down to 1 ms, the attack climbs again at every click: the
    // stepper stays where its value is, far from its own ends.
    link.frames.clear();
    // 1 ms is code 0. The typed value must move the stepper too, or the next clicks would not
    // climb from here.
    typeAndEnter(w->edCompAttack, "1");
    EXPECT_EQ(payloadsWith(link, kCompCode), (std::vector<Bytes>{compPayload(18, {0, 0, 499, 220})}));
    link.frames.clear();
    for (int i = 0; i < 10; ++i) TestDriver::ClickUpDown(w->udCompAttack, +1);
    const auto again = payloadsWith(link, kCompCode);
    ASSERT_EQ(again.size(), 10u);
    EXPECT_EQ(again.front(), compPayload(18, {0, 1, 499, 220}));
    EXPECT_EQ(again.back(), compPayload(18, {0, 10, 499, 220}));
    EXPECT_EQ(w->edCompAttack->Text(), "11");
}

// ---- link groups

TEST_F(CompWindow, LinkedOutputsReloadOnActivationOncePerMovedSlider) {
    // Bits 0 and 1 link Out1 with Out2. Out2's own mask is empty, so the link is set from Out1's
    // side alone.
    model().SetLinkMask(18, 0x0003);
    model().SetLinkMask(19, 0x0000);
    TfmCompOut* out1 = open(18);
    clearFlags();
    TestDriver::ClickUpDown(out1->udCompRatio, +1);
    TestDriver::Focus(out1->isCompTHreshold);
    TestDriver::KeyDown(out1->isCompTHreshold, VK_NEXT);  // a page down: -3 dB
    // 3 dB are six half-dB steps: 220 - 6 = 214.
    const CompParams changed{1, 49, 499, 214};
    EXPECT_EQ(payloadsWith(link, kCompCode), (std::vector<Bytes>{compPayload(18, {1, 49, 499, 220}),
                                                                compPayload(18, changed)}));
    // The partner's record is already changed in the model before its window is opened; only that
    // window still has to catch up.
    EXPECT_EQ(compPayload(19, model().GetCompressor(19)), compPayload(19, changed));
    EXPECT_EQ(flags(), 0x03u);

    link.frames.clear();
    TfmCompOut* out2 = fmCompOut[1];
    // ShowWindow() is used directly, as open() would fail on the frames expected here.
    ShowWindow(out2);  // shows and activates it
    // Threshold, then ratio: a frame for each, both of output 19's record,
    // which the change in output 18's window already wrote.
    EXPECT_EQ(payloadsWith(link, kCompCode), (std::vector<Bytes>{compPayload(19, changed), compPayload(19, changed)}));
    EXPECT_EQ(out2->edCompRatio->Text(), "1.1");
    // 214 - 180 = 34 half-dB steps, so +17.0.
    EXPECT_EQ(out2->edCompThreshold->Text(), "+17.0");
    EXPECT_EQ(flags(), 0x03u);

    link.frames.clear();
    // The flags are still set, but a reload now moves no slider, and frames go out only for
    // sliders that move.
    out1->Activate();
    out2->Activate();
    out1->Activate();
    EXPECT_TRUE(link.frames.empty());
}

TEST_F(CompWindow, ChangesInTheAuxAndDanteWindowsFlagNothing) {
    // The AUX bus, then the first and the last Dante output.
    for (int ch : {16, 26, 33}) {
        SCOPED_TRACE(ch);
        TfmCompOut* w = open(ch);
        clearFlags();
        TestDriver::ClickUpDown(w->udCompRelease, +1);
        TestDriver::Focus(w->isCompTHreshold);
        TestDriver::KeyDown(w->isCompTHreshold, VK_DOWN);
        EXPECT_EQ(flags(), 0u);
        // Needed next to flags(), which does not cover the AUX window.
        EXPECT_EQ(w->FNeedReload, 0);
        EXPECT_EQ(payloadsWith(link, kCompCode).size(), 2u);
        w->Hide();
    }
}

// ---- meters

TEST_F(CompWindow, MetersShowLevelsAndLampsAsGiven) {
    // Levels from -42 to -6 dB spread over 0..100, cut to a whole number: -41 gives 1 / 36, 2.78
    // percent, so 2. Levels outside are held at the ends, and NaN shows 0. -35.16 lies almost on
    // 19, and float rounding leaves it at 18.
    TfmCompOut* w = fmCompOut[0];
    const std::vector<std::pair<float, int>> levels{
        {-43, 0}, {-42.5f, 0}, {-42, 0}, {-41, 2}, {-33, 25}, {-24, 50}, {-15, 75}, {-12, 83}, {-7, 97},
        {-6, 100}, {-5.5f, 100}, {-35.16f, 18}, {-31.92f, 28}, {std::nanf(""), 0}};
    for (const auto& [dB, position] : levels) {
        w->SetLevel(dB);
        EXPECT_EQ(w->pbLevel->Position(), position) << dB;
    }
    // The lamp takes its value as a percentage: cut to a whole number, held within 0..100, NaN as
    // 0.
    const std::vector<std::pair<float, int>> lamps{{100, 100}, {99.9f, 99}, {0, 0}, {250, 100}, {-3, 0}, {std::nanf(""), 0}};
    for (const auto& [value, position] : lamps) {
        w->SetLimit(value);
        EXPECT_EQ(w->pbLimit->Position(), position) << value;
    }
    // Loading leaves both bars alone.
    w->SetLevel(-15);
    // Both bars get values other than zero, so a load that cleared them would be noticed.
    w->SetLimit(100);
    loadRecord(18, {3, 49, 499, 200});
    EXPECT_EQ(w->pbLevel->Position(), 75);
    EXPECT_EQ(w->pbLimit->Position(), 100);
    fmMain->ResetMeters();
}

// A level answer with the same level in every place and the given status bytes.
Bytes levelAnswer(float dB, std::array<std::uint8_t, 4> status) {
    // Levels travel as amplitudes, not as dB: -20 dB is 0.1.
    const float amplitude = static_cast<float>(std::pow(10.0, dB / 20.0));
    const auto bits = std::bit_cast<std::uint32_t>(amplitude);
    Bytes p(levels::kPayloadSize, 0);
    // Each value takes three bytes, the upper three of the float in a mixed order. Its lowest byte
    // is dropped, so the reader gets a value slightly cut.
    for (std::size_t k = 0; k < levels::kValues; ++k) {
        p[3 * k] = static_cast<std::uint8_t>(bits >> 16);
        p[3 * k + 1] = static_cast<std::uint8_t>(bits >> 24);
        p[3 * k + 2] = static_cast<std::uint8_t>(bits >> 8);
    }
    for (std::size_t i = 0; i < 4; ++i) p[levels::kStatus0 + i] = status[i];
    return p;
}

TEST_F(CompWindow, LevelAnswersReachTheMetersAndLampsOfTheirWindows) {
    // Stored without a refresh: the lamps have to take the ratio from the model. Channel 27 is
    // fmCompOut[9].
    fmMain->SetLoading(1);
    model().SetCompressor(19, {4, 49, 499, 220});  // Out2 compresses, Out1 at 1.0
    model().SetCompressor(16, {4, 49, 499, 220});
    model().SetCompressor(27, {4, 49, 499, 220});
    fmMain->SetLoading(0);

    struct Case {
        float dB;
        int output, aux;
    };
    // The two kinds of meter differ on the same level. The AUX bar uses the fraction: -12.7 gives
    // 29.3 / 36, so 81. The output bars stand where a whole -12 would put them, at 83; likewise
    // -6.5 gives 98 and 100.
    for (const Case c : {Case{-12.7f, 83, 81}, Case{-6.5f, 100, 98}}) {
        SCOPED_TRACE(c.dB);
        auto out = levelAnswer(c.dB, {0x03, 0x10, 0, 0});
        fmMain->ShowOutputLevels(1, out.data(), out.size());
        auto in = levelAnswer(c.dB, {0, 0, 0, 0x03});
        fmMain->ShowInputLevels(1, in.data(), in.size());
        EXPECT_EQ(fmCompOut[0]->pbLevel->Position(), c.output);
        EXPECT_EQ(fmCompOut[12]->pbLevel->Position(), c.output);
        EXPECT_EQ(fmCompAux->pbLevel->Position(), c.aux);
    }
    // A bit lights its window only where the ratio is not 1.0.
    EXPECT_EQ(fmCompOut[0]->pbLimit->Position(), 0);
    // The windows are checked in pairs, one left at ratio 1.0 and one at index 4, so a lamp lit
    // without regard to the ratio would fail.
    EXPECT_EQ(fmCompOut[1]->pbLimit->Position(), 100);
    EXPECT_EQ(fmCompAux->pbLimit->Position(), 100);
    EXPECT_EQ(fmCompOut[8]->pbLimit->Position(), 0);
    EXPECT_EQ(fmCompOut[9]->pbLimit->Position(), 100);

    // Too short to hold the status bytes: nothing changes.
    auto quiet = levelAnswer(-40, {0, 0, 0, 0});
    // Only the length passed is short; the buffer is whole. Had the -40 dB been taken, the bars
    // would fall from 100 to about 5.
    fmMain->ShowOutputLevels(1, quiet.data(), 54);
    fmMain->ShowInputLevels(1, quiet.data(), 54);
    EXPECT_EQ(fmCompOut[0]->pbLevel->Position(), 100);
    EXPECT_EQ(fmCompOut[1]->pbLimit->Position(), 100);
    EXPECT_EQ(fmCompAux->pbLevel->Position(), 98);

    // The meters' reset of a closed link clears the sixteen output windows;
    // the AUX keeps its own.
    fmMain->ResetMeters();
    for (auto* w : fmCompOut) {
        EXPECT_EQ(w->pbLevel->Position(), 0);
        EXPECT_EQ(w->pbLimit->Position(), 0);
    }
    EXPECT_EQ(fmCompAux->pbLevel->Position(), 98);
    EXPECT_EQ(fmCompAux->pbLimit->Position(), 100);
    // ResetMeters() leaves the AUX alone, so its bar and lamp are put back by hand for the tests
    // that follow.
    fmCompAux->SetLevel(-43);
    fmCompAux->SetLimit(0);
}

TEST_F(CompWindow, ScreenshotAtMinus20dBWithRatio4) {
    loadRecord(18, {9, 49, 499, 140});
    TfmCompOut* w = open(18);
    // The meters are set after the load and the opening, just for the picture: -15 dB is 27 / 36,
    // three quarters of the bar.
    w->SetLevel(-15);
    w->SetLimit(100);
    EXPECT_EQ(w->pbLevel->Position(), 75);
    TestDriver::RenderToPng(w, outputPath("compressor-window.png"));
    fmMain->ResetMeters();
}

// ---- read from the unit

using CompFromUnit = ReadFromUnit;

// Follows codes past the range all the way: from the unit's image to the model and the window,
// then back to the unit once the window is activated.
TEST_F(CompFromUnit, OutOfRangeCodesShowClampedAndActivationWritesThemBack) {
    // The place of the first output's compressor record in the image, the one the editor knows as
    // channel 18.
    constexpr std::size_t compAt = offsetof(PresetImage, Outputs) + offsetof(OutputRecord, Comp);
    auto image = tiro::sim::FactoryDefaultImage();
    // Written straight into the image, since the window's sliders could not produce such codes.
    tiro::sim::WriteWord(image, compAt + offsetof(CompParams, Ratio), 20);
    tiro::sim::WriteWord(image, compAt + offsetof(CompParams, Threshold), 300);
    auto& unit = Read(image);

    TfmCompOut* w = fmCompOut[0];
    EXPECT_EQ(w->edCompRatio->Text(), "Limit");
    EXPECT_EQ(w->isCompRatio->Position(), 15);
    EXPECT_EQ(w->edCompThreshold->Text(), "+20.0");
    EXPECT_TRUE(sim.Payloads(kCompCode).empty());
    // The model still holds the code as it was read; the clamp is so far only in what the window
    // shows.
    EXPECT_EQ(model().GetCompressor(18).Ratio, 20);

    // The read flagged the window: opening it stores the clamped values, a
    // frame for each slider the reload moved (the threshold, then the ratio).
    ShowWindow(w);
    EXPECT_EQ(model().GetCompressor(18).Threshold, 220);
    EXPECT_EQ(model().GetCompressor(18).Ratio, 15);
    // The model changes at once but the frames take time to reach the unit, so this waits for the
    // last of them, the one with both values corrected.
    ASSERT_TRUE(TestDriver::WaitFor([&] {
        const auto sent = sim.Payloads(kCompCode);
        return !sent.empty() && sent.back() == compPayload(18, {15, 49, 499, 220});
    }, 10000));
    // Taken only after the wait, so that it holds what the frames wrote.
    const auto image2 = unit.CurrentImage();
    EXPECT_EQ(tiro::sim::ReadWord(image2, compAt + offsetof(CompParams, Ratio)), 15);
    EXPECT_EQ(tiro::sim::ReadWord(image2, compAt + offsetof(CompParams, Threshold)), 220);

    // Everything must be out before counting, or a late frame would look like one sent by the
    // second opening.
    ASSERT_TRUE(sim.WaitEverythingSent());
    const auto count = sim.Payloads(kCompCode).size();
    w->Hide();
    ShowWindow(w);
    ASSERT_TRUE(sim.WaitEverythingSent());
    // The codes are within range now, so opening the window again has nothing to write back.
    EXPECT_EQ(sim.Payloads(kCompCode).size(), count);
    w->Hide();
}

} // namespace

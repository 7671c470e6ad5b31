// The gate and FBQ windows: typed and stepped times, the typed threshold,
// the FBQ level, link groups and the transfer curve, through real keys and
// clicks; what reaches the unit is read from the frames the main window
// sends, and from the simulated unit where the whole road counts.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "device/ModelRecords.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DynamicsTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/sim/SimImage.h"
#include "windows/common/TransferCurve.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace apptest;

constexpr std::uint8_t kGateCode = mcs_code::kGate;
constexpr std::uint8_t kFbqCode = CM_MCS_FBQ_LEVEL;

// The gate record of input `ch` as CM_MCS_GATE carries it.
Bytes gatePayload(int ch, int attack, int release, int hold, int threshold) {
    // Nine bytes: the channel, then attack, release, hold and threshold as 16-bit words, low byte
    // first. A release of 2999 is 0x0BB7 and goes out as B7 0B.
    auto lo = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    auto hi = [](int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); };
    return {static_cast<std::uint8_t>(ch), lo(attack), hi(attack), lo(release), hi(release),
            lo(hold),  hi(hold),           lo(threshold), hi(threshold)};
}

std::vector<transfer::Point> curveOf(const transfer::Points& p) { return {p.Curve.begin(), p.Curve.end()}; }

// Fixture for the tests that watch the frames themselves. The windows and the model are globals
// shared by the tests, so the dynamics are reset before and after a test. A test opens a window,
// may load a threshold, then types or clicks and checks the text, the model and the recorded
// frames.
class GateWindow : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        resetDynamics();
        // Comes after the reset, so the recorder starts with nothing of it.
        link.Attach();
    }
    void TearDown() override {
        EditorTest::TearDown();
        resetDynamics();
    }
    // Opens a window as the diagram does: showing it sends nothing.
    TfmGateIn* open(int ch) {
        TfmGateIn* w = fmGateIn[static_cast<std::size_t>(ch)];
        // Cleared so that the check below sees the showing alone and later counts start from zero.
        // A window whose activation is meant to send a frame has to be shown with ShowWindow
        // instead.
        link.frames.clear();
        ShowWindow(w);
        EXPECT_TRUE(link.frames.empty()) << "showing " << w->Name() << " sent " << link.frames.size() << " frames";
        return w;
    }
    GateParams gate(int ch) const { return fmMain->FUnitControl->GetGate(static_cast<ChannelIndex>(ch)); }
    // In1's threshold slider at `position`, as a file or the unit would set
    // it: loaded, nothing sent.
    void loadThreshold(int position) {
        RefreshWith([&](LUnitControl& m) {
            GateParams g = m.GetGate(0);
            // Codes run from 0 to 180 in half decibels up from -90.0 dB, and the slider from -180
            // to 0: position -80 is code 100, or -40.0 dB.
            g.Threshold = static_cast<ThresholdCode>(position + 180);
            m.SetGate(0, g);
        });
    }
    // One bit for each gate window that has its reload flag set, laid out like a link mask, so the
    // flags of a group can be compared with its mask: 0x06 is In2 and In3.
    unsigned flags() const {
        unsigned f = 0;
        for (int k = 0; k < 8; ++k)
            if (fmGateIn[static_cast<std::size_t>(k)]->FNeedReload) f |= 1u << k;
        return f;
    }
    LinkRecorder link;
};

// ---- typed times

TEST_F(GateWindow, TypedTimesAreClampedToTheirHolderAndSentOnce) {
    // A time is stored as milliseconds less one: 12 ms is code 11, 3000 ms is 2999.
    struct Case {
        const char* field;  // "Attack", "Release" or "Holdtime"
        std::string typed;
        // False for the one case that needs the record left by the case before: release stands at
        // 10 ms there, so 99999 cut to 3000 is a change and gets sent. From the default of 3000 ms
        // it would be none.
        bool fresh;         // from In1's default record
        std::string shown;
        int stored;         // the field's TimeCode in the model afterwards
        bool sent;
    };
    // Letters may follow the digits directly, as in "12ms"; a space, a fraction or a digit after
    // the letters refuses the entry and the old text returns. Whether an accepted number is sent
    // depends on the value after clamping: 0 becomes 1 ms, equals the stored attack and sends
    // nothing, while 5 for the release becomes 10 ms and is sent.
    const Case cases[] = {
        {"Attack", "12", true, "12", 11, true},
        {"Attack", "12ms", true, "12", 11, true},
        {"Attack", "12 ms", true, "1", 0, false},
        {"Attack", "1ms2", true, "1", 0, false},
        {"Attack", "1.5", true, "1", 0, false},
        {"Attack", ".", true, "1", 0, false},
        {"Attack", "", true, "1", 0, false},
        {"Attack", "0", true, "1", 0, false},   // 1 ms, the stored time
        {"Attack", "1", true, "1", 0, false},   // the shown value
        {"Release", "5", true, "10", 9, true},
        {"Release", "99999", false, "3000", 2999, true},
        {"Holdtime", "1000", true, "999", 998, true},
        {"Holdtime", "100", true, "100", 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.typed + "'");
        if (c.fresh) resetDynamics();
        TfmGateIn* w = open(0);
        auto* edit = w->Find<TEdit>(std::string("edGate") + c.field);
        ASSERT_NE(edit, nullptr);
        EndKeys ends(edit);
        typeAndEnter(edit, c.typed);
        EXPECT_EQ(edit->Text(), c.shown);
        const GateParams g = gate(0);
        const int stored = std::string(c.field) == "Attack" ? g.Attack : std::string(c.field) == "Release" ? g.Release : g.Hold;
        EXPECT_EQ(stored, c.stored);
        const auto sent = payloadsWith(link, kGateCode);
        EXPECT_EQ(sent.size(), c.sent ? 1u : 0u);
        // The frame has the whole record, so the two times not typed and the threshold must be in
        // it at their stored values.
        if (c.sent && !sent.empty()) { EXPECT_EQ(sent[0], gatePayload(0, g.Attack, g.Release, g.Hold, g.Threshold)); }
        // A refused or unchanged entry puts the caret at the end.
        EXPECT_EQ(ends.Count(), c.sent ? 0 : 1);
        EXPECT_EQ(edit->SelStart(), static_cast<int>(edit->Text().size()));
    }
}

TEST_F(GateWindow, TypedAttackReachesTheUnitAsTheWholeRecord) {
    TfmGateIn* w = open(0);
    typeAndEnter(w->edGateAttack, "12");
    ASSERT_EQ(payloadsWith(link, kGateCode).size(), 1u);
    // Attack 0x000B is 12 ms, release 0x0BB7 is 3000 ms, hold 0x0063 is 100 ms and threshold 0 is
    // -90.0 dB. The bytes are written out, so this check does not lean on gatePayload.
    EXPECT_EQ(payloadsWith(link, kGateCode)[0], (Bytes{0x00, 0x0B, 0x00, 0xB7, 0x0B, 0x63, 0x00, 0x00, 0x00}));
}

// ---- typed threshold

TEST_F(GateWindow, TypedThresholdTakesTheHalfDecibelGridWithinTheSliderRange) {
    struct Case {
        std::string typed;
        std::string shown;
        int position;
        bool sent;
    };
    // Accepted values are cut towards zero to half a decibel: -10.7 becomes -10.5 and -0.4 becomes
    // 0. The position is twice the decibels, so -10.5 is -21. Beyond the ends, -95 stops at -90.0
    // and +6 at 0. A malformed text, a leading or trailing point included, puts back -40.0 and
    // sends nothing, and so does typing the value already shown.
    const Case cases[] = {
        {"-10.3", "-10.0", -20, true}, {"-10.5", "-10.5", -21, true}, {"-10.7", "-10.5", -21, true},
        {"-12dB", "-12.0", -24, true}, {"-95", "-90.0", -180, true},  {"+6", "+0.0", 0, true},
        {"-0.4", "+0.0", 0, true},     {"5.", "-40.0", -80, false},   {"--5", "-40.0", -80, false},
        {"1.2.3", "-40.0", -80, false}, {"-", "-40.0", -80, false},   {"abc", "-40.0", -80, false},
        {".3", "-40.0", -80, false},   {"12 dB", "-40.0", -80, false}, {"-40", "-40.0", -80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.typed + "'");
        resetDynamics();
        TfmGateIn* w = open(0);
        // A start in the middle of the range, which none of the entries marked as sent lands on,
        // so each of those is a real change.
        loadThreshold(-80);  // -40.0 dB
        EndKeys ends(w->edGateThreshold);
        typeAndEnter(w->edGateThreshold, c.typed);
        EXPECT_EQ(w->edGateThreshold->Text(), c.shown);
        EXPECT_EQ(w->isGateThreshold->Position(), c.position);
        EXPECT_EQ(gate(0).Threshold, c.position + 180);
        const auto sent = payloadsWith(link, kGateCode);
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        // 0, 2999 and 99 are the default attack, release and hold; the threshold code is the
        // position plus 180, so -21 gives 159.
        if (c.sent) { EXPECT_EQ(sent[0], gatePayload(0, 0, 2999, 99, c.position + 180)); }
        EXPECT_EQ(ends.Count(), c.sent ? 0 : 1);
    }
}

TEST_F(GateWindow, ThresholdAboveTheSliderAtItsTopSendsTheRecordAgain) {
    TfmGateIn* w = open(0);
    loadThreshold(0);  // 0 dB, the slider's top
    EndKeys ends(w->edGateThreshold);
    // +6 is cut to 0 dB, where the slider already stands. The record goes out although nothing in
    // it changed, unlike an entry within the range that lands on the stored position.
    typeAndEnter(w->edGateThreshold, "+6");
    EXPECT_EQ(w->edGateThreshold->Text(), "+0.0");
    EXPECT_EQ(payloadsWith(link, kGateCode), (std::vector<Bytes>{gatePayload(0, 0, 2999, 99, 180)}));
    EXPECT_EQ(ends.Count(), 0);
}

TEST_F(GateWindow, ThresholdThatLandsOnTheStoredPositionSendsNothingAndKeepsTheCaret) {
    TfmGateIn* w = open(0);
    loadThreshold(-21);  // -10.5 dB
    EndKeys ends(w->edGateThreshold);
    // -10.55 is cut to -10.5, the position already held. The typed text differs from the shown
    // one, so this is not the plain unchanged entry: nothing is sent, but the count in ends stays
    // 0, where "-40" typed over -40.0 gives 1.
    typeAndEnter(w->edGateThreshold, "-10.55");
    EXPECT_EQ(w->edGateThreshold->Text(), "-10.5");
    EXPECT_EQ(w->isGateThreshold->Position(), -21);
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(ends.Count(), 0);
}

// ---- arrows

TEST_F(GateWindow, ArrowAtALimitSendsTheUnchangedRecordOnce) {
    TfmGateIn* w = open(0);
    TestDriver::ClickUpDown(w->udGateAttack, -1);  // attack at 1 ms: down
    EXPECT_EQ(w->edGateAttack->Text(), "1");
    EXPECT_EQ(w->isGateAttack->Position(), 0);
    // The arrow sends even when the time cannot move, whereas typing 0 or 1 at this same limit
    // sends nothing.
    ASSERT_EQ(payloadsWith(link, kGateCode).size(), 1u);
    EXPECT_EQ(payloadsWith(link, kGateCode)[0], gatePayload(0, 0, 2999, 99, 0));

    link.frames.clear();
    TestDriver::ClickUpDown(w->udGateRelease, +1);  // release at 3000 ms: up
    EXPECT_EQ(w->edGateRelease->Text(), "3000");
    ASSERT_EQ(payloadsWith(link, kGateCode).size(), 1u);

    link.frames.clear();
    // Hold starts at 100 ms, code 99, so there is room for a step: 101 ms is code 100.
    TestDriver::ClickUpDown(w->udGateHoldtime, +1);
    EXPECT_EQ(w->edGateHoldtime->Text(), "101");
    EXPECT_EQ(gate(0).Hold, 100);
    ASSERT_EQ(payloadsWith(link, kGateCode).size(), 1u);
    EXPECT_EQ(payloadsWith(link, kGateCode)[0], gatePayload(0, 0, 2999, 100, 0));
}

TEST_F(GateWindow, ArrowOnALinkedInputFlagsTheGroupsWindows) {
    // In2 leads with bits 1 and 2, for In2 and In3; In3 as a member holds an empty mask.
    fmMain->FUnitControl->SetLinkMask(1, 0x0006);
    fmMain->FUnitControl->SetLinkMask(2, 0x0000);
    TfmGateIn* w = open(1);
    // Cleared once the window is open, so the flags read below were raised by the arrow.
    for (auto* g : fmGateIn) g->FNeedReload = 0;
    TestDriver::ClickUpDown(w->udGateAttack, +1);
    EXPECT_EQ(flags(), 0x06u);
    EXPECT_EQ(gate(1).Attack, 1);
    EXPECT_EQ(gate(2).Attack, 1);
    // One frame, for the edited input; the linked input changed in the model without a frame of
    // its own.
    ASSERT_EQ(payloadsWith(link, kGateCode).size(), 1u);
    EXPECT_EQ(payloadsWith(link, kGateCode)[0][0], 1);
}

// ---- link groups and activation

TEST_F(GateWindow, ALinkedMemberReloadsOnActivationAndSendsItsOwnRecordOnce) {
    fmMain->FUnitControl->SetLinkMask(1, 0x0006);
    fmMain->FUnitControl->SetLinkMask(2, 0x0000);
    TfmGateIn* in2 = open(1);
    TestDriver::Focus(in2->isGateThreshold);
    // Six positions of half a decibel: from -180 to -174, which is code 6 and -87.0 dB.
    TestDriver::KeyDown(in2->isGateThreshold, VK_PRIOR);  // a page up: +3 dB
    EXPECT_EQ(in2->isGateThreshold->Position(), -174);
    EXPECT_EQ(gate(2).Threshold, 6);
    EXPECT_EQ(flags(), 0x06u);
    ASSERT_EQ(payloadsWith(link, kGateCode).size(), 1u);

    link.frames.clear();
    TfmGateIn* in3 = fmGateIn[2];
    // Not shown through open(), which expects no frames: the flagged In3 reloads on activation,
    // takes the value shared in the model and sends its own record. The edit on In2 had sent one
    // for In2 alone.
    ShowWindow(in3);  // shows and activates it
    ASSERT_EQ(payloadsWith(link, kGateCode).size(), 1u);
    EXPECT_EQ(payloadsWith(link, kGateCode)[0], gatePayload(2, 0, 2999, 99, 6));
    EXPECT_EQ(in3->isGateThreshold->Position(), -174);
    EXPECT_EQ(in3->edGateThreshold->Text(), "-87.0");
    // The reload leaves the flags set, so these windows go on reloading when activated.
    EXPECT_EQ(flags(), 0x06u);

    // Both reload equal values from now on.
    link.frames.clear();
    in2->Activate();
    in3->Activate();
    in2->Activate();
    EXPECT_TRUE(link.frames.empty());
}

TEST_F(GateWindow, FbqLevelIsStoredForTheGroupAndTheWheelChangesNothing) {
    // Bits 2 and 3: In3 leads In4.
    fmMain->FUnitControl->SetLinkMask(2, 0x000C);
    fmMain->FUnitControl->SetLinkMask(3, 0x0000);
    TfmGateIn* w = open(2);
    for (auto* g : fmGateIn) g->FNeedReload = 0;
    ASSERT_TRUE(TestDriver::ChooseItem(w->cbFbqLevel, 3));
    // The payload is the channel, 2, and the chosen list index, 3, which is also the level as
    // stored.
    EXPECT_EQ(payloadsWith(link, kFbqCode), (std::vector<Bytes>{{0x02, 0x03}}));
    EXPECT_EQ(fmMain->FUnitControl->GetFbqLevel(2), 3);
    EXPECT_EQ(fmMain->FUnitControl->GetFbqLevel(3), 3);
    EXPECT_EQ(flags(), 0x0Cu);

    link.frames.clear();
    // One notch each way. A step and its reverse would leave the index at 3 as well, so it is the
    // empty frame list that shows neither notch did anything.
    TestDriver::Wheel(w->cbFbqLevel, 10, 8, -120);
    TestDriver::Wheel(w->cbFbqLevel, 10, 8, 120);
    EXPECT_EQ(w->cbFbqLevel->ItemIndex(), 3);
    EXPECT_TRUE(link.frames.empty());
}

// ---- the curve

TEST_F(GateWindow, CurveFollowsTheThreshold) {
    TfmGateIn* w = open(0);
    // The default record's threshold is the slider's design position: the
    // curve still shows the seed.
    EXPECT_EQ(pointsOf(w->ipGate, 0), curveOf(transfer::GateSeed()));
    EXPECT_EQ(pointsOf(w->ipGate, 1), (std::vector<transfer::Point>{{-89.8, -90.4}}));
    // A typed threshold replaces both series with the result of GatePoints: series 0 is the curve,
    // series 1 the single dot.
    typeAndEnter(w->edGateThreshold, "-40");
    EXPECT_EQ(pointsOf(w->ipGate, 0), curveOf(transfer::GatePoints(-40.0)));
    EXPECT_EQ(pointsOf(w->ipGate, 1), (std::vector<transfer::Point>{transfer::GatePoints(-40.0).Dot}));

    w->SetLevel(-15.0f);
    EXPECT_EQ(w->pbLevel->Position(), 75);
    TestDriver::RenderToPng(w, outputPath("gate-window.png"));
}

// ---- read from the unit

using GateFromUnit = ReadFromUnit;

TEST_F(GateFromUnit, OutOfRangeCodesShowAsTheControlsHoldThemAndNothingIsSent) {
    // Byte position of In1's gate record. The offset of the array is that of its first element, so
    // no index is needed.
    constexpr std::size_t gateAt = offsetof(PresetImage, Inputs) + offsetof(InputRecord, Gate);
    auto image = tiro::sim::FactoryDefaultImage();
    // Three codes the controls cannot hold: threshold 300 lies above 180, release 3 means 4 ms
    // where the shortest is 10 ms, and FBQ level 9 has no entry in the list.
    tiro::sim::WriteWord(image, gateAt + offsetof(GateParams, Threshold), 300);
    tiro::sim::WriteWord(image, gateAt + offsetof(GateParams, Release), 3);
    tiro::sim::WriteWord(image, offsetof(PresetImage, Inputs) + offsetof(InputRecord, FbqLevel), 9);
    auto& unit = Read(image);

    TfmGateIn* w = fmGateIn[0];
    EXPECT_EQ(w->edGateThreshold->Text(), "+0.0");
    EXPECT_EQ(w->isGateThreshold->Position(), 0);
    EXPECT_EQ(w->isGateRelease->Position(), 9);
    // The slider stops at code 9, but the text comes from the code as read: 3 + 1 = 4 ms.
    EXPECT_EQ(w->edGateRelease->Text(), "4");
    // -1 means no entry is selected; the model keeps the 9.
    EXPECT_EQ(w->cbFbqLevel->ItemIndex(), -1);
    EXPECT_EQ(fmMain->FUnitControl->GetFbqLevel(0), 9);
    EXPECT_EQ(fmMain->FUnitControl->GetGate(0).Threshold, 300);
    EXPECT_TRUE(sim.Payloads(kGateCode).empty());
    EXPECT_TRUE(sim.Payloads(kFbqCode).empty());

    // Opening the window reloads it (the read moved its controls), which
    // writes the clamped values back; a typed hold then reaches the unit as
    // the whole record.
    ShowWindow(w);
    typeAndEnter(w->edGateHoldtime, "250");
    // The hold is the third word, at bytes 5 and 6, after the channel, attack and release.
    auto holdOf = [](const Bytes& p) { return p[5] | (p[6] << 8); };
    // The reload may send records before the typed hold does, so the wait looks at the last frame
    // until it has 250 ms, code 249, instead of counting frames.
    ASSERT_TRUE(TestDriver::WaitFor([&] {
        const auto sent = sim.Payloads(kGateCode);
        return !sent.empty() && holdOf(sent.back()) == 249;
    }, 10000));
    // Release 9 and threshold 180 are the clamped codes, now in place of 3 and 300; the edit of
    // the hold carries them along.
    EXPECT_EQ(sim.Payloads(kGateCode).back(), gatePayload(0, 0, 9, 249, 180));
    const auto unitImage = unit.CurrentImage();
    // Read from the unit's own image, to see that the record was taken over there and not merely
    // received.
    EXPECT_EQ(tiro::sim::ReadWord(unitImage, gateAt + offsetof(GateParams, Hold)), 249);
    EXPECT_EQ(tiro::sim::ReadWord(unitImage, gateAt + offsetof(GateParams, Threshold)), 180);
    w->Hide();
}

} // namespace

// The AUX bus window: gain, mute and input selects, the AutoMix gate (typed,
// stepped and switched), the hidden camera gate, lamps and displays, with
// what reaches the unit.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<uint8_t>;

// The tests share the global aux window and its two gate groups, FMix and FCamera. Most attach a
// LinkRecorder first, act through TestDriver or TypeAndCommit, then compare the recorded frames
// with the window and the model. Frames recorded earlier stay in the list until
// link.frames.clear(), so a count covers everything since the last clear.
class AuxFixture : public WindowFixture {
protected:
    TForm* Shown() const override { return fmAux; }
    static MixGateGroup& Mix() { return *fmAux->FMix; }
    // The gate record of a 0x64 frame: selector, then five words.
    static std::vector<int> Gate(const Bytes& f) {
        // Byte 5 of a frame is the command and byte 6 the first payload byte, here the gate
        // selector: 16 for the mix gate, 17 for the camera gate.
        std::vector<int> r{f[6]};
        // Words are low byte first, in the order attack, release, threshold, enable mask, on. F9
        // 00 gives 249.
        for (int w = 0; w < 5; ++w) r.push_back(f[7 + 2 * w] | f[8 + 2 * w] << 8);
        return r;
    }
};

TEST_F(AuxFixture, LoadShowsTheBusAndTheGateAndSendsNothing) {
    // Times are stored one below the milliseconds shown, so 499 reads as 500 and 99 as 100. The
    // threshold is stored in half decibels with 180 at 0 dB.
    EXPECT_EQ(Mix().edits[MixGateGroup::kAttack]->Text(), "500");
    EXPECT_EQ(Mix().edits[MixGateGroup::kRelease]->Text(), "100");
    EXPECT_EQ(Mix().edits[MixGateGroup::kThreshold]->Text(), "+0.0");
    EXPECT_EQ(fmAux->rzcMixSlop->Caption(), "-3");
    EXPECT_EQ(fmAux->FCamera->edits[MixGateGroup::kRelease]->Text(), "3000");
    EXPECT_FALSE(fmAux->FCamera->group->Visible());
    LinkRecorder link;
    link.Attach();
    // A code above the top shows as +12.0 and the model keeps it.
    for (const auto& g : std::vector<std::pair<int, const char*>>{{280, "+0.0"}, {0, "-60.0"}, {79, "-20.5"}, {80, "-20.0"}, {400, "+12.0"}, {500, "+12.0"}}) {
        RefreshWith([&](LUnitControl& m) { m.SetGain(16, static_cast<GainCode>(g.first)); });
        EXPECT_EQ(fmAux->FStrip->edGain->Text(), g.second) << g.first;
        EXPECT_EQ(Model().GetGain(16), g.first);
    }
    // Both ends of the ranges: attack 0 shows as 1 ms padded to three characters, and threshold 80
    // as (80 - 180) / 2 = -50 dB.
    RefreshWith([](LUnitControl& m) { m.SetAutoMixGate({0, 4999, 80, 0x01, 1}); });
    EXPECT_EQ(Mix().edits[MixGateGroup::kAttack]->Text(), "  1");
    EXPECT_EQ(Mix().edits[MixGateGroup::kThreshold]->Text(), "-50.0");
    EXPECT_EQ(Mix().rzbOn->Caption(), "On");
    EXPECT_TRUE(Mix().enables[0]->Down());
    EXPECT_FALSE(Mix().enables[0]->Enabled());  // In 1 does not feed the bus
    EXPECT_TRUE(link.frames.empty());
    // A load's padded text, left, is rewritten and sends nothing.
    TypeAndCommit(Mix().edits[MixGateGroup::kAttack], "  1", true);
    EXPECT_EQ(Mix().edits[MixGateGroup::kAttack]->Text(), "1");
    EXPECT_TRUE(link.frames.empty());
}

TEST_F(AuxFixture, InputSelectsFollowTheBusAndTheEnableButtons) {
    LinkRecorder link;
    link.Attach();
    TestDriver::Click(fmAux->FStrip->rzbMatrix[2]);
    ASSERT_EQ(link.frames.size(), 1u);
    // The length byte 05 counts the command 3A and its four payload bytes: bus channel 16, then
    // the input mask low byte first, where input index 2 is 0x04. The last byte is the XOR from
    // the length through the payload: 05 ^ 3A ^ 10 ^ 04 = 2B.
    EXPECT_EQ(link.frames[0], (Bytes{0x10, 0x02, 0x00, 0x01, 0x05, 0x3A, 0x10, 0x04, 0x00, 0x00, 0x10, 0x03, 0x2B}));
    // Joining the bus unlocks the input's button in both gates but presses it in neither.
    for (auto* g : {fmAux->FMix.get(), fmAux->FCamera.get()}) {
        EXPECT_TRUE(g->enables[2]->Enabled());
        EXPECT_FALSE(g->enables[2]->Down());
    }
    TestDriver::Click(Mix().enables[2]);
    EXPECT_EQ(Model().GetAutoMixGate().EnableMask, 0x04);
    // The second click takes the input out of the bus, which must also clear its bit in the gate's
    // stored enable mask, although the button keeps its pressed look.
    TestDriver::Click(fmAux->FStrip->rzbMatrix[2]);
    EXPECT_EQ(Model().GetMatrix(16), 0u);
    EXPECT_EQ(Model().GetAutoMixGate().EnableMask, 0);
    EXPECT_FALSE(Mix().enables[2]->Enabled());
    EXPECT_TRUE(Mix().enables[2]->Down());  // kept while disabled
    link.frames.clear();
    {  // takes no click
        TestDriver::MissesExpected disabled;
        EXPECT_EQ(TestDriver::Click(Mix().enables[2]), TestDriver::Reach::Disabled);
    }
    EXPECT_TRUE(Mix().enables[2]->Down());
    EXPECT_TRUE(link.frames.empty());
    TestDriver::Click(fmAux->FStrip->rzbMute);
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0], (Bytes{0x10, 0x02, 0x00, 0x01, 0x03, 0x35, 0x10, 0x01, 0x10, 0x03, 0x27}));
}

TEST_F(AuxFixture, TypedTimesAndThresholdsStoreTheRecord) {
    LinkRecorder link;
    link.Attach();
    TypeAndCommit(Mix().edits[MixGateGroup::kAttack], "250ms");
    ASSERT_EQ(link.frames.size(), 1u);
    // 250 ms goes out as 249, F9 00. The frame carries the whole record, so release 99 (63 00) and
    // threshold 180 (B4 00) travel along unchanged.
    EXPECT_EQ(link.frames[0], (Bytes{0x10, 0x02, 0x00, 0x01, 0x0C, 0x64, 0x10, 0xF9, 0x00, 0x63, 0x00, 0xB4, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x10, 0x03, 0x56}));
    EXPECT_EQ(Mix().edits[MixGateGroup::kAttack]->Text(), "250");
    EXPECT_EQ(Mix().steppers[MixGateGroup::kAttack]->Position(), 249);

    const struct {
        int param;
        const char* entry;
        const char* shown;
        int word;  // -1: refused or unchanged, nothing sent
    } cases[] = {{MixGateGroup::kRelease, "0", "1", 0},          {MixGateGroup::kRelease, "6000", "5000", 4999},
                 {MixGateGroup::kRelease, "12.5", "5000", -1},   {MixGateGroup::kRelease, "abc", "5000", -1},
                 {MixGateGroup::kRelease, "", "5000", -1},       {MixGateGroup::kRelease, "5000", "5000", -1},
                 {MixGateGroup::kThreshold, "-10.7", "-10.5", 159}, {MixGateGroup::kThreshold, "-10.3", "-10.0", 160},
                 {MixGateGroup::kThreshold, "-60", "-50.0", 80},  {MixGateGroup::kThreshold, "-10dB", "-10.0", 160},
                 {MixGateGroup::kThreshold, "-100", "-50.0", 80}, {MixGateGroup::kThreshold, "5.", "-50.0", -1},
                 {MixGateGroup::kThreshold, "1.2.3", "-50.0", -1}, {MixGateGroup::kThreshold, "+", "-50.0", -1},
                 {MixGateGroup::kThreshold, "5-", "-50.0", -1},   {MixGateGroup::kThreshold, "-.3", "-50.0", -1},
                 {MixGateGroup::kThreshold, "-50", "-50.0", -1}};
    for (bool byTab : {false, true}) {
        // Enter and Tab must give the same results, so both passes start from the same record.
        RefreshWith([](LUnitControl& m) { m.SetAutoMixGate({499, 99, 180, 0, 0}); });
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.entry) + (byTab ? " Tab" : " Enter"));
            link.frames.clear();
            TEdit* ed = Mix().edits[c.param];
            TypeAndCommit(ed, c.entry, byTab);
            EXPECT_EQ(ed->Text(), c.shown);
            if (c.word < 0) {
                EXPECT_TRUE(link.frames.empty());
                // When nothing is sent, the stored value's text comes back with the caret at its
                // end.
                EXPECT_EQ(ed->SelStart(), static_cast<int>(ed->Text().size()));
                continue;
            }
            ASSERT_EQ(link.frames.size(), 1u);
            // The added 1 skips the selector; the parameter constants follow the order of the
            // words.
            EXPECT_EQ(Gate(link.frames[0])[1 + c.param], c.word);
            EXPECT_EQ(Mix().steppers[c.param]->Position(), Mix().holders[c.param]->Position());
        }
    }
    // +5 at 0 dB asks the holder for a position it clamps: the record goes again.
    link.frames.clear();
    RefreshWith([](LUnitControl& m) { m.SetAutoMixGate({499, 99, 180, 0, 0}); });
    TypeAndCommit(Mix().edits[MixGateGroup::kThreshold], "+5");
    ASSERT_EQ(link.frames.size(), 1u);
    // +5 dB would be 180 + 2 * 5 = 190, held at 180. The record is sent although no value changed,
    // whereas typing the value already shown sends nothing.
    EXPECT_EQ(Gate(link.frames[0]), (std::vector<int>{16, 499, 99, 180, 0, 0}));
    EXPECT_EQ(Mix().edits[MixGateGroup::kThreshold]->Text(), "+0.0");
}

TEST_F(AuxFixture, StepsMoveTheHolderAndResendAtTheEnds) {
    LinkRecorder link;
    link.Attach();
    TestDriver::ClickUpDown(Mix().steppers[MixGateGroup::kAttack], +1);
    ASSERT_EQ(link.frames.size(), 1u);
    // One step up takes the attack word from 499 to 500, F4 01, which the edit shows as 501.
    EXPECT_EQ(link.frames[0], (Bytes{0x10, 0x02, 0x00, 0x01, 0x0C, 0x64, 0x10, 0xF4, 0x01, 0x63, 0x00, 0xB4, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x10, 0x03, 0x5A}));
    EXPECT_EQ(Mix().edits[MixGateGroup::kAttack]->Text(), "501");

    link.frames.clear();
    // Attack starts at its top and threshold at its bottom, so the next two steps cannot move
    // either value, yet each sends the record again.
    RefreshWith([](LUnitControl& m) { m.SetAutoMixGate({4999, 99, 80, 0, 0}); });
    TestDriver::ClickUpDown(Mix().steppers[MixGateGroup::kAttack], +1);
    TestDriver::ClickUpDown(Mix().steppers[MixGateGroup::kThreshold], -1);
    ASSERT_EQ(link.frames.size(), 2u);
    for (const auto& f : link.frames) EXPECT_EQ(Gate(f), (std::vector<int>{16, 4999, 99, 80, 0, 0}));
    EXPECT_EQ(Mix().edits[MixGateGroup::kThreshold]->Text(), "-50.0");
    TestDriver::ClickUpDown(Mix().steppers[MixGateGroup::kThreshold], +1);
    EXPECT_EQ(Mix().edits[MixGateGroup::kThreshold]->Text(), "-49.5");
    // A step's padded text, left, is rewritten and sends nothing.
    TypeAndCommit(Mix().edits[MixGateGroup::kThreshold], Mix().edits[MixGateGroup::kThreshold]->Text(), true);
    // Two frames from the steps at the ends and one from the step to 81; the commit adds none.
    EXPECT_EQ(link.frames.size(), 3u);

    // The hidden camera gate, driven by code, sends its own selector.
    link.frames.clear();
    fmAux->FCamera->steppers[MixGateGroup::kRelease]->Step(-1);
    ASSERT_EQ(link.frames.size(), 1u);
    // The camera gate's release is 2999 at load, shown as 3000, so one step down sends 2998.
    EXPECT_EQ(Gate(link.frames[0]), (std::vector<int>{17, 999, 2998, 180, 0, 0}));
}

TEST_F(AuxFixture, SwitchEnablesAndSlopeSendTheirRecords) {
    // Input index 1 has to feed the bus first, or its enable button would be disabled and take no
    // click.
    RefreshWith([](LUnitControl& m) { m.SetMatrix(16, 0x02); });
    LinkRecorder link;
    link.Attach();
    TestDriver::Click(Mix().rzbOn);
    EXPECT_EQ(Mix().rzbOn->Caption(), "On");
    TestDriver::Click(Mix().enables[1]);
    ASSERT_EQ(link.frames.size(), 2u);
    // The first record has the on word set and an empty mask. The second must still carry the on
    // word, since every change sends the full record.
    EXPECT_EQ(Gate(link.frames[0]), (std::vector<int>{16, 499, 99, 180, 0, 1}));
    EXPECT_EQ(Gate(link.frames[1]), (std::vector<int>{16, 499, 99, 180, 0x02, 1}));
    EXPECT_EQ(Model().GetCameraGate().On, 0);

    // The wheel walks the slope list, one command per choice.
    link.frames.clear();
    TestDriver::Wheel(fmAux->rzcMixSlop, 10, 10, -120);
    TestDriver::Wheel(fmAux->rzcMixSlop, 10, 10, -120);
    ASSERT_EQ(link.frames.size(), 2u);
    // The payload is the index in the slope list, not the slope itself: two notches down from
    // index 0 reach index 2, shown as -5.
    EXPECT_EQ(link.frames[1], (Bytes{0x10, 0x02, 0x00, 0x01, 0x02, 0x5A, 0x02, 0x10, 0x03, 0x5A}));
    EXPECT_EQ(fmAux->rzcMixSlop->Caption(), "-5");
    EXPECT_EQ(Model().GetMixSlope(), 2);

    // A slope chosen from the opened list sends its record once.
    link.frames.clear();
    ASSERT_TRUE(TestDriver::ChooseItem(fmAux->rzcMixSlop, 0));
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0], (Bytes{0x10, 0x02, 0x00, 0x01, 0x02, 0x5A, 0x00, 0x10, 0x03, 0x58}));
    EXPECT_EQ(fmAux->rzcMixSlop->Caption(), "-3");
    EXPECT_EQ(Model().GetMixSlope(), 0);
    TestDriver::RenderToPng(fmAux, outputPath("aux-window.png"));
}

TEST_F(AuxFixture, LampsNeedTheInputInTheBus) {
    RefreshWith([](LUnitControl& m) { m.SetMatrix(16, 0x05); });
    for (int k = 0; k < 8; ++k) fmAux->SetMixLed(k, true);
    // Mask 0x05 holds input indexes 0 and 2, so only those lamps light though all eight were
    // switched on.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(Mix().leds[k]->Active(), k == 0 || k == 2) << k;
    fmAux->SetMixLed(0, false);
    EXPECT_FALSE(Mix().leds[0]->Active());
    EXPECT_TRUE(Mix().leds[2]->Active());
    // The camera gate's lamps follow the same bus mask.
    for (int k = 0; k < 8; ++k) fmAux->SetCameraLed(k, true);
    EXPECT_FALSE(fmAux->FCamera->leds[1]->Active());
    EXPECT_TRUE(fmAux->FCamera->leds[2]->Active());
    fmAux->SetLimit(99.9f);
    // The fraction is dropped, not rounded: 99.9 gives 99.
    EXPECT_EQ(fmAux->pbLimitAux->Position(), 99);
    fmAux->SetLevel(-24.0f);
    EXPECT_EQ(fmAux->pbLevelAux->Position(), 50);
}

// An input that left and rejoined the bus is not enabled again by the next
// gate change, neither in the model nor at the unit.
TEST_F(AuxFixture, AnInputThatLeftTheBusStaysOutOfTheGate) {
    auto& unit = sim.Connect();
    TestDriver::Click(fmAux->FStrip->rzbMatrix[1]);
    TestDriver::Click(Mix().enables[1]);
    EXPECT_EQ(Model().GetAutoMixGate().EnableMask, 0x02);
    // One click takes the input out and the next brings it back. Its button stayed pressed
    // meanwhile, so a record built from the buttons would wrongly enable it again.
    TestDriver::Click(fmAux->FStrip->rzbMatrix[1]);
    TestDriver::Click(fmAux->FStrip->rzbMatrix[1]);
    TypeAndCommit(Mix().edits[MixGateGroup::kAttack], "300");
    EXPECT_EQ(Model().GetAutoMixGate().EnableMask, 0);
    ASSERT_TRUE(WaitImagesAgree(unit));
    const auto gates = sim.Payloads(mcs_code::kMixGate);
    ASSERT_FALSE(gates.empty());
    // These payloads start at the selector, without the frame header or command. The words begin
    // at index 1, which puts the low byte of the enable mask at 1 + 2 * 3 = 7.
    EXPECT_EQ(gates.back()[7] & 0x02, 0);
    // 299 is the typed 300 ms, which shows that the last record is the one sent by that edit.
    EXPECT_EQ(gates.back()[1] | gates.back()[2] << 8, 299);
}

} // namespace

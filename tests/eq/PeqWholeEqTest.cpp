// The whole-EQ buttons of the equaliser windows: "EQ Bypass" for the channel
// and its link group, "EQ Reset" through the shared confirmation.

#include "tests/app/SimConnection.h"
#include "tests/eq/PeqTestSupport.h"

namespace {

using namespace eqtest;
using apptest::WhenModal;

using PeqWholeEq = PeqWindowTest;

// Clicks the bypass and reset buttons of the equaliser windows and follows the result through the
// model, the recorded frames, the plot's "BYPASS" text and, when connected, the simulated unit.
// Bypass bits sit in one word for the inputs and another for the outputs; a click toggles the
// channel's bit along with its link group's and sends one frame. Reset asks through the shared
// dialog fmPeqRst, then writes five default bands, leaving the crossover and the bypass word
// alone. An answer to the dialog must be set up before it is shown, because ShowModal returns only
// after it closes.
TEST_F(PeqWholeEq, BypassOfALinkedInputSetsTheGroupSendsForItsChannelAndFlagsTheOthers) {
    // Mask 0x18 has bits 3 and 4 set, which are the channels of the two windows used here.
    fmMain->SetLinkMask(3, 0x18);
    fmMain->SetLinkMask(4, 0);
    TPeqWindow* in4 = open(3);
    TestDriver::Click(in4->vrbEqBypass);
    EXPECT_EQ(model().GetEqBypassMask(3), 0x18);
    EXPECT_EQ(in4->fftDraw->GetFreeText().Text, "BYPASS");
    auto sent = rec.Of(CM_MCS_EQ_BYPASS);
    ASSERT_EQ(sent.size(), 1u);
    // Checked whole rather than by payload, so the framing counts too: the sixth byte is the
    // command, the next two are channel and state, and the last is the XOR of the ten before it,
    // here 0x3D.
    EXPECT_EQ(sent[0].frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x03, 0x3C, 0x03, 0x01, 0x10, 0x03, 0x3D}));
    EXPECT_EQ(sent[0].mode, SendMode::Replaceable);
    EXPECT_EQ(in4->FNeedReload, 0);

    TPeqWindow* in5 = window(4);
    // The linked window is only flagged; its plot keeps the old text until activation reloads it.
    EXPECT_EQ(in5->FNeedReload, 1);
    EXPECT_EQ(in5->fftDraw->GetFreeText().Text, "");
    rec.Clear();
    show(in5);
    in5->Activate();
    ASSERT_TRUE(curvesShown(in5));
    EXPECT_EQ(in5->fftDraw->GetFreeText().Text, "BYPASS");

    TestDriver::Click(in5->vrbEqBypass);
    // The whole inputs' word must be 0, so this click also cleared the bit of channel 3, set
    // through the group earlier.
    EXPECT_EQ(model().GetEqBypassMask(4), 0);
    EXPECT_EQ(in5->fftDraw->GetFreeText().Text, "");
    sent = rec.Of(CM_MCS_EQ_BYPASS);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload(), (Bytes{4, 0}));
}

TEST_F(PeqWholeEq, EachWindowTogglesItsOwnBitOfItsKindsWord) {
    const struct {
        int channel;
        uint16_t bit;
    } cases[] = {{6, 1 << 6}, {18, 1 << 0}, {25, 1 << 7}, {19, 1 << 1}};
    // An input's bit is its channel number and an output's is the channel less 18, so channel 25
    // has bit 7.
    for (const auto& c : cases) {
        rec.Clear();
        open(c.channel);
        TestDriver::Click(w->vrbEqBypass);
        // Compares the whole word, so a neighbour's bit set by mistake fails as well. The second
        // click must bring it back to 0, which also leaves the next case a clear word.
        EXPECT_EQ(model().GetEqBypassMask(static_cast<ChannelIndex>(c.channel)), c.bit) << c.channel;
        TestDriver::Click(w->vrbEqBypass);
        EXPECT_EQ(model().GetEqBypassMask(static_cast<ChannelIndex>(c.channel)), 0) << c.channel;
        const auto sent = rec.Of(CM_MCS_EQ_BYPASS);
        ASSERT_EQ(sent.size(), 2u) << c.channel;
        EXPECT_EQ(sent[0].payload(), (Bytes{static_cast<uint8_t>(c.channel), 1}));
        EXPECT_EQ(sent[1].payload(), (Bytes{static_cast<uint8_t>(c.channel), 0}));
        close(w);
    }
    // The outputs' word is not the inputs'.
    EXPECT_EQ(model().GetEqBypassMask(0), 0);
}

TEST_F(PeqWholeEq, BypassReachesTheSimulatedUnit) {
    auto& unit = connect();
    TPeqWindow* out2 = open(19);
    TestDriver::Click(out2->vrbEqBypass);
    // The level polling goes on meanwhile: only the bypass command counts.
    const auto sent = rec.Of(CM_MCS_EQ_BYPASS);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x03, 0x3C, 0x13, 0x01, 0x10, 0x03, 0x2D}));
    LUnitControl atUnit;
    ASSERT_TRUE(TestDriver::WaitFor(
        [&] {
            atUnit.SetImageBytes(unit.CurrentImage());
            // Channel 19 is the second output, hence bit 1 and the value 0x02.
            return atUnit.GetEqBypassMask(19) == 0x02;
        },
        10000));
    TPeqWindow* in3 = open(2);
    TestDriver::Click(in3->vrbEqBypass);
    ASSERT_TRUE(TestDriver::WaitFor(
        [&] {
            atUnit.SetImageBytes(unit.CurrentImage());
            return atUnit.GetEqBypassMask(2) == 0x04;
        },
        10000));
    // Read from the image that already holds the input's bit, so it shows that writing one word at
    // the unit left the other as it was.
    EXPECT_EQ(atUnit.GetEqBypassMask(19), 0x02);
}

TEST_F(PeqWholeEq, ResetSendsEachDefaultBandForcedThenReplaceableFromBandFiveDown) {
    const struct {
        // Only the first band's default differs between the two kinds of channel: index 49 for an
        // input, 41 for an output.
        int channel;
        uint8_t firstBand;
    } cases[] = {{0, 49}, {19, 41}};
    for (const auto& c : cases) {
        const int ch = c.channel;
        // Gains run 60, 80, 100, 120, 140. The fourth equals the default gain, but its frequency,
        // Q and type don't, so each band has something to reset.
        for (int b = 0; b < 5; ++b) storeBand(ch, b, {static_cast<PeqGainCode>(60 + 20 * b), 150, 40, 2});
        // Writes the third band again with the same values and its bypass bit on, so that the
        // reset has a bit to clear.
        storeBand(ch, 2, {100, 150, 40, 2}, true);
        storeCrossover(ch, {3, 90, 5, 250});
        model().SetEqBypassMask(static_cast<ChannelIndex>(ch), static_cast<uint16_t>(1u << (ch >= 18 ? ch - 18 : ch)));
        rec.Clear();
        // Opens on the fourth band, so that the return to the first one after the reset can be
        // seen.
        open(ch, 3);
        // Taken after opening, so that a difference found later can come only from the reset.
        const CrossoverParams xoverBefore = model().GetCrossover(static_cast<ChannelIndex>(ch));
        const uint16_t wordBefore = model().GetEqBypassMask(static_cast<ChannelIndex>(ch));

        resetThrough(w, fmPeqRst->btnOK);

        const auto sent = rec.Of(mcs_code::kPeq);
        ASSERT_EQ(sent.size(), 10u);
        const uint8_t index[5] = {c.firstBand, 101, 148, 200, 255};
        for (int k = 0; k < 10; ++k) {
            // Each band takes two frames in a row, so k 0 and 1 are band index 4 and k 8 and 9 are
            // index 0. For channel 19 the first payload is 19, 4, 120, 0, 255, 0, 25, 0, 0.
            const int b = 4 - k / 2;
            EXPECT_EQ(sent[k].mode, k % 2 == 0 ? SendMode::Forced : SendMode::Replaceable) << k;
            EXPECT_EQ(sent[k].payload(), (Bytes{static_cast<uint8_t>(ch), static_cast<uint8_t>(b), 120, 0, index[b], 0,
                                                25, 0, 0}))
                << k;
        }
        for (int b = 0; b < 5; ++b) {
            EXPECT_FALSE(model().IsPeqBandBypassed(static_cast<ChannelIndex>(ch), b));
            EXPECT_EQ(model().GetPeqBand(static_cast<ChannelIndex>(ch), b).Freq, index[b]);
        }
        EXPECT_EQ(w->cbPeqBand->ItemIndex(), 0);
        EXPECT_EQ(w->peqPeq->GetNowIndex(), 0);
        EXPECT_EQ(w->edPeqFrequency->Text(), ch == 0 ? "61.1" : "50.8");
        const CrossoverParams xoverAfter = model().GetCrossover(static_cast<ChannelIndex>(ch));
        EXPECT_EQ(xoverAfter.HighPassFreq, xoverBefore.HighPassFreq);
        EXPECT_EQ(xoverAfter.LowPassType, xoverBefore.LowPassType);
        // Reset clears the bypass of single bands but keeps that of the whole equaliser, so the
        // plot must still say "BYPASS".
        EXPECT_EQ(model().GetEqBypassMask(static_cast<ChannelIndex>(ch)), wordBefore);
        EXPECT_EQ(w->fftDraw->GetFreeText().Text, "BYPASS");
        close(w);
        resetModel();
    }
}

TEST_F(PeqWholeEq, ResetReachesTheSimulatedUnit) {
    auto& unit = connect();
    open(0);
    TestDriver::Click(w->rzbBypass);
    ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqType, 2));
    // Both edits set band 1, so the second may take the place of the first
    // while it waits: the unit's image tells when they have arrived.
    LUnitControl atUnit;
    // The edits must have arrived before the reset starts. Otherwise the wait after it could be
    // met by an image still at its defaults, with the reset not yet there.
    ASSERT_TRUE(TestDriver::WaitFor(
        [&] {
            atUnit.SetImageBytes(unit.CurrentImage());
            return atUnit.GetPeqBand(0, 0).Type == 2 && atUnit.IsPeqBandBypassed(0, 0);
        },
        20000));
    resetThrough(w, fmPeqRst->btnOK);
    EXPECT_TRUE(TestDriver::WaitFor(
        [&] {
            atUnit.SetImageBytes(unit.CurrentImage());
            const PeqBandParams p = atUnit.GetPeqBand(0, 0);
            return p.Type == 0 && p.Q == 25 && p.Freq == 49 && !atUnit.IsPeqBandBypassed(0, 0);
        },
        10000));
}

TEST_F(PeqWholeEq, CancelOtherChannelsAndARepeatedShow) {
    storeBand(1, 0, {90, 150, 40, 2});
    TPeqWindow* in2 = open(1);
    const auto before = imageBytes();
    resetThrough(in2, fmPeqRst->btnCancel);
    EXPECT_TRUE(rec.NothingSent());
    EXPECT_EQ(imageBytes(), before);
    EXPECT_FALSE(fmPeqRst->Visible());
    // Cancel keeps the dialog's channel as well as the model.
    EXPECT_EQ(fmPeqRst->ResetChannel(), 1);

    // A channel without an equaliser window: OK only closes.
    fmPeqRst->SetChannel(26);
    {
        WhenModal answer(fmPeqRst, [] { TestDriver::Click(fmPeqRst->btnOK); });
        fmPeqRst->ShowModal();
    }
    EXPECT_TRUE(rec.NothingSent());
    EXPECT_EQ(imageBytes(), before);

    // OK runs the reset while the question is off the screen; the channel
    // stays for the next show.
    fmPeqRst->SetChannel(1);
    // Starts as true, so the check fails if the reset never raises the change event, not just if
    // the dialog is still visible then.
    bool shownDuringReset = true;
    {
        const TNotifyEvent change = in2->peqPeq->OnChange;
        apptest::ScopedHook<TNotifyEvent> hook(in2->peqPeq->OnChange, [&](TObject* s) {
            shownDuringReset = fmPeqRst->Visible();
            change(s);
        });
        WhenModal answer(fmPeqRst, [] { TestDriver::Click(fmPeqRst->btnOK); });
        fmPeqRst->ShowModal();
    }
    EXPECT_FALSE(shownDuringReset);
    EXPECT_EQ(model().GetPeqBand(1, 0).Type, 0);
    // The record wasn't cleared since the window opened; the cancelled and the windowless runs
    // sent nothing, so these ten frames are this reset's alone.
    EXPECT_EQ(rec.Of(mcs_code::kPeq).size(), 10u);

    // Puts a non-default band back so that the second reset has work to do. SetChannel isn't
    // called again: the dialog must still hold channel 1.
    storeBand(1, 0, {90, 150, 40, 2});
    rec.Clear();
    {
        WhenModal answer(fmPeqRst, [] { TestDriver::Click(fmPeqRst->btnOK); });
        fmPeqRst->ShowModal();
    }
    EXPECT_EQ(model().GetPeqBand(1, 0).Type, 0);
    EXPECT_EQ(rec.Of(mcs_code::kPeq).size(), 10u);
}

TEST_F(PeqWholeEq, OffLineResetChangesTheModelAndTheScreenOnly) {
    // Takes the recorder's hook off, so the reset runs with the editor's own send entry while no
    // unit is connected.
    rec.Detach();
    storeBand(20, 4, {200, 30, 60, 0});
    TPeqWindow* out3 = open(20);
    resetThrough(out3, fmPeqRst->btnOK);
    EXPECT_EQ(model().GetPeqBand(20, 4).Freq, 255);
    // Gain code 120 reads as 0.0; the stored 200 would read as 8.0.
    EXPECT_EQ(out3->peqPeq->GetGainValue(4), 0.0);
}

TEST_F(PeqWholeEq, ConfirmationPicture) {
    // With this channel no equaliser would be reset even by OK, so the picture can't touch the
    // model.
    fmPeqRst->SetChannel(26);
    bool saved = false;
    std::string caption, question, ok, cancel;
    {
        // Captions and picture are taken while the dialog is open, and the click on Cancel comes
        // last because it ends ShowModal. The values are kept in locals and checked afterwards.
        WhenModal answer(fmPeqRst, [&] {
            caption = fmPeqRst->Caption();
            question = fmPeqRst->lbReset->Caption();
            ok = fmPeqRst->btnOK->Caption();
            cancel = fmPeqRst->btnCancel->Caption();
            saved = TestDriver::RenderToPng(fmPeqRst, apptest::outputPath("eq_reset_confirmation.png"));
            TestDriver::Click(fmPeqRst->btnCancel);
        });
        fmPeqRst->ShowModal();
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(caption, "Information");
    EXPECT_EQ(question, "Are you sure to RESET EQ ?");
    EXPECT_EQ(ok, "OK");
    EXPECT_EQ(cancel, "Cancel");
    EXPECT_EQ(fmPeqRst->ClientWidth(), 272);
    EXPECT_EQ(fmPeqRst->ClientHeight(), 174);
}

} // namespace

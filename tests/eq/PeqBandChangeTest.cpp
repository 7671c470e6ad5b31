// Band selection and band changes in the equaliser windows: the type list
// with its Q rule, the band bypass, link groups, the view switch and the
// deferred redraw; the frames handed to the link and, end to end, what the
// simulated unit holds.

#include "tests/app/SimConnection.h"
#include "tests/eq/PeqTestSupport.h"

#include "dsp/PlotColors.h"

namespace {

using namespace eqtest;

// Adds nothing to the shared fixture. GoogleTest builds a fresh fixture object for each test, but
// the windows are reached through globals such as fmMain, so what a test opens it closes before
// opening the next one in a loop.
class PeqBands : public PeqWindowTest {};

// Moving to a shelf or High Pass sets Q to code 10 (0.71), and moving to Peak or an Allpass sets
// code 25 (1.70). If the band already has that Q the change goes out once. If the rule has to
// alter Q the band goes out twice, so the number of sends shows whether the rule stepped in.
TEST_F(PeqBands, TypeChangesFollowTheQRule) {
    const struct {
        const char* name;
        // The types are item positions in cbPeqType and q is the stored Q code: 40 reads 4.00, 28
        // reads 2.0 and 10 reads 0.71.
        int from, q, to;
        int qCode;
        size_t sends;
        const char* shown;
    } cases[] = {
        {"Peak at Q 4.0 to Low Shelf", 0, 40, 1, 10, 2, "0.71"},
        {"Low Shelf at 0.71 to High Shelf", 1, 10, 2, 10, 1, "0.71"},
        {"Low Shelf at 2.0 to High Shelf", 1, 28, 2, 10, 2, "0.71"},
        {"High Pass to Peak", 4, 10, 0, 25, 2, "1.70"},
        {"Allpass 1 at 5.00 to Allpass 2", 5, 44, 6, 25, 2, "1.70"},
        {"Peak at 1.70 to Allpass 1", 0, 25, 5, 25, 1, "1.70"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeBand(2, 1, {130, 120, static_cast<QCode>(c.q), static_cast<PeqBandType>(c.from)});
        // Cleared before the window opens, so a frame sent by loading would also upset the count
        // below.
        rec.Clear();
        open(2, 1);
        ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqType, c.to));
        const auto sent = rec.Of(mcs_code::kPeq);
        ASSERT_EQ(sent.size(), c.sends);
        // Byte order: channel, band, gain low and high, frequency index low and high, Q code,
        // type, bypass. Gain code 130 is +1.0 dB, since 120 is 0 dB and a step is 0.1 dB.
        const Bytes payload{2, 1, 130, 0, 120, 0, static_cast<uint8_t>(c.qCode), static_cast<uint8_t>(c.to), 0};
        // Both sends must already hold the new type and the corrected Q, so no frame pairs the new
        // type with the old Q.
        for (const auto& s : sent) {
            EXPECT_EQ(s.payload(), payload);
            EXPECT_EQ(s.mode, SendMode::Replaceable);
        }
        EXPECT_EQ(w->edPeqQ->Text(), c.shown);
        EXPECT_EQ(model().GetPeqBand(2, 1).Q, c.qCode);
        EXPECT_EQ(model().GetPeqBand(2, 1).Type, c.to);
        close(w);
    }
}

TEST_F(PeqBands, OutputBandChangeReachesTheSimulatedUnit) {
    auto& unit = connect();
    unit.ClearRequests();
    open(19);
    ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqType, 3));
    // Channel 19 is 0x13, gain 120 is 0x78, frequency index 41 is 0x29, Q code 10 is 0x0A and the
    // type is 3. 0x0A before the code 0x33 counts that code and the nine payload bytes.
    const Bytes frame{0x10, 0x02, 0x00, 0x01, 0x0A, 0x33, 0x13, 0x00, 0x78, 0x00,
                      0x29, 0x00, 0x0A, 0x03, 0x00, 0x10, 0x03, 0x72};
    const auto sent = rec.Of(mcs_code::kPeq);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& s : sent) EXPECT_EQ(s.frame, frame);
    EXPECT_EQ(w->edPeqQ->Text(), "0.71");
    // Two waits: the first makes sure a frame has arrived at all, the second lets the rest go out
    // before the unit's image is read.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !sim.Payloads(mcs_code::kPeq).empty(); }, 10000));
    ASSERT_TRUE(sim.WaitEverythingSent());
    LUnitControl atUnit;
    // The unit's raw image is loaded into a second model, so the check reads what the unit holds
    // and not what the window stored.
    atUnit.SetImageBytes(unit.CurrentImage());
    EXPECT_EQ(atUnit.GetPeqBand(19, 0).Type, 3);
    EXPECT_EQ(atUnit.GetPeqBand(19, 0).Q, 10);
}

TEST_F(PeqBands, BandBypassFlattensTheSectionKeepsTheHandleAndSetsTheBit) {
    storeBand(0, 1, {180, 140, 25, 0});
    open(0, 1);
    TestDriver::Click(w->rzbBypass);
    ASSERT_TRUE(curvesShown(w));
    for (double v : w->FPlot->Section(1).Curve) ASSERT_NEAR(v, 0.0, 1e-9);
    // The handle stays at the stored +6.0 dB (code 180) although the curve is flat, so the user
    // still sees the gain that returns when the bypass is lifted.
    const int handleY = w->fftDraw->GetBlockPos(1).Y;
    EXPECT_EQ(handleY, static_cast<int>(w->fftDraw->ScreenY(6.0)));
    EXPECT_TRUE(model().IsPeqBandBypassed(0, 1));
    auto sent = rec.Of(mcs_code::kPeq);
    ASSERT_EQ(sent.size(), 1u);
    // The bypass travels as the last byte of the ordinary band frame; gain, frequency, Q and type
    // go along unchanged.
    EXPECT_EQ(sent[0].payload(), (Bytes{0, 1, 180, 0, 140, 0, 25, 0, 1}));

    rec.Clear();
    TestDriver::Click(w->rzbBypass);
    ASSERT_TRUE(curvesShown(w));
    // The band peaks at +6 dB; the bound of 5 proves the bell is back without fixing its exact
    // top.
    EXPECT_GT(*std::max_element(w->FPlot->Section(1).Curve.begin(), w->FPlot->Section(1).Curve.end()), 5.0);
    EXPECT_FALSE(model().IsPeqBandBypassed(0, 1));
    sent = rec.Of(mcs_code::kPeq);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload().back(), 0);
}

// Mask bits count from the first channel of the kind: 0x07 on channel 0 joins 0 to 2, while 0x06
// on channel 19 joins 19 and 20, so bit 0 is channel 18 there. The first case edits channel 2, a
// follower, to show that a change need not start at the leader.
TEST_F(PeqBands, ALinkedChangeWritesTheGroupSendsOnceAndFlagsTheOthers) {
    const struct {
        int leader, edited;
        uint16_t mask;
        std::vector<int> group;
    } cases[] = {{0, 2, 0x07, {0, 1, 2}}, {19, 19, 0x06, {19, 20}}};
    for (const auto& c : cases) {
        // Followers keep an empty mask, as the link dialog leaves them.
        for (int ch : c.group) fmMain->SetLinkMask(ch, ch == c.leader ? c.mask : 0);
        rec.Clear();
        open(c.edited);
        ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqType, 2));
        for (int ch : c.group) EXPECT_EQ(model().GetPeqBand(static_cast<ChannelIndex>(ch), 0).Type, 2) << ch;
        const auto sent = rec.Of(mcs_code::kPeq);
        ASSERT_EQ(sent.size(), 2u);  // the Q rule sends the band twice
        for (const auto& s : sent) EXPECT_EQ(s.payload()[0], c.edited);
        // The edited window is up to date already. The others get the flag because their model
        // data changed behind them.
        for (int ch : c.group) EXPECT_EQ(window(ch)->FNeedReload, ch == c.edited ? 0 : 1) << ch;
        resetModel();
    }
}

// The stored codes read back as index 170 = 1.00K, gain 95 = -2.5 dB and Q 10 = 0.71; the last
// argument stores the band bypassed.
TEST_F(PeqBands, ChoosingABandShowsItAndSendsNothing) {
    storeBand(21, 2, {95, 170, 10, 1}, true);
    open(21, 2);
    EXPECT_EQ(w->edPeqFrequency->Text(), "1.00K");
    EXPECT_EQ(w->edPeqGain->Text(), "-2.5");
    EXPECT_EQ(w->edPeqQ->Text(), "0.71");
    EXPECT_EQ(w->cbPeqType->ItemIndex(), 1);
    EXPECT_TRUE(w->rzbBypass->Down());
    EXPECT_EQ(w->peqPeq->GetNowIndex(), 2);
    const auto note = w->fftDraw->GetAnnotation();
    EXPECT_TRUE(note.Shown);
    EXPECT_EQ(note.Type, 1);
    EXPECT_NEAR(note.Freq, 1000.0, 0.01);
    EXPECT_TRUE(rec.NothingSent());

    // The wheel over either list changes nothing.
    for (TRzComboBox* list : {w->cbPeqBand, w->cbPeqType}) {
        // The lists stand at items 2 and 1, so a notch either way has room to move them. A move
        // that the second notch undid would still show up as a sent frame.
        const int before = list->ItemIndex();
        TestDriver::Wheel(list, 10, 10, -120);
        TestDriver::Wheel(list, 10, 10, 120);
        EXPECT_EQ(list->ItemIndex(), before);
    }
    EXPECT_TRUE(rec.NothingSent());
}

TEST_F(PeqBands, ViewSwitch) {
    for (int ch : {1, 22}) {
        storeCrossover(ch, {3, 60, 5, 250});
        open(ch, 3);
        const auto magnitudeSum = w->FPlot->Section(12).Curve;
        // "Mag" while the magnitude shows: nothing.
        TestDriver::Click(w->rbShowGain);
        ASSERT_TRUE(curvesShown(w));
        EXPECT_EQ(w->FPlot->Section(12).Curve, magnitudeSum);
        EXPECT_FALSE(w->FPlot->GetPhaseMode());

        // Copies, taken while the magnitude shows, to compare with the curves after the switch.
        const auto highPassBefore = w->FPlot->Section(10).Curve;
        const auto lowPassBefore = w->FPlot->Section(11).Curve;
        TestDriver::Click(w->rbShowPhase);
        ASSERT_TRUE(curvesShown(w));
        EXPECT_TRUE(w->FPlot->GetPhaseMode());
        EXPECT_EQ(w->fftDraw->NumHorzGrid(), 7);
        EXPECT_EQ(w->fftDraw->YLabel(), "");
        EXPECT_DOUBLE_EQ(w->fftDraw->YLabelScale(), 10.0);
        EXPECT_EQ(w->rbShowPhase->Font().Color, clYellow);
        EXPECT_EQ(w->rbShowGain->Font().Color, clSilver);
        EXPECT_NE(w->FPlot->Section(10).Curve, highPassBefore);
        // Channels from 18 up have a low-pass section. On channel 1 its curve stays at exactly
        // zero and its handle is parked at a negative X, outside the plot.
        if (ch >= 18) {
            EXPECT_NE(w->FPlot->Section(11).Curve, lowPassBefore);
        } else {
            for (double v : w->FPlot->Section(11).Curve) ASSERT_EQ(v, 0.0);
            EXPECT_LT(w->fftDraw->GetBlockPos(11).X, 0);
        }
        const auto note = w->fftDraw->GetAnnotation();
        // Switching the view keeps the selected band, so the annotation still gives band 3's
        // frequency.
        EXPECT_NEAR(note.Freq, w->peqPeq->GetFreqValue(3), 0.01);

        TestDriver::Click(w->rbShowGain);
        ASSERT_TRUE(curvesShown(w));
        EXPECT_FALSE(w->FPlot->GetPhaseMode());
        EXPECT_EQ(w->fftDraw->NumHorzGrid(), 11);
        EXPECT_EQ(w->fftDraw->YLabel(), "dB");
        EXPECT_TRUE(rec.NothingSent());
        close(w);
    }
}

// FPendingBand holds one band, so the second call overwrites the first and a single redraw
// follows. The bands differ in gain sign, -2.0 dB against +2.0 dB, so a redraw of the wrong one
// cannot pass.
TEST_F(PeqBands, SchedulesBeforeTheTimerFiresGiveOneRedrawOfTheLaterBand) {
    storeBand(23, 1, {100, 80, 25, 0});
    storeBand(23, 2, {140, 200, 25, 0});
    w = window(23);
    w->LoadParams(fmMain->FUnitControl.get());
    w->cbPeqBand->SetItemIndex(1);
    w->ScheduleBandRedraw();
    w->cbPeqBand->SetItemIndex(2);
    w->ScheduleBandRedraw();
    EXPECT_TRUE(w->tmMouseEqCurve->Enabled());
    EXPECT_EQ(w->FPendingBand, 2);
    TestDriver::WaitFor([&] { return !w->tmMouseEqCurve->Enabled(); }, 10000);
    EXPECT_FALSE(w->tmMouseEqCurve->Enabled());
    const auto note = w->fftDraw->GetAnnotation();
    EXPECT_NEAR(note.Freq, fmMain->IndexToFreq(200), 0.05);
    EXPECT_NEAR(note.Gain, 2.0, 1e-6);
}

// Channels 1 and 19 are used because on channel 0 the colour before and after the change would be
// the same entry. Slot 12 is the sum curve.
TEST_F(PeqBands, TheSumTakesTheChannelsColourAfterABandChangeOnly) {
    for (int ch : {1, 19}) {
        open(ch);
        TColor colour = 0;
        ASSERT_TRUE(w->fftDraw->GetPlotColor(colour, 12));
        EXPECT_EQ(colour, dsp::ChannelColors[0]);
        // Clicked at once after the change, before the deferred redraw.
        w->peqPeq->SetGainValue(0, 3.0);
        w->fftDraw->GetPlotColor(colour, 12);
        EXPECT_EQ(colour, dsp::ChannelColors[ch]) << ch;
        // The timer's redraw paints the sum back in ChannelColors[0].
        w->ScheduleBandRedraw();
        TestDriver::WaitFor([&] { return !w->tmMouseEqCurve->Enabled(); }, 10000);
        w->fftDraw->GetPlotColor(colour, 12);
        EXPECT_EQ(colour, dsp::ChannelColors[0]) << ch;
        close(w);
    }
}

} // namespace

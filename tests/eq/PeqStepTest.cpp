// Stepping bands and crossover corners with the up-downs, choosing slopes,
// and nudging the selected band from the keyboard sink under the plot.

#include "tests/app/SimConnection.h"
#include "tests/eq/PeqPlotPoints.h"
#include "tests/eq/PeqTestSupport.h"

namespace {

using namespace eqtest;

// Drives one equaliser window at a time and checks each edit in up to four places: the text in the
// window, the stored model, the frames caught by the recorder and the image of a simulated unit. A
// test stores a starting value, opens the channel's window, which sets the w that the helpers use,
// and then steps, chooses or presses a key. Crossover steps leave the curve to a timer and flag
// the window for reload; band steps raise no such flag. Cases that share a test clear the record
// between them, so that frame counts belong to one case.
class PeqSteps : public PeqWindowTest {
protected:
    // Goes through w, which is null until open() has run, so a test must open its window first.
    TCrossoverRow::SideControls& side(XoverSide s) { return w->FXover.Controls(s); }
};

TEST_F(PeqSteps, CrossoverStepsShowStoreAndSendEachStepAlsoAtABound) {
    const struct {
        XoverSide side;
        uint8_t code;
        int start, half;
        int index;
        const char* text;
    } cases[] = {
        {XoverSide::HighPass, mcs_code::kHighPass, 169, +1, 170, "1.00K"},
        {XoverSide::HighPass, mcs_code::kHighPass, 170, -1, 169, " 977.2"},
        {XoverSide::HighPass, mcs_code::kHighPass, 300, +1, 300, "20.16K"},
        {XoverSide::LowPass, mcs_code::kLowPass, 0, -1, 0, " 19.7"},
        {XoverSide::LowPass, mcs_code::kLowPass, 200, +1, 201, "2.05K"},
    };
    for (const auto& c : cases) {
        // Both corners get the same start index, so one table column serves whichever side the
        // case steps.
        storeCrossover(19, {6, static_cast<FreqIndex>(c.start), 8, static_cast<FreqIndex>(c.start)});
        rec.Clear();
        open(19);
        TestDriver::ClickUpDown(side(c.side).UpDown, c.half);
        const auto sent = rec.Of(c.code);
        // A step against a bound still sends one frame, with the index unchanged: up from 300
        // sends 300 again.
        ASSERT_EQ(sent.size(), 1u) << c.text;
        const uint8_t slope = c.side == XoverSide::HighPass ? 6 : 8;
        // The index travels low byte first: 300 is 0x012C, so the payload is 19, 44, 1 and the
        // slope. The slope goes along because one command carries both.
        EXPECT_EQ(sent[0].payload(), (Bytes{19, static_cast<uint8_t>(c.index & 0xFF), static_cast<uint8_t>(c.index >> 8),
                                            slope}));
        EXPECT_EQ(side(c.side).Edit->Text(), c.text);
        // Crossover edits leave the window to reload itself.
        EXPECT_EQ(w->FNeedReload, 1);
        // The timer switches itself off once it has run, so the annotation is read only after
        // that.
        ASSERT_TRUE(TestDriver::WaitFor([&] { return !w->tmHpLpCurve->Enabled(); }, 10000));
        EXPECT_EQ(w->fftDraw->GetAnnotation().Type, c.side == XoverSide::HighPass ? 10 : 11);
        close(w);
        resetModel();
    }
}

TEST_F(PeqSteps, FiveStepsBeforeTheTimerFiresSendFiveAndRebuildOnce) {
    storeCrossover(19, {6, 100, 8, 250});
    open(19);
    // Steps within one pass of the event loop, as a held arrow gives them.
    bool allow = true;
    // Calling the handler directly keeps the event loop from running between steps, so the timer
    // can't fire before the fifth. Each call steps on from the stored index: 100 becomes 105.
    for (int k = 0; k < 5; ++k) side(XoverSide::HighPass).UpDown->OnChangingEx(nullptr, allow, 0, updUp);
    EXPECT_EQ(rec.Of(mcs_code::kHighPass).size(), 5u);
    EXPECT_TRUE(w->tmHpLpCurve->Enabled());
    // The plot still lags behind the edits here. This check gives the one after the wait its
    // meaning: the curve moved because the timer ran.
    EXPECT_NE(w->FPlot->Section(10).Freq, fmMain->IndexToFreq(105));
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !w->tmHpLpCurve->Enabled(); }, 10000));
    EXPECT_NEAR(w->FPlot->Section(10).Freq, fmMain->IndexToFreq(105), 0.01);
    EXPECT_EQ(model().GetCrossover(19).HighPassFreq, 105);
}

TEST_F(PeqSteps, SlopeChoiceKeepsTheFrequencyAndRedrawsAtOnceForTheWholeGroup) {
    // Bits 1 and 2 stand for channels 19 and 20, as outputs count from channel 18.
    fmMain->SetLinkMask(19, 0x06);
    fmMain->SetLinkMask(20, 0);
    storeCrossover(19, {0, 120, 0, 240});
    open(19);
    ASSERT_TRUE(TestDriver::ChooseItem(side(XoverSide::LowPass).Combo, 8));
    const auto sent = rec.Of(mcs_code::kLowPass);
    // The linked channel changes in the model but gets no frame of its own; one goes out, for the
    // channel whose window was used.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload(), (Bytes{19, 240, 0, 8}));
    EXPECT_EQ(model().GetCrossover(20).LowPassType, 8);
    EXPECT_EQ(model().GetCrossover(20).LowPassFreq, 240);
    EXPECT_EQ(window(19)->FNeedReload, 1);
    EXPECT_EQ(window(20)->FNeedReload, 1);
    // Unlike a frequency step, a slope choice starts no timer, so the curve can be checked below
    // without waiting.
    EXPECT_FALSE(w->tmHpLpCurve->Enabled());
    EXPECT_EQ(w->fftDraw->GetAnnotation().Type, 11);
    EXPECT_LT(w->FPlot->Section(11).Curve.back(), -20.0);

    // The wheel chooses no slope.
    rec.Clear();
    TestDriver::Wheel(side(XoverSide::HighPass).Combo, 10, 10, -120);
    // The index stays at the stored slope 0, and the empty record shows that the wheel didn't send
    // the same slope again either.
    EXPECT_EQ(side(XoverSide::HighPass).Combo->ItemIndex(), 0);
    EXPECT_TRUE(rec.NothingSent());

    // Out2 reloads with band 1 at its next activation.
    ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqBand, 3));
    const int loads = w->LoadCount();
    w->Activate();
    ASSERT_TRUE(curvesShown(w));
    EXPECT_EQ(w->LoadCount(), loads + 1);
    EXPECT_EQ(w->cbPeqBand->ItemIndex(), 0);
}

TEST_F(PeqSteps, BandStepsAndTheirBounds) {
    // Codes run in tenths of a decibel around 120, so 119 is -0.1 and 240 is +12.0. The payload
    // holds channel, band, gain and frequency as two bytes each, then Q and type. Q at 3.00 goes
    // on to 3.20 for type 0 but stays at code 35 for type 1.
    const struct {
        const char* name;
        PeqBandParams band;
        int which;  // 0 frequency, 1 gain, 2 Q
        int half;
        const char* shown;
        size_t sends;
        Bytes payload;
    } cases[] = {
        {"frequency up at 169", {120, 169, 25, 0}, 0, +1, "1.00K", 1, {21, 2, 120, 0, 170, 0, 25, 0, 0}},
        {"frequency down at 170", {120, 170, 25, 0}, 0, -1, "977.2", 1, {21, 2, 120, 0, 169, 0, 25, 0, 0}},
        {"frequency up at 300", {120, 300, 25, 0}, 0, +1, "20.16K", 1, {21, 2, 120, 0, 44, 1, 25, 0, 0}},
        {"frequency down at 0", {120, 0, 25, 0}, 0, -1, "19.7", 1, {21, 2, 120, 0, 0, 0, 25, 0, 0}},
        {"gain up from -0.1", {119, 100, 25, 0}, 1, +1, "+0.0", 1, {21, 2, 120, 0, 100, 0, 25, 0, 0}},
        {"gain down at -12.0", {0, 100, 25, 0}, 1, -1, "-12.0", 1, {21, 2, 0, 0, 100, 0, 25, 0, 0}},
        {"gain up at +12.0", {240, 100, 25, 0}, 1, +1, "+12.0", 1, {21, 2, 240, 0, 100, 0, 25, 0, 0}},
        {"Q up on a Peak band at 3.00", {120, 100, 35, 0}, 2, +1, "3.20", 1, {21, 2, 120, 0, 100, 0, 36, 0, 0}},
        {"Q up on a Low Shelf band at 3.00", {120, 100, 35, 1}, 2, +1, "3.00", 2, {21, 2, 120, 0, 100, 0, 35, 1, 0}},
        {"Q down at 0.40", {120, 100, 0, 0}, 2, -1, "0.40", 1, {21, 2, 120, 0, 100, 0, 0, 0, 0}},
        {"Q up at 128.00", {120, 100, 100, 0}, 2, +1, "128.00", 1, {21, 2, 120, 0, 100, 0, 100, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeBand(21, 2, c.band);
        // Cleared before the window opens, so a band frame sent by opening it or by choosing the
        // band would count against the expected number.
        rec.Clear();
        open(21, 2);
        TUpDown* ud[3] = {w->udPeqFrequency, w->udPeqGain, w->udPeqQ};
        TEdit* ed[3] = {w->edPeqFrequency, w->edPeqGain, w->edPeqQ};
        TestDriver::ClickUpDown(ud[c.which], c.half);
        EXPECT_EQ(ed[c.which]->Text(), c.shown);
        const auto sent = rec.Of(mcs_code::kPeq);
        ASSERT_EQ(sent.size(), c.sends);
        // Where two frames are expected, both must carry the same final values; no value past the
        // limit may reach the record.
        for (const auto& s : sent) EXPECT_EQ(s.payload(), c.payload);
        EXPECT_EQ(w->FNeedReload, 0);
        close(w);
    }
}

TEST_F(PeqSteps, EveryKeyOfTheTableStepsAsItsArrow) {
    // These are Windows virtual key codes: 37 to 40 are the left, up, right and down arrows, 107
    // and 109 the keypad's plus and minus, 187 and 189 those of the main keys. Shift changes
    // nothing for the two keys tried with it.
    const struct {
        uint16_t key;
        TShiftState shift;
        int which, step;
    } cases[] = {{37, 0, 0, -1}, {39, 0, 0, +1}, {38, 0, 1, +1},       {40, 0, 1, -1},  {38, ssShift, 1, +1},
                 {107, 0, 2, +1}, {109, 0, 2, -1}, {187, 0, 2, +1}, {187, ssShift, 2, +1}, {189, 0, 2, -1}};
    for (const auto& c : cases) {
        storeBand(24, 0, {120, 150, 40, 0});
        rec.Clear();
        open(24);
        // Selects the first band through its handle on the plot. This must send no band frame,
        // since the record isn't cleared before the key.
        ASSERT_TRUE(clickBandHandle(*w, 0));
        TestDriver::KeyDown(w->edFocus, c.key, c.shift);
        const auto sent = rec.Of(mcs_code::kPeq);
        ASSERT_EQ(sent.size(), 1u) << c.key;
        const PeqBandParams p = model().GetPeqBand(24, 0);
        // The three checks together show that a key moves its own value and leaves the other two:
        // key 40 gives frequency 150, gain 119 and Q 40.
        EXPECT_EQ(p.Freq, 150 + (c.which == 0 ? c.step : 0)) << c.key;
        EXPECT_EQ(p.Gain, 120 + (c.which == 1 ? c.step : 0)) << c.key;
        EXPECT_EQ(p.Q, 40 + (c.which == 2 ? c.step : 0)) << c.key;
        close(w);
        resetModel();
    }
    // Other keys do nothing.
    rec.Clear();
    open(24);
    ASSERT_TRUE(clickBandHandle(*w, 0));
    for (uint16_t key : {uint16_t{'A'}, uint16_t{VK_HOME}, uint16_t{VK_SPACE}}) TestDriver::KeyDown(w->edFocus, key);
    EXPECT_TRUE(rec.NothingSent());
}

TEST_F(PeqSteps, UpDownEventsWhileLoadingDoNothing) {
    open(2);
    const auto before = imageBytes();
    // An up-down event that arrives while the window fills itself.
    bool stepped = false;
    {
        // Copied before the hook takes its place, so that the hook can still pass the event on to
        // the window's own handler.
        const TNotifyEvent change = w->peqPeq->OnChange;
        apptest::ScopedHook<TNotifyEvent> hook(w->peqPeq->OnChange, [&](TObject* s) {
            if (w->Busy() && !stepped) {
                // Set before the positions move, so that a change event raised by the moves
                // themselves doesn't start them again.
                stepped = true;
                for (TUpDown* ud : {w->udPeqFrequency, w->udPeqGain, w->udPeqQ}) ud->SetPosition(ud->Position() + 1);
                w->FXover.Controls(XoverSide::HighPass).UpDown->SetPosition(5);
            }
            change(s);
        });
        w->LoadParams(fmMain->FUnitControl.get());
    }
    // Without this the two checks below would also pass if the hook had never met the window while
    // busy.
    EXPECT_TRUE(stepped);
    EXPECT_TRUE(rec.NothingSent());
    EXPECT_EQ(imageBytes(), before);
}

TEST_F(PeqSteps, AHeldArrowEndsAtTheUnitOnItsLastValue) {
    auto& unit = connect();
    open(20);
    for (int k = 0; k < 12; ++k) TestDriver::ClickUpDown(w->udPeqGain, +1);
    for (int k = 0; k < 7; ++k) TestDriver::ClickUpDown(side(XoverSide::LowPass).UpDown, -1);
    EXPECT_EQ(rec.Of(mcs_code::kPeq).size(), 12u);
    EXPECT_EQ(rec.Of(mcs_code::kLowPass).size(), 7u);
    // A second model, used just to decode the unit's raw image.
    LUnitControl atUnit;
    EXPECT_TRUE(TestDriver::WaitFor(
        [&] {
            atUnit.SetImageBytes(unit.CurrentImage());
            // Waits for the last values alone, as a waiting frame may be replaced by a newer one
            // and the unit needn't see each step. Twelve steps up from gain 120 give 132, and
            // seven down from 300 give 293.
            return atUnit.GetPeqBand(20, 0).Gain == 132 && atUnit.GetCrossover(20).LowPassFreq == 293;
        },
        10000));
}

} // namespace

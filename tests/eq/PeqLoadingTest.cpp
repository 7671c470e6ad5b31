// Loading the equaliser windows from the model: from the main window's
// refresh and on activation after a link-group change; what they show, and
// that loading stores and sends nothing.

#include "dsp/Crossover.h"
#include "tests/eq/PeqTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace eqtest;

class PeqLoading : public PeqWindowTest {};

TEST_F(PeqLoading, RefreshAndActivationSendNothingChangeNothingAndSelectBandOne) {
    for (int ch : {0, 5, 19}) {
        storeBand(ch, 3, {150, 222, 40, 2}, true);
        storeCrossover(ch, {4, 120, 8, 260});
    }
    model().SetEqBypassMask(0, 0x21);
    const auto before = imageBytes();
    TPeqWindow* in6 = window(5);
    TPeqWindow* out2 = window(19);
    show(out2);
    show(in6);
    // Another band selected before each load.
    ASSERT_TRUE(TestDriver::ChooseItem(out2->cbPeqBand, 3));
    ASSERT_EQ(out2->peqPeq->GetNowIndex(), 3);

    fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());
    EXPECT_TRUE(rec.NothingSent());
    EXPECT_EQ(imageBytes(), before);
    for (TPeqWindow* w : {in6, out2}) {
        EXPECT_EQ(w->cbPeqBand->ItemIndex(), 0);
        EXPECT_EQ(w->peqPeq->GetNowIndex(), 0);
        EXPECT_TRUE(w->rzbEq[0]->Down());
        EXPECT_EQ(w->Busy(), 0);
    }
    EXPECT_EQ(out2->peqPeq->GetTypeValue(3), 2);
    EXPECT_TRUE(out2->peqPeq->GetBypassValue(3));
    EXPECT_EQ(in6->FXover.Controls(XoverSide::HighPass).Combo->ItemIndex(), 4);

    // A flagged window reloads when activated (outside the refresh, so the
    // model's setters would send if anything were stored); an unflagged one does not.
    ASSERT_TRUE(TestDriver::ChooseItem(out2->cbPeqBand, 4));
    ASSERT_TRUE(TestDriver::ChooseItem(in6->cbPeqBand, 2));
    out2->FNeedReload = 1;
    const int out2Loads = out2->LoadCount(), in6Loads = in6->LoadCount();
    out2->Activate();
    ASSERT_TRUE(curvesShown(out2));
    in6->Activate();
    ASSERT_TRUE(curvesShown(in6));
    EXPECT_EQ(out2->LoadCount(), out2Loads + 1);
    EXPECT_EQ(out2->FNeedReload, 0);
    EXPECT_EQ(out2->cbPeqBand->ItemIndex(), 0);
    EXPECT_EQ(in6->LoadCount(), in6Loads);
    EXPECT_EQ(in6->cbPeqBand->ItemIndex(), 2);
    EXPECT_TRUE(rec.NothingSent());
    EXPECT_EQ(imageBytes(), before);
}

// A corner step or drag leaves its curve to a one-shot timer. A reload from
// the model that comes before the timer fires must stay drawn: the old
// corner may not come back over it.
TEST_F(PeqLoading, AReloadDropsTheCornerRedrawAStepOrDragLeftPending) {
    struct Target {
        const char* name;
        int channel;
        TForm* form;
        TCrossoverRow* xover;
        TTimer* timer;
        LMyFFTDrawPhase* draw;
        dsp::Plot* plot;
    };
    auto peq = [](const char* name, int ch) {
        TPeqWindow* p = window(ch);
        return Target{name, ch, p, &p->FXover, p->tmHpLpCurve, p->fftDraw, p->FPlot.get()};
    };
    TDanteCrossoverWindow* dante = fmPeqOutDante[0];
    const Target targets[] = {peq("In1", 0), peq("Out2", 19),
                              {"DOut1", 26, dante, &dante->FXover, dante->tmHpLpCurve, dante->fftDraw, dante->FPlot.get()}};
    constexpr int kStart = 60, kStepped = 61, kReloaded = 120;  // 79.4 Hz, 80.6 Hz, 315.0 Hz
    for (const Target& t : targets) {
        for (bool dragged : {false, true}) {
            SCOPED_TRACE(std::string(t.name) + (dragged ? ", corner dragged" : ", corner stepped"));
            storeCrossover(t.channel, {4, kStart, 0, 300});
            fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());
            show(t.form);
            TUpDown* steps = t.xover->Controls(XoverSide::HighPass).UpDown;
            if (dragged) {
                const TPoint h = handlePixel(t.draw, dsp::Plot::kHighPassSlot);
                const auto x = columnForIndex(t.draw, kStepped);
                ASSERT_TRUE(x);
                TestDriver::MouseDown(t.draw, h.X, h.Y);
                TestDriver::MouseMove(t.draw, *x, h.Y);
                TestDriver::MouseUp(t.draw, *x, h.Y);
            } else {
                TestDriver::MouseDown(steps, steps->Width() / 2, steps->Height() / 4);
                TestDriver::MouseUp(steps, steps->Width() / 2, steps->Height() / 4);
            }
            ASSERT_EQ(model().GetCrossover(static_cast<ChannelIndex>(t.channel)).HighPassFreq, kStepped);
            ASSERT_TRUE(t.timer->Enabled());

            // The model refilled (a read from the unit, a preset file) before
            // the event loop runs again.
            storeCrossover(t.channel, {4, kReloaded, 0, 300});
            fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());
            const auto loaded = t.draw->GetAnnotation();
            ASSERT_TRUE(TestDriver::WaitFor([&] { return !t.timer->Enabled(); }, 5000));

            const double hz = fmMain->IndexToFreq(kReloaded);
            EXPECT_EQ(t.xover->Controls(XoverSide::HighPass).Edit->Text(), "315.0");
            EXPECT_NEAR(t.plot->Section(dsp::Plot::kHighPassSlot).Freq, hz, 0.01);
            dsp::Plot reference(nullptr);
            dsp::BuildCrossoverCurve(reference, true, 4, hz, dsp::Plot::kHighPassSlot);
            const auto& drawn = t.plot->Section(dsp::Plot::kHighPassSlot).Curve;
            const auto& wanted = reference.Section(dsp::Plot::kHighPassSlot).Curve;
            double apart = 0;
            for (std::size_t i = 0; i < drawn.size(); ++i) apart = std::max(apart, std::fabs(drawn[i] - wanted[i]));
            EXPECT_LT(apart, 0.01) << "dB between the drawn and the loaded corner's curve";
            const auto note = t.draw->GetAnnotation();
            EXPECT_EQ(note.Type, loaded.Type);
            EXPECT_EQ(note.Freq, loaded.Freq);
            if (note.Type == dsp::Plot::kHighPassSlot) {
                EXPECT_NEAR(note.Freq, hz, 0.01);
            }
            if (dragged) {
                EXPECT_TRUE(TestDriver::RenderToPng(
                    t.form, apptest::outputPath(std::string("reload_after_corner_drag_") + t.name + ".png")));
            }
            close(t.form);
        }
    }
}

TEST_F(PeqLoading, EveryGainCodeReachesTheStoreUnchanged) {
    TPeqWindow* w = window(2);
    for (int first = 0; first <= 240; first += 5) {
        for (int b = 0; b < 5; ++b) storeBand(2, b, {static_cast<PeqGainCode>(std::min(first + b, 240)), 100, 25, 0});
        w->LoadParams(fmMain->FUnitControl.get());
        for (int b = 0; b < 5; ++b)
            ASSERT_EQ(fmMain->PeqGainToCode(w->peqPeq->GetGainValue(b)), std::min(first + b, 240)) << "band " << b;
    }
    EXPECT_TRUE(rec.NothingSent());
}

TEST_F(PeqLoading, FilterFrequencyTexts) {
    const struct {
        int index;
        const char* text;
    } cases[] = {{0, "19.7"}, {169, "977.2"}, {170, "1.00K"}, {300, "20.16K"}};
    for (const auto& c : cases) {
        for (int ch : {0, 19}) {
            storeCrossover(ch, {1, static_cast<FreqIndex>(c.index), 1, static_cast<FreqIndex>(c.index)});
            window(ch)->LoadParams(fmMain->FUnitControl.get());
            EXPECT_EQ(window(ch)->FXover.Controls(XoverSide::HighPass).Edit->Text(), c.text) << ch;
            EXPECT_EQ(window(ch)->FXover.Controls(XoverSide::LowPass).Edit->Text(), c.text) << ch;
        }
    }
}

TEST_F(PeqLoading, BypassBannerFollowsTheWindowsBit) {
    const struct {
        int channel;
        int bit;
    } cases[] = {{3, 3}, {19, 1}, {25, 7}};
    for (const auto& c : cases) {
        TPeqWindow* w = window(c.channel);
        // Every other bit of the kind's word set: no banner.
        model().SetEqBypassMask(static_cast<ChannelIndex>(c.channel), static_cast<uint16_t>(0xFFFF & ~(1u << c.bit)));
        w->LoadParams(fmMain->FUnitControl.get());
        EXPECT_EQ(w->fftDraw->GetFreeText().Text, "") << c.channel;
        model().SetEqBypassMask(static_cast<ChannelIndex>(c.channel), static_cast<uint16_t>(1u << c.bit));
        w->LoadParams(fmMain->FUnitControl.get());
        const auto banner = w->fftDraw->GetFreeText();
        EXPECT_EQ(banner.Text, "BYPASS") << c.channel;
        EXPECT_EQ(banner.X, 105);
        EXPECT_EQ(banner.Y, 97);
        EXPECT_EQ(banner.Size, 60);
        EXPECT_EQ(banner.Colour, clBtnFace);
        EXPECT_EQ(banner.Font, "Times New Roman");
        model().SetEqBypassMask(static_cast<ChannelIndex>(c.channel), 0);
    }
}

TEST_F(PeqLoading, ShelfQAboveThreeShowsThreeAndSlopesOffTheListAreDrawn) {
    storeBand(19, 0, {120, 41, 40, 1});
    storeBand(19, 1, {120, 101, 40, 1});
    storeCrossover(19, {15, 100, 0, 300});
    TPeqWindow* w = window(19);
    w->LoadParams(fmMain->FUnitControl.get());
    // Only band 1 passes the Q rule while loading; the model keeps its Q.
    EXPECT_EQ(w->edPeqQ->Text(), "3.00");
    EXPECT_EQ(model().GetPeqBand(19, 0).Q, 40);
    EXPECT_DOUBLE_EQ(w->peqPeq->GetQValue(1), 4.0);
    EXPECT_EQ(w->FXover.Controls(XoverSide::HighPass).Combo->ItemIndex(), -1);

    dsp::Plot reference(nullptr);
    dsp::BuildCrossoverCurve(reference, true, 15, fmMain->IndexToFreq(100), 10);
    EXPECT_EQ(w->FPlot->Section(10).Curve, reference.Section(10).Curve);
    EXPECT_TRUE(rec.NothingSent());
}

TEST_F(PeqLoading, ValuesOffEveryRangeLoadDrawAndTakeABandChange) {
    for (int b = 0; b < 5; ++b) storeBand(20, b, {65535, 65535, 200, 9});
    storeCrossover(20, {25, 65535, 25, 65535});
    open(20);
    // The store holds the type and Q within its lists; the frequency past
    // the grid's top reads as its lowest index.
    EXPECT_EQ(w->cbPeqType->ItemIndex(), 6);
    EXPECT_EQ(w->edPeqQ->Text(), "1.70");
    EXPECT_EQ(w->edPeqFrequency->Text(), "19.7");
    EXPECT_EQ(w->edPeqGain->Text(), "+6541.5");
    EXPECT_EQ(w->FXover.Controls(XoverSide::HighPass).Combo->ItemIndex(), -1);
    for (int slot : {0, 10, 11, 12})
        for (double v : w->FPlot->Section(slot).Curve) ASSERT_TRUE(std::isfinite(v)) << slot;
    // The model keeps the raw values until the band is stored.
    EXPECT_EQ(model().GetPeqBand(20, 0).Q, 200);

    ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqType, 0));
    const auto sent = rec.Of(mcs_code::kPeq);
    ASSERT_FALSE(sent.empty());
    // The band goes back within the codes' ranges: gain +12 dB, index 0, Q 1.7, Peak.
    EXPECT_EQ(sent.back().payload(), (Bytes{20, 0, 240, 0, 0, 0, 25, 0, 0}));
    const PeqBandParams stored = model().GetPeqBand(20, 0);
    EXPECT_EQ(stored.Gain, 240);
    EXPECT_EQ(stored.Type, 0);
    EXPECT_EQ(model().GetPeqBand(20, 1).Q, 200);
}

} // namespace

namespace {

using namespace eqtest;

// Pictures of In1 and Out2 as a user sees them: five bands, one bypassed,
// both filters (the inputs draw no low-pass), the banner; magnitude, phase,
// and phase with every band's values written beside its handle.
TEST_F(PeqLoading, Screenshots) {
    for (int ch : {0, 19}) {
        const PeqBandParams bands[5] = {{160, 45, 25, 1}, {90, 100, 30, 0}, {150, 150, 40, 0},
                                        {75, 205, 20, 0}, {140, 262, 10, 2}};
        for (int b = 0; b < 5; ++b) storeBand(ch, b, bands[b], b == 2);
        storeCrossover(ch, {8, 30, 5, 280});
        model().SetEqBypassMask(static_cast<ChannelIndex>(ch), static_cast<uint16_t>(ch == 0 ? 0x01 : 0x02));
        open(ch);
        ASSERT_TRUE(curvesShown(w));
        const std::string name = ch == 0 ? "eq_in1" : "eq_out2";
        EXPECT_TRUE(TestDriver::RenderToPng(w, apptest::outputPath(name + "_magnitude.png")));
        TestDriver::Click(w->rbShowPhase);
        ASSERT_TRUE(curvesShown(w));
        EXPECT_TRUE(TestDriver::RenderToPng(w, apptest::outputPath(name + "_phase.png")));
        TestDriver::Click(w->vrbEqShowAll);
        ASSERT_TRUE(curvesShown(w));
        EXPECT_TRUE(w->fftDraw->GetParameterDisplay());
        EXPECT_TRUE(TestDriver::RenderToPng(w, apptest::outputPath(name + "_phase_parameters.png")));
        TestDriver::Click(w->vrbEqShowAll);
        TestDriver::Click(w->rbShowGain);
        EXPECT_FALSE(w->fftDraw->GetParameterDisplay());
        EXPECT_TRUE(rec.NothingSent());
        close(w);
    }
}

} // namespace

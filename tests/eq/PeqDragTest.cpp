// Dragging band and crossover handles on the equaliser windows' plot with
// the mouse, as the user does: where a handle is caught, what each move
// stores and sends, and how a drag ends.

#include "tests/app/SimConnection.h"
#include "tests/eq/PeqPlotPoints.h"
#include "tests/eq/PeqTestSupport.h"

#include <cmath>
#include <optional>

namespace {

using namespace eqtest;

class PeqDrag : public PeqWindowTest {
protected:
    TPoint handle(int slot) const { return handleAt(*w, slot); }
    std::optional<int> rowFor(int code) const { return rowForGainCode(*w, code); }
    std::optional<int> columnFor(int index) const { return columnForIndex(*w, index); }
};

TEST_F(PeqDrag, HandlesAreCaughtWithinTheirZones) {
    const struct {
        int gainCode;
        double above, upTo;  // levels (dB) at which the press catches the band
    } cases[] = {{180, 4, 7}, {60, -7, -4}, {120, -2, 1}};
    for (const auto& c : cases) {
        storeBand(19, 1, {static_cast<PeqGainCode>(c.gainCode), 150, 25, 0});
        open(19);
        const TRect area = w->fftDraw->PlotRect();
        const int H = w->fftDraw->GetPlotHeight();
        const int hx = handle(1).X;
        int caught = 0;
        for (int y = area.Top; y < area.Top + H; ++y) {
            const double level = 18.0 - 36.0 * (y - area.Top) / H;
            TestDriver::MouseDown(w->fftDraw, hx, y);
            const bool hit = w->FDragIndex == 1;
            TestDriver::MouseUp(w->fftDraw, hx, y);
            EXPECT_EQ(hit, level > c.above && level <= c.upTo) << c.gainCode << " at level " << level;
            caught += hit;
        }
        EXPECT_GT(caught, 0);
        const int hy = handle(1).Y;
        for (int dx : {-5, -4, 4, 5}) {
            TestDriver::MouseDown(w->fftDraw, hx + dx, hy);
            EXPECT_EQ(w->FDragIndex == 1, std::abs(dx) < 5) << dx;
            TestDriver::MouseUp(w->fftDraw, hx + dx, hy);
        }
        close(w);
    }
    EXPECT_TRUE(rec.NothingSent());
}

TEST_F(PeqDrag, TheCrossShowsNearerAt96Dpi) {
    open(19);
    // The pointer itself moves: the window must lie on the screen.
    w->SetBounds(0, 0, w->Width(), w->Height());
    ASSERT_TRUE(TestDriver::WaitFor([&] { return w->Left() == 0 && w->Top() == 0; }, 10000));
    const TPoint h = handle(10);
    for (int ppi : {96, 120}) {
        TestDriver::SetPixelsPerInch(ppi);
        int widest = 0;
        for (int dx = 1; dx <= 6; ++dx) {
            TestDriver::Hover(w->fftDraw, h.X, h.Y - 40);
            EXPECT_EQ(w->fftDraw->Cursor(), crDefault);
            TestDriver::Hover(w->fftDraw, h.X + dx, h.Y);
            if (w->fftDraw->Cursor() == crCross) widest = dx;
        }
        if (ppi == 96) EXPECT_TRUE(widest == 2 || widest == 3) << widest;
        else EXPECT_EQ(widest, 4);
    }
}

TEST_F(PeqDrag, ABandDraggedToOneKilohertzAtPlusThree) {
    open(19);
    const auto x = columnFor(170);
    const auto y = rowFor(150);
    ASSERT_TRUE(x && y);
    drag(handle(2), {*x, *y});
    const auto sent = rec.Of(mcs_code::kPeq);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x0A, 0x33, 0x13, 0x02, 0x96, 0x00, 0xAA, 0x00, 0x19,
                                    0x00, 0x00, 0x10, 0x03, 0x0D}));
    EXPECT_EQ(sent[0].mode, SendMode::Replaceable);
    EXPECT_EQ(w->edPeqFrequency->Text(), "1.00K");
    EXPECT_EQ(w->edPeqGain->Text(), "+3.0");
    EXPECT_EQ(w->cbPeqBand->ItemIndex(), 2);
    EXPECT_EQ(w->FNeedReload, 0);
    EXPECT_EQ(w->FDragIndex, -1);
}

TEST_F(PeqDrag, PastTheEdgesAndBelowZero) {
    open(22);
    const TRect area = w->fftDraw->PlotRect();
    const int H = w->fftDraw->GetPlotHeight();
    dragBandOnePastTheCorners(*w);
    const auto sent = rec.Of(mcs_code::kPeq);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].payload(), (Bytes{22, 0, 240, 0, 0, 0, 25, 0, 0}));
    EXPECT_EQ(sent[1].payload(), (Bytes{22, 0, 0, 0, 44, 1, 25, 0, 0}));

    // A band below 0 dB stays 1 dB below the pointer.
    storeBand(22, 1, {60, 101, 25, 0});
    open(22);
    const int yAtMinus6 = area.Top + static_cast<int>(std::lround((18.0 + 6.0) / 36.0 * H));
    const int yAtMinus397 = area.Top + static_cast<int>(std::floor((18.0 + 3.97) / 36.0 * H));
    TestDriver::MouseDown(w->fftDraw, handle(1).X, handle(1).Y);
    // The hand moves a pixel and back: the press was on -6 dB already, and
    // a pointer that has not moved moves nothing.
    TestDriver::MouseMove(w->fftDraw, handle(1).X, yAtMinus6 + 1);
    TestDriver::MouseMove(w->fftDraw, handle(1).X, yAtMinus6);
    const double level = 18.0 - 36.0 * (yAtMinus6 - area.Top) / H;
    EXPECT_EQ(model().GetPeqBand(22, 1).Gain, 120 + static_cast<int>(std::trunc((level - 1) * 10)));
    TestDriver::MouseUp(w->fftDraw, handle(1).X, yAtMinus6);
    // Exactly at -6 dB where the rows allow it: code 50 (-7.0 dB).
    if (std::fabs(level + 6.0) < 1e-9) {
        EXPECT_EQ(model().GetPeqBand(22, 1).Gain, 50);
    }

    // A band at 0 dB follows the pointer, cut toward zero.
    storeBand(22, 3, {120, 200, 25, 0});
    open(22);
    TestDriver::MouseDown(w->fftDraw, handle(3).X, handle(3).Y);
    TestDriver::MouseMove(w->fftDraw, handle(3).X, yAtMinus397);
    const double pointer = 18.0 - 36.0 * (yAtMinus397 - area.Top) / H;
    EXPECT_EQ(model().GetPeqBand(22, 3).Gain, 120 + static_cast<int>(std::trunc(pointer * 10)));
    TestDriver::MouseUp(w->fftDraw, handle(3).X, yAtMinus397);
}

TEST_F(PeqDrag, CornersBeforeBandsLowPassBeforeHighPassLowestBandLast) {
    // The high-pass corner on 100 Hz, with bands 2 and 4 on it at 0 dB.
    storeCrossover(19, {3, 70, 5, 70});
    storeBand(19, 1, {120, 70, 25, 0});
    storeBand(19, 3, {120, 70, 25, 0});
    open(19);
    ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqBand, 4));
    TestDriver::MouseDown(w->fftDraw, handle(10).X, handle(10).Y);
    EXPECT_EQ(w->FDragIndex, 11);
    EXPECT_EQ(w->cbPeqBand->ItemIndex(), 4);
    TestDriver::MouseUp(w->fftDraw, handle(10).X, handle(10).Y);

    storeCrossover(19, {3, 70, 5, 250});
    open(19);
    TestDriver::MouseDown(w->fftDraw, handle(10).X, handle(10).Y);
    EXPECT_EQ(w->FDragIndex, 10);
    TestDriver::MouseUp(w->fftDraw, handle(10).X, handle(10).Y);

    storeCrossover(19, {3, 20, 5, 250});
    open(19);
    TestDriver::MouseDown(w->fftDraw, handle(1).X, handle(1).Y);
    EXPECT_EQ(w->FDragIndex, 1);
    EXPECT_EQ(w->cbPeqBand->ItemIndex(), 1);
    EXPECT_TRUE(w->edFocus->Focused());
    // A right press ends the drag; the moves after it only hover.
    TestDriver::MouseDown(w->fftDraw, handle(1).X, handle(1).Y, mbRight);
    EXPECT_EQ(w->FDragIndex, -1);
    TestDriver::MouseUp(w->fftDraw, handle(1).X, handle(1).Y, mbRight);
    TestDriver::Hover(w->fftDraw, handle(1).X + 30, handle(1).Y - 30);
    // A press and a release without a move send nothing.
    TestDriver::MouseDown(w->fftDraw, handle(3).X, handle(3).Y);
    TestDriver::MouseUp(w->fftDraw, handle(3).X, handle(3).Y);
    EXPECT_TRUE(rec.NothingSent());
}

TEST_F(PeqDrag, TheHighPassCornerDraggedToOneHundredHertz) {
    storeCrossover(19, {4, 20, 0, 300});
    open(19);
    const auto x = columnFor(70);
    ASSERT_TRUE(x);
    TPeqWindow* win = w;
    win->FXover.Controls(XoverSide::HighPass).Edit->SetFontColor(clRed);
    drag(handle(10), {*x, handle(10).Y + 40});
    const auto sent = rec.Of(mcs_code::kHighPass);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload(), (Bytes{19, 70, 0, 4}));
    EXPECT_EQ(win->FXover.Controls(XoverSide::HighPass).Edit->Text(), " 99.2");
    EXPECT_EQ(win->FXover.Controls(XoverSide::HighPass).Edit->Font().Color, clBlack);
    // A corner drag leaves the window to reload itself.
    EXPECT_EQ(win->FNeedReload, 1);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !win->tmHpLpCurve->Enabled(); }, 10000));
    EXPECT_EQ(win->fftDraw->GetAnnotation().Type, 10);
}

TEST_F(PeqDrag, ASlopeOffTheListIsKept) {
    storeCrossover(19, {15, 100, 0, 300});
    open(19);
    const auto x = columnFor(90);
    ASSERT_TRUE(x);
    drag(handle(10), {*x, handle(10).Y});
    const auto sent = rec.Of(mcs_code::kHighPass);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload(), (Bytes{19, 90, 0, 15}));
    EXPECT_EQ(model().GetCrossover(19).HighPassType, 15);
    EXPECT_EQ(w->FPendingSlope, 15);
}

TEST_F(PeqDrag, MovesBeforeTheTimerFiresSendEachAndRedrawOnce) {
    open(20);
    const TPoint h = handle(4);
    TestDriver::MouseDown(w->fftDraw, h.X, h.Y);
    // Synthetic moves within one pass of the event loop: the timer cannot fire between them.
    for (int k = 1; k <= 4; ++k) w->fftDrawMouseMove(w->fftDraw, 0, h.X - 10 * k, h.Y);
    EXPECT_EQ(rec.Of(mcs_code::kPeq).size(), 4u);
    EXPECT_TRUE(w->tmMouseEqCurve->Enabled());
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !w->tmMouseEqCurve->Enabled(); }, 10000));
    EXPECT_NEAR(w->FPlot->Section(4).Freq, w->peqPeq->GetFreqValue(4), 1e-3);
    TestDriver::MouseUp(w->fftDraw, h.X - 40, h.Y);
}

TEST_F(PeqDrag, ShowDragValuesTexts) {
    open(0);
    const struct {
        int index, code;
        const char *freq, *gain;
    } cases[] = {{170, 120, "1.00K", "+0.0"}, {169, 119, "977.2", "-0.1"}, {0, 0, "19.7", "-12.0"},
                 {300, 240, "20.16K", "+12.0"}, {255, 125, "7.13K", "+0.5"}};
    for (const auto& c : cases) {
        w->ShowDragValues(c.index, c.code);
        EXPECT_EQ(w->edPeqFrequency->Text(), c.freq);
        EXPECT_EQ(w->edPeqGain->Text(), c.gain);
    }
}

TEST_F(PeqDrag, AKeyStepDuringADragWaitsForTheNextMove) {
    storeBand(19, 0, {150, 41, 35, 1});
    open(19);
    const TPoint h = handle(0);
    TestDriver::MouseDown(w->fftDraw, h.X, h.Y);
    ASSERT_EQ(w->FDragIndex, 0);
    TestDriver::KeyDown(w->edFocus, 107);
    EXPECT_TRUE(rec.NothingSent());
    EXPECT_EQ(model().GetPeqBand(19, 0).Q, 35);
    TestDriver::MouseMove(w->fftDraw, h.X + 3, h.Y);
    const auto sent = rec.Of(mcs_code::kPeq);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload()[6], 36);
    TestDriver::MouseUp(w->fftDraw, h.X + 3, h.Y);
}

TEST_F(PeqDrag, AGrabbedBandKeepsItsGain) {
    storeBand(21, 2, {180, 150, 25, 0});
    open(21);
    const TPoint h = handle(2);
    drag(h, {h.X + 1, h.Y});
    EXPECT_NEAR(fmMain->PeqCodeToGain(model().GetPeqBand(21, 2).Gain), 6.0, 0.1 + 1e-9);
}

TEST_F(PeqDrag, ReleaseOutsideAndLostMouseEndTheDrag) {
    auto& unit = connect();
    open(19);
    const TPoint h = handle(3);
    TestDriver::MouseDown(w->fftDraw, h.X, h.Y);
    TestDriver::MouseMove(w->fftDraw, h.X - 20, h.Y - 20);
    TestDriver::MouseMove(w->fftDraw, h.X - 40, h.Y - 30);
    TestDriver::MouseUp(w->fftDraw, -50, -50);
    const size_t sent = rec.Of(mcs_code::kPeq).size();
    TestDriver::Hover(w->fftDraw, h.X, h.Y);
    EXPECT_EQ(rec.Of(mcs_code::kPeq).size(), sent);
    const PeqBandParams last = model().GetPeqBand(19, 3);
    LUnitControl atUnit;
    EXPECT_TRUE(TestDriver::WaitFor(
        [&] {
            atUnit.SetImageBytes(unit.CurrentImage());
            const PeqBandParams p = atUnit.GetPeqBand(19, 3);
            return p.Gain == last.Gain && p.Freq == last.Freq;
        },
        10000));

    // The plot loses the mouse before the release (the user switches to
    // another program with the button held): the drag ends all the same.
    // The handle is caught where the plot shows it once the drag's last
    // step has been drawn (the unit may have taken that step before).
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !w->tmMouseEqCurve->Enabled(); }, 10000));
    TestDriver::MouseDown(w->fftDraw, handle(3).X, handle(3).Y);
    ASSERT_EQ(w->FDragIndex, 3);
    TestDriver::SwitchAwayAndBack();
    EXPECT_EQ(w->FDragIndex, -1);
    const size_t beforeMove = rec.Of(mcs_code::kPeq).size();
    TestDriver::MouseMove(w->fftDraw, handle(3).X + 30, handle(3).Y - 30);
    EXPECT_EQ(rec.Of(mcs_code::kPeq).size(), beforeMove);
}

} // namespace

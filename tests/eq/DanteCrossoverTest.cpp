// The crossover windows of the Dante outputs, driven as the user drives
// them: typed, stepped and dragged corners, slope lists, and the frames
// that reach the link and, end to end, the simulated unit.

#include "dsp/Crossover.h"
#include "dsp/PlotColors.h"
#include "tests/app/SimConnection.h"
#include "tests/eq/PeqTestSupport.h"

#include <cmath>
#include <optional>

namespace {

using namespace eqtest;

constexpr uint8_t kHighPass = 0x32, kLowPass = 0x31;

class DanteCrossover : public EqWindowTest {
protected:
    // The window loaded and shown. It gives the focus to the high-pass
    // frequency field when first shown: the first click on another of its
    // controls commits that field's text.
    TDanteCrossoverWindow* open(int ch) {
        w = fmPeqOutDante[ch - 26];
        w->LoadParams(fmMain->FUnitControl.get());
        show(w);
        return w;
    }
    TCrossoverRow::SideControls& side(XoverSide s) { return w->FXover.Controls(s); }
    TColor sumColour() const {
        TColor c = clNone;
        EXPECT_TRUE(w->fftDraw->GetPlotColor(c, dsp::Plot::kTotalKey));
        return c;
    }
    void commit(TEdit* e, const std::string& text, uint16_t how = VK_RETURN) {
        TestDriver::Focus(e);
        e->SelectAll();
        TestDriver::KeyDown(e, VK_DELETE);
        TestDriver::TypeText(e, text);
        if (how == VK_TAB) TestDriver::Tab(e);
        else TestDriver::KeyDown(e, how);
    }
    TPoint handle(int slot) const { return handlePixel(w->fftDraw, slot); }
    std::optional<int> columnFor(int index) const { return columnForIndex(w->fftDraw, index); }
    // A move with no button held, sent to the plot.
    void hover(int x, int y) { TestDriver::MouseMoveWith(w->fftDraw, x, y, 0); }
    bool timerDone() {
        return TestDriver::WaitFor([&] { return !w->tmHpLpCurve->Enabled(); }, 10000);
    }
    TDanteCrossoverWindow* w = nullptr;
};

TEST_F(DanteCrossover, LoadShowsTheRecordAndSendsNothing) {
    storeCrossover(27, {3, 70, 10, 240});
    const auto before = imageBytes();
    open(27);
    EXPECT_EQ(w->Caption(), "Crossover: DOut2");
    EXPECT_EQ(side(XoverSide::HighPass).Edit->Text(), "99.2");
    EXPECT_EQ(side(XoverSide::LowPass).Edit->Text(), "5.04K");
    EXPECT_EQ(side(XoverSide::HighPass).Combo->ItemIndex(), 3);
    EXPECT_EQ(side(XoverSide::LowPass).Combo->ItemIndex(), 10);
    EXPECT_EQ(side(XoverSide::HighPass).Combo->ItemCount(), 11);
    EXPECT_EQ(sumColour(), clGreen);
    dsp::Plot reference(nullptr);
    dsp::BuildCrossoverCurve(reference, true, 3, static_cast<float>(fmMain->IndexToFreq(70)), 10);
    EXPECT_EQ(w->FPlot->Section(10).Curve, reference.Section(10).Curve);
    EXPECT_TRUE(rec.NothingSent());
    EXPECT_EQ(imageBytes(), before);
    EXPECT_EQ(w->Busy(), 0);
    EXPECT_TRUE(TestDriver::RenderToPng(w, apptest::outputPath("dante_crossover_dout2.png")));

    // Any edit redraws the sum in colour 0; DOut1's own colour is that one.
    ASSERT_TRUE(TestDriver::ChooseItem(side(XoverSide::LowPass).Combo, 8));
    EXPECT_EQ(sumColour(), clMaroon);
    open(26);
    EXPECT_EQ(sumColour(), clMaroon);
}

TEST_F(DanteCrossover, TypedHighPassFrequencies) {
    const struct {
        const char* typed;
        int index;
        const char* shown;
    } cases[] = {{"1.5k", 188, "1.52K"}, {"1.5K", 188, "1.52K"}, {"1.5kHz", 188, "1.52K"}, {"1500Hz", 188, "1.52K"},
                 {"1000", 170, "1.00K"}, {"999", 170, "1.00K"},   {"25000", 300, "20.16K"}, {"20k", 300, "20.16K"},
                 {"10", 0, "19.7"},      {"5", 0, "19.7"},        {"1,5", 0, "19.7"},       {"1,5k", 170, "1.00K"}};
    open(26);
    TEdit* e = side(XoverSide::HighPass).Edit;
    for (const auto& c : cases) {
        rec.Clear();
        commit(e, c.typed);
        EXPECT_EQ(model().GetCrossover(26).HighPassFreq, c.index) << c.typed;
        EXPECT_EQ(e->Text(), c.shown) << c.typed;
        ASSERT_EQ(rec.Of(kHighPass).size(), 1u) << c.typed;
    }
    rec.Clear();
    commit(e, "1.5k");
    EXPECT_EQ(rec.Of(kHighPass)[0].frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x05, 0x32, 0x1A, 0xBC, 0x00, 0x00, 0x10, 0x03, 0x91}));
    EXPECT_EQ(rec.Of(kHighPass)[0].mode, SendMode::Replaceable);

    // Refused: the stored frequency comes back, caret at its end, nothing sent.
    for (const char* typed : {"", ".", "0", "0k", "00", "0.0", "1.2.3", "12a", "Hz100"}) {
        rec.Clear();
        commit(e, typed);
        EXPECT_EQ(e->Text(), "1.52K") << typed;
        EXPECT_EQ(e->SelStart(), 5) << typed;
        EXPECT_TRUE(rec.NothingSent()) << typed;
        EXPECT_EQ(model().GetCrossover(26).HighPassFreq, 188);
    }

    // Enter, then leaving the field, sends the value twice.
    rec.Clear();
    commit(e, "2k");
    TestDriver::Tab(e);
    EXPECT_EQ(rec.Of(kHighPass).size(), 2u);
}

TEST_F(DanteCrossover, StepsResendAtTheEndsAndRedrawOnce) {
    storeCrossover(26, {3, 300, 3, 0});
    open(26);
    TestDriver::ClickUpDown(side(XoverSide::HighPass).UpDown, +1);
    TestDriver::ClickUpDown(side(XoverSide::LowPass).UpDown, -1);
    ASSERT_EQ(rec.Of(kHighPass).size(), 1u);
    ASSERT_EQ(rec.Of(kLowPass).size(), 1u);
    EXPECT_EQ(model().GetCrossover(26).HighPassFreq, 300);
    EXPECT_EQ(model().GetCrossover(26).LowPassFreq, 0);
    ASSERT_TRUE(timerDone());

    // Five steps before the timer fires: five frames, one rebuild.
    storeCrossover(26, {3, 175, 3, 250});
    rec.Clear();
    open(26);
    const auto curveBefore = w->FPlot->Section(10).Curve;
    // Pressed and released with no event handled between the steps: the
    // redraw's timer cannot run before the last, however slow the machine.
    TUpDown* steps = side(XoverSide::HighPass).UpDown;
    for (int k = 0; k < 5; ++k) {
        TestDriver::MouseDown(steps, steps->Width() / 2, steps->Height() * 3 / 4);
        TestDriver::MouseUp(steps, steps->Width() / 2, steps->Height() * 3 / 4);
    }
    EXPECT_EQ(rec.Of(kHighPass).size(), 5u);
    EXPECT_EQ(w->FPlot->Section(10).Curve, curveBefore);
    ASSERT_TRUE(timerDone());
    dsp::Plot reference(nullptr);
    dsp::BuildCrossoverCurve(reference, true, 3, static_cast<float>(fmMain->IndexToFreq(170)), 10);
    EXPECT_EQ(w->FPlot->Section(10).Curve, reference.Section(10).Curve);
    EXPECT_EQ(side(XoverSide::HighPass).Edit->Text(), "1.00K");

    // A step below 1 kHz writes a leading blank, which a commit refuses.
    TestDriver::ClickUpDown(side(XoverSide::HighPass).UpDown, -1);
    EXPECT_EQ(side(XoverSide::HighPass).Edit->Text(), " 977.2");
    rec.Clear();
    TestDriver::Focus(side(XoverSide::HighPass).Edit);
    TestDriver::Tab(side(XoverSide::HighPass).Edit);
    EXPECT_EQ(side(XoverSide::HighPass).Edit->Text(), "977.2");
    EXPECT_TRUE(rec.NothingSent());
}

TEST_F(DanteCrossover, SlopesFromTheListOnlyAndTheCornersIndependent) {
    storeCrossover(26, {3, 70, 3, 240});
    open(26);
    ASSERT_TRUE(TestDriver::ChooseItem(side(XoverSide::LowPass).Combo, 8));
    ASSERT_EQ(rec.Of(kLowPass).size(), 1u);
    EXPECT_EQ(model().GetCrossover(26).LowPassType, 8);
    EXPECT_EQ(model().GetCrossover(26).LowPassFreq, 240);
    rec.Clear();
    TestDriver::Wheel(side(XoverSide::LowPass).Combo, 10, 10, -120);
    TestDriver::Wheel(side(XoverSide::HighPass).Combo, 10, 10, 120);
    EXPECT_TRUE(rec.NothingSent());
    EXPECT_EQ(side(XoverSide::LowPass).Combo->ItemIndex(), 8);

    // A high-pass above the low-pass goes out as entered.
    commit(side(XoverSide::LowPass).Edit, "100");
    commit(side(XoverSide::HighPass).Edit, "10k");
    EXPECT_EQ(model().GetCrossover(26).HighPassFreq, fmMain->FreqToIndex(10000));
    EXPECT_EQ(model().GetCrossover(26).LowPassFreq, fmMain->FreqToIndex(100));
}

// The window opens with the focus in its high-pass frequency field, the
// first of its controls, and the user's first click on another control
// commits that field: the high-pass corner goes out unchanged before the
// slope chosen in the low-pass list.
TEST_F(DanteCrossover, TheFirstClickAfterOpeningSendsTheUnchangedHighPassFirst) {
    storeCrossover(26, {3, 70, 3, 240});
    open(26);
    EXPECT_TRUE(side(XoverSide::HighPass).Edit->Focused());
    ASSERT_TRUE(TestDriver::ChooseItem(side(XoverSide::LowPass).Combo, 8));
    ASSERT_EQ(rec.sent.size(), 2u) << ::testing::PrintToString(rec.sent);
    EXPECT_EQ(rec.sent[0].frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x05, 0x32, 0x1A, 0x46, 0x00, 0x03, 0x10, 0x03, 0x68}));
    EXPECT_EQ(rec.sent[1].payload(), (Bytes{26, 240, 0, 8}));
}

TEST_F(DanteCrossover, HandlesAreCaughtWithinTheirZones) {
    storeCrossover(26, {3, 70, 3, 240});
    open(26);
    const TPoint h = handle(10);
    for (int dx : {-5, -4, 4, 5}) {
        TestDriver::MouseDown(w->fftDraw, h.X + dx, h.Y);
        EXPECT_EQ(w->FDragIndex == 10, std::abs(dx) < 5) << dx;
        TestDriver::MouseUp(w->fftDraw, h.X + dx, h.Y);
    }
    const int H = w->fftDraw->GetPlotHeight();
    const int dy = static_cast<int>(std::lround(1.5 / 36.0 * H));
    TestDriver::MouseDown(w->fftDraw, h.X, h.Y - dy);
    EXPECT_EQ(w->FDragIndex, -1);
    TestDriver::MouseUp(w->fftDraw, h.X, h.Y - dy);
    TestDriver::MouseDown(w->fftDraw, h.X, h.Y + dy);
    EXPECT_EQ(w->FDragIndex, 10);
    TestDriver::MouseUp(w->fftDraw, h.X, h.Y + dy);
    // Right or middle: nothing starts, and a drag under way ends.
    for (TMouseButton b : {mbRight, mbMiddle}) {
        TestDriver::MouseDown(w->fftDraw, h.X, h.Y, b);
        EXPECT_EQ(w->FDragIndex, -1);
        TestDriver::MouseUp(w->fftDraw, h.X, h.Y, b);
        TestDriver::MouseDown(w->fftDraw, h.X, h.Y);
        ASSERT_EQ(w->FDragIndex, 10);
        TestDriver::MouseDown(w->fftDraw, h.X, h.Y, b);
        EXPECT_EQ(w->FDragIndex, -1);
        TestDriver::MouseUp(w->fftDraw, h.X, h.Y, b);
    }
    // Both within reach: the low-pass.
    storeCrossover(26, {3, 70, 3, 71});
    open(26);
    TestDriver::MouseDown(w->fftDraw, handle(10).X, handle(10).Y);
    EXPECT_EQ(w->FDragIndex, 11);
    TestDriver::MouseUp(w->fftDraw, handle(10).X, handle(10).Y);
    EXPECT_TRUE(rec.NothingSent());

    // At 96 dpi no cross 4 pixels beside a handle, yet a press there takes it.
    TestDriver::SetPixelsPerInch(96);
    storeCrossover(26, {3, 70, 3, 240});
    open(26);
    hover(handle(10).X, handle(10).Y);
    EXPECT_EQ(w->fftDraw->Cursor(), crCross);
    hover(handle(10).X + 4, handle(10).Y);
    EXPECT_EQ(w->fftDraw->Cursor(), crDefault);
    TestDriver::MouseDown(w->fftDraw, handle(10).X + 4, handle(10).Y);
    EXPECT_EQ(w->FDragIndex, 10);
    TestDriver::MouseUp(w->fftDraw, handle(10).X + 4, handle(10).Y);
}

TEST_F(DanteCrossover, DraggingACornerSendsEachNewPosition) {
    storeCrossover(26, {3, 70, 3, 240});
    open(26);
    const TPoint h = handle(10);
    TestDriver::MouseDown(w->fftDraw, h.X, h.Y);
    TestDriver::MouseUp(w->fftDraw, h.X, h.Y);
    EXPECT_TRUE(rec.NothingSent());

    const auto x500 = columnFor(fmMain->FreqToIndex(500));
    ASSERT_TRUE(x500);
    side(XoverSide::HighPass).Edit->SetFontColor(clRed);
    TestDriver::MouseDown(w->fftDraw, h.X, h.Y);
    TestDriver::MouseMove(w->fftDraw, *x500, h.Y);
    ASSERT_EQ(rec.Of(kHighPass).size(), 1u);
    EXPECT_EQ(rec.Of(kHighPass)[0].frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x05, 0x32, 0x1A, 0x8C, 0x00, 0x03, 0x10, 0x03, 0xA2}));
    EXPECT_EQ(side(XoverSide::HighPass).Edit->Text(), " 500.0");
    EXPECT_EQ(side(XoverSide::HighPass).Edit->Font().Color, clBlack);
    // A vertical move sends again; the same position sends nothing.
    TestDriver::MouseMove(w->fftDraw, *x500, h.Y + 20);
    TestDriver::MouseMove(w->fftDraw, *x500, h.Y + 20);
    EXPECT_EQ(rec.Of(kHighPass).size(), 2u);
    // Beyond the edges: the grid's ends.
    TestDriver::MouseMove(w->fftDraw, -300, h.Y);
    EXPECT_EQ(side(XoverSide::HighPass).Edit->Text(), " 19.7");
    EXPECT_EQ(model().GetCrossover(26).HighPassFreq, 0);
    TestDriver::MouseMove(w->fftDraw, w->fftDraw->Width() + 300, h.Y);
    EXPECT_EQ(side(XoverSide::HighPass).Edit->Text(), "20.16K");
    EXPECT_EQ(model().GetCrossover(26).HighPassFreq, 300);
    ASSERT_TRUE(timerDone());
    EXPECT_EQ(sumColour(), clMaroon);
    TestDriver::MouseUp(w->fftDraw, w->fftDraw->Width() + 300, h.Y);
    const size_t sent = rec.sent.size();
    hover(100, 100);
    EXPECT_EQ(rec.sent.size(), sent);

    // A lost mouse ends the drag too: the user switches to another program
    // with the button held.
    TestDriver::MouseDown(w->fftDraw, handle(11).X, handle(11).Y);
    ASSERT_EQ(w->FDragIndex, 11);
    TestDriver::SwitchAwayAndBack();
    EXPECT_EQ(w->FDragIndex, -1);
    hover(200, 120);
    EXPECT_EQ(rec.sent.size(), sent);
}

TEST_F(DanteCrossover, SlopesNoListOffersAreKept) {
    // Slope 15: no item, its own curve, and each edit sends 15.
    storeCrossover(28, {15, 100, 0, 300});
    open(28);
    EXPECT_EQ(side(XoverSide::HighPass).Combo->ItemIndex(), -1);
    dsp::Plot reference(nullptr);
    dsp::BuildCrossoverCurve(reference, true, 15, static_cast<float>(fmMain->IndexToFreq(100)), 10);
    EXPECT_EQ(w->FPlot->Section(10).Curve, reference.Section(10).Curve);
    commit(side(XoverSide::HighPass).Edit, "200");
    TestDriver::ClickUpDown(side(XoverSide::HighPass).UpDown, +1);
    const TPoint h = handle(10);
    TestDriver::MouseDown(w->fftDraw, h.X, h.Y);
    TestDriver::MouseMove(w->fftDraw, h.X + 30, h.Y);
    TestDriver::MouseUp(w->fftDraw, h.X + 30, h.Y);
    const auto sent = rec.Of(kHighPass);
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& s : sent) EXPECT_EQ(s.payload().back(), 15);
    EXPECT_EQ(model().GetCrossover(28).HighPassType, 15);

    // Values no list or grid holds: drawn finite, the model keeps what no
    // edit changed, and steps and drags stay on the grid.
    const struct {
        int ch;
        CrossoverParams c;
    } odd[] = {{29, {200, 100, 200, 200}}, {30, {3, 301, 3, 301}}, {31, {3, 65535, 65535, 65535}}};
    for (const auto& o : odd) {
        storeCrossover(o.ch, o.c);
        open(o.ch);
        for (int slot : {10, 11, 12})
            for (double v : w->FPlot->Section(slot).Curve) ASSERT_TRUE(std::isfinite(v)) << o.ch;
        EXPECT_EQ(model().GetCrossover(o.ch).LowPassType, o.c.LowPassType);
        TestDriver::ClickUpDown(side(XoverSide::HighPass).UpDown, +1);
        ASSERT_TRUE(timerDone());
        EXPECT_LE(model().GetCrossover(o.ch).HighPassFreq, 300) << o.ch;
        EXPECT_EQ(model().GetCrossover(o.ch).HighPassType, o.c.HighPassType);
        const TPoint l = handle(11);
        TestDriver::MouseDown(w->fftDraw, l.X, l.Y);
        TestDriver::MouseMove(w->fftDraw, l.X - 10, l.Y);
        TestDriver::MouseUp(w->fftDraw, l.X - 10, l.Y);
        ASSERT_TRUE(timerDone());
        const CrossoverParams after = model().GetCrossover(o.ch);
        EXPECT_EQ(after.LowPassType, o.c.LowPassType) << o.ch;
        for (double v : w->FPlot->Section(12).Curve) ASSERT_TRUE(std::isfinite(v)) << o.ch;
    }
}

TEST_F(DanteCrossover, TheSimulatedUnitEndsOnTheLastValue) {
    auto& unit = connect();
    open(33);
    commit(side(XoverSide::LowPass).Edit, "5k");
    for (int k = 0; k < 3; ++k) TestDriver::ClickUpDown(side(XoverSide::LowPass).UpDown, +1);
    ASSERT_TRUE(TestDriver::ChooseItem(side(XoverSide::HighPass).Combo, 6));
    const TPoint h = handle(10);
    TestDriver::MouseDown(w->fftDraw, h.X, h.Y);
    TestDriver::MouseMove(w->fftDraw, h.X + 15, h.Y);
    TestDriver::MouseMove(w->fftDraw, h.X + 40, h.Y);
    TestDriver::MouseUp(w->fftDraw, h.X + 40, h.Y);
    const CrossoverParams last = model().GetCrossover(33);
    EXPECT_EQ(last.LowPassFreq, fmMain->FreqToIndex(5000) + 3);
    LUnitControl atUnit;
    EXPECT_TRUE(TestDriver::WaitFor(
        [&] {
            atUnit.SetImageBytes(unit.CurrentImage());
            const CrossoverParams c = atUnit.GetCrossover(33);
            return c.HighPassFreq == last.HighPassFreq && c.HighPassType == 6 && c.LowPassFreq == last.LowPassFreq;
        },
        10000));
}

} // namespace

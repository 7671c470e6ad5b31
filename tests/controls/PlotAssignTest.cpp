// The response plot copied, given another plot's curves, cleared and drawn
// again: what each operation changes in the curve list, the look and the
// picture.
#include "PlotScene.h"

#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TfmPlots : public TForm {
public:
    explicit TfmPlots(TComponent* owner) : TForm(owner)
    {
        Apply({.Caption = "Plots", .ClientWidth = 570, .ClientHeight = 2 * 315 + 16, .Color = clBlack});
        fftA = Add<LMyFFTDrawPhase>("fftA", {0, 0, 570, 315}, scene::WindowPlotProps());
        fftB = Add<LMyFFTDrawPhase>("fftB", {0, 331, 570, 315}, scene::WindowPlotProps());
    }
    LMyFFTDrawPhase* fftA;
    LMyFFTDrawPhase* fftB;
};

std::unique_ptr<TBitmap> Picture(LMyFFTDrawPhase& fft)
{
    auto bmp = std::make_unique<TBitmap>(fft.Width(), fft.Height());
    fft.PaintTo(bmp->Canvas());
    return bmp;
}

// Pixels of a rectangle of the control that differ from the colour.
int PixelsOtherThan(const TBitmap& bmp, TRect r, TColor colour)
{
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += bmp.Pixel(x, y) != colour;
    return n;
}

bool SamePicture(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

// A flat curve at `db` over the windows' x range.
std::vector<double> Flat(double db) { return std::vector<double>(4096, db); }

std::vector<double> YOf(const LMyFFTDrawPhase& fft, int key)
{
    int n = 0;
    fft.GetPlotNumPoints(n, key);
    std::vector<double> y(static_cast<size_t>(n));
    fft.GetPlotY(y.data(), key);
    return y;
}

TEST(PlotAssign, ACopyTakesTheCurvesReversedAndTheLookButNoHandles)
{
    TfmPlots form(nullptr);
    LMyFFTDrawPhase& a = *form.fftA;
    a.FFTDraw(Flat(6).data(), 4096, 12, clRed, 0);
    a.FFTDraw(Flat(-6).data(), 4096, 3, clLime, 0);
    a.SetNumHorzGrid(7);
    a.SetYLabel("");
    a.SetYLabelScale(10);
    a.SetAxisColor(clTeal);
    a.DrawBlock(3.0, 2000, clRed, 1, false, 1);

    LMyFFTDrawPhase& copy = *form.Own<LMyFFTDrawPhase>(a);
    EXPECT_EQ(copy.Owner(), a.Owner());
    EXPECT_EQ(a.PlotKeys(), (std::vector<int>{3, 12}));
    EXPECT_EQ(copy.PlotKeys(), (std::vector<int>{12, 3}));
    TColor colour = 0;
    EXPECT_TRUE(copy.GetPlotColor(colour, 3));
    EXPECT_EQ(colour, clLime);
    EXPECT_EQ(YOf(copy, 12), Flat(6));
    EXPECT_EQ(copy.NumHorzGrid(), 7);
    EXPECT_EQ(copy.YLabel(), "");
    EXPECT_EQ(copy.AxisColor(), clTeal);
    EXPECT_EQ(copy.XMin(), 966);
    EXPECT_EQ(copy.SampleRate, LMyFFTDrawPhase::n96000);
    EXPECT_FALSE(copy.XAutoScale());
    // Placed like the original, it shows the same labels...
    copy.SetBounds(a.Left(), a.Top(), a.Width(), a.Height());
    copy.CurrentLayout();
    a.CurrentLayout();
    std::vector<std::string> labelsA, labelsCopy;
    for (const auto& l : a.ValueLabelTexts())
        labelsA.push_back(l.Text);
    for (const auto& l : copy.ValueLabelTexts())
        labelsCopy.push_back(l.Text);
    EXPECT_EQ(labelsCopy, labelsA);
    EXPECT_EQ(labelsCopy.front(), "+180");
    // ...but none of its handles.
    EXPECT_NE(copy.GetBlockPos(1), a.GetBlockPos(1));

    // AssignPlot onto an existing plot replaces what it had.
    LMyFFTDrawPhase& b = *form.fftB;
    b.FFTDraw(Flat(0).data(), 4096, 40, clBlue, 0);
    b.AssignPlot(a);
    EXPECT_EQ(b.PlotKeys(), (std::vector<int>{12, 3}));
    EXPECT_EQ(b.NumHorzGrid(), 7);
}

TEST(PlotAssign, OneCurveCopiedDrawsTheSamePicture)
{
    TfmPlots form(nullptr);
    form.fftA->FFTDraw(Flat(4).data(), 4096, 12, clRed, 0);
    form.fftB->AssignPlotData(*form.fftA);
    EXPECT_TRUE(SamePicture(*Picture(*form.fftA), *Picture(*form.fftB)));
    form.fftB->AssignPlotData(*form.fftB);  // itself: nothing changes
    EXPECT_EQ(form.fftB->PlotKeys(), (std::vector<int>{12}));
}

TEST(PlotAssign, DataAssignedReplacesAndDataAppendedMergesByKey)
{
    struct Case {
        bool append;
        std::vector<int> keys;
        TColor colourOf12;
        double yOf12;
    };
    // A holds keys 3 and 12 (red, at 6 dB); B holds 7 and 12 (blue, at -9 dB).
    const Case cases[] = {{false, {12, 7}, clBlue, -9.0}, {true, {7, 3, 12}, clRed, -9.0}};
    for (const Case& c : cases) {
        TfmPlots form(nullptr);
        LMyFFTDrawPhase& a = *form.fftA;
        LMyFFTDrawPhase& b = *form.fftB;
        a.FFTDraw(Flat(6).data(), 4096, 12, clRed, 0);
        a.FFTDraw(Flat(2).data(), 4096, 3, clLime, 3);
        b.FFTDraw(Flat(-9).data(), 4096, 12, clBlue, 0);
        b.FFTDraw(Flat(-3).data(), 4096, 7, clYellow, 0);
        a.SetNumHorzGrid(7);
        a.SetYAutoScale(true);
        if (c.append)
            a.AppendPlotData(b);
        else
            a.AssignPlotData(b);
        EXPECT_EQ(a.PlotKeys(), c.keys) << c.append;
        TColor colour = 0;
        a.GetPlotColor(colour, 12);
        EXPECT_EQ(colour, c.colourOf12) << c.append;
        EXPECT_EQ(YOf(a, 12).front(), c.yOf12) << c.append;
        // The ranges follow the curves it now has; its look stays its own.
        EXPECT_EQ(a.YMin(), -9.0) << c.append;
        EXPECT_EQ(a.YMax(), c.append ? 2.0 : -3.0) << c.append;
        EXPECT_EQ(a.NumHorzGrid(), 7) << c.append;
        EXPECT_EQ(b.PlotKeys(), (std::vector<int>{7, 12})) << c.append;
    }
}

TEST(PlotAssign, ClearedPagesStayBlankUntilDrawnAgain)
{
    TfmPlots form(nullptr);
    LMyFFTDrawPhase& fft = *form.fftA;
    fft.FFTDraw(Flat(6).data(), 4096, 12, clRed, 0);
    fft.CurrentLayout();
    const TRect plot = fft.PlotRect();
    const TRect labels{0, plot.Bottom, fft.Width(), fft.Height()};
    auto before = Picture(fft);
    ASSERT_GT(PixelsOtherThan(*before, plot, clBlack), 0);
    ASSERT_GT(PixelsOtherThan(*before, labels, clBlack), 0);

    fft.ClearPlot();
    EXPECT_EQ(PixelsOtherThan(*Picture(fft), {0, 0, fft.Width(), fft.Height()}, clBlack), 0);
    // The handles are laid over the plot page whenever it is shown.
    fft.DrawBlock(0.0, plotgeo::FrequencyToX(1000.0, 4, 1), clYellow, 0, false, 0);
    fft.UpdatePaintPage(LMyFFTDrawPhase::PlotPage);
    auto handle = Picture(fft);
    const TPoint p = fft.GetBlockPos(0);
    EXPECT_EQ(handle->Pixel(plot.Left + p.X - 3, plot.Top + p.Y), clYellow);
    EXPECT_EQ(PixelsOtherThan(*handle, labels, clBlack), 0);

    // Drawing the plots brings the grid and curves back, not the labels.
    fft.DrawAllPlots();
    auto plotsOnly = Picture(fft);
    EXPECT_GT(PixelsOtherThan(*plotsOnly, plot, clBlack), 0);
    EXPECT_EQ(PixelsOtherThan(*plotsOnly, labels, clBlack), 0);
    fft.DrawPlotsAndLabelsNoUpdate();
    EXPECT_EQ(PixelsOtherThan(*Picture(fft), labels, clBlack), PixelsOtherThan(*before, labels, clBlack));
}

} // namespace

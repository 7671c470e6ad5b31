// The response plot: curves by key, handles, layout, navigation and what it
// draws, checked on its pixels and saved as pictures.
#include "PlotScene.h"

#include "platform/ui/Forms.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Drives the response plot through its public calls and checks the returned state, the layout and
// single pixels. Each scenario builds its own form, so ranges, curves and handles never carry over
// from one to the next. Curves and handles go in as plot values, the layout turns them into
// pixels, and a bitmap painted from the control shows the result. CurrentLayout is called before
// PlotRect or the screen conversions are read, because those results depend on the control's
// present size.
class TfmPlot : public TForm {
public:
    explicit TfmPlot(TComponent* owner, int width = 570, int height = 315) : TForm(owner)
    {
        // The form is 16 pixels taller than the plot, which starts at y = 16, so the default plot
        // of 315 ends exactly at the client bottom, 331.
        Apply({.Caption = "Plot", .ClientWidth = width, .ClientHeight = height + 16, .Color = clBlack});
        fftDraw = Add<LMyFFTDrawPhase>("fftDraw", {0, 16, width, height}, scene::WindowPlotProps());
    }
    LMyFFTDrawPhase* fftDraw;
};

std::string OutputPath(const std::string& name)
{
    // getenv gives null when the variable is not set, and building a string from null is
    // undefined, hence the test before the conversion.
    const char* dir = std::getenv("TIRO_TEST_OUTPUT");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// What the control shows, painted as in its paint event.
std::unique_ptr<TBitmap> Picture(LMyFFTDrawPhase& fft)
{
    // Each call paints into a new bitmap of the control's present size, so a picture taken earlier
    // stays as it was and can be compared after the control has changed.
    auto bmp = std::make_unique<TBitmap>(fft.Width(), fft.Height());
    fft.PaintTo(bmp->Canvas());
    return bmp;
}

TEST(PlotControl, CurvesByKey)
{
    TfmPlot form(nullptr);
    LMyFFTDrawPhase& fft = *form.fftDraw;
    std::vector<double> y(16, 1.0);
    // The result tells whether the key already had a curve: false for a new key, true when an
    // existing one is replaced.
    EXPECT_FALSE(fft.FFTDraw(y.data(), 16, 12, clRed, 0));
    EXPECT_FALSE(fft.FFTDraw(y.data(), 16, 3, clLime, 0));
    EXPECT_EQ(fft.PlotKeys(), (std::vector<int>{3, 12}));  // the newest at the head
    y[5] = 4.0;
    // Only 8 of the 16 values are passed, so the curve must shrink from 16 points to 8. Index 5
    // lies inside those 8, and reading 4.0 back there proves the new data replaced the old 1.0.
    EXPECT_TRUE(fft.FFTDraw(y.data(), 8, 12, clBlue, 0));
    TColor colour = 0;
    int n = 0;
    EXPECT_TRUE(fft.GetPlotColor(colour, 12));
    EXPECT_EQ(colour, clRed);  // a replaced curve keeps its colour
    EXPECT_TRUE(fft.GetPlotNumPoints(n, 12));
    EXPECT_EQ(n, 8);
    std::vector<double> back(8);
    EXPECT_TRUE(fft.GetPlotY(back.data(), 12));
    EXPECT_EQ(back[5], 4.0);
    EXPECT_TRUE(fft.RemovePlot(3));
    // Removing a key that is no longer there is reported as false and leaves the other curve
    // alone.
    EXPECT_FALSE(fft.RemovePlot(3));
    EXPECT_FALSE(fft.GetPlotColor(colour, 3));
    EXPECT_EQ(fft.PlotKeys(), (std::vector<int>{12}));
}

TEST(PlotControl, HandlesFollowTheLayoutAndTheRanges)
{
    TfmPlot form(nullptr);
    LMyFFTDrawPhase& fft = *form.fftDraw;
    fft.CurrentLayout();
    const double x1k = plotgeo::FrequencyToX(1000.0, 4, 1);
    fft.DrawBlock(6.0, x1k, clRed, 2, false, 1);
    // Handle positions count from the plot area's corner, not the control's, and are cut to whole
    // pixels just as the casts do here.
    EXPECT_EQ(fft.GetBlockPos(2).X, static_cast<int>(fft.ScreenX(x1k)));
    EXPECT_EQ(fft.GetBlockPos(2).Y, static_cast<int>(fft.ScreenY(6.0)));
    // A slot never drawn lies left of the plot area.
    EXPECT_LT(fft.GetBlockPos(7).X, 0);
    // The handle is not drawn again after the widening from 570 to 705. It can only match the new
    // ScreenX if its place is kept in plot values and converted on request.
    fft.SetBounds(0, 16, 705, 315);
    fft.CurrentLayout();
    EXPECT_EQ(fft.GetBlockPos(2).X, static_cast<int>(fft.ScreenX(x1k)));
    EXPECT_EQ(fft.GetPlotWidth(), fft.PlotRect().Width());
    // Slot 60 gives the zero point, unlike the undrawn slot 7, whose X is negative.
    EXPECT_EQ(fft.GetBlockPos(60), (TPoint{0, 0}));
}

TEST(PlotControl, WindowsLabelsAndSettersThatHoldTheirValues)
{
    TfmPlot form(nullptr);
    LMyFFTDrawPhase& fft = *form.fftDraw;
    fft.CurrentLayout();
    std::vector<std::string> texts;
    for (const auto& l : fft.FrequencyLabelTexts())
        texts.push_back(l.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"20Hz", "100Hz", "1KHz", "10KHz"}));
    EXPECT_EQ(fft.ValueLabelTexts().front().Text, "+18dB");
    // Tick lengths are held between 0 and the control's size: 5000 becomes the width, 570, and -3
    // becomes 0.
    fft.SetHorzTickLength(5000);
    EXPECT_EQ(fft.HorzTickLength(), 570);
    fft.SetVertTickLength(-3);
    EXPECT_EQ(fft.VertTickLength(), 0);
    fft.SetNumHorzGrid(-2);
    EXPECT_EQ(fft.NumHorzGrid(), 0);
    // An empty range would leave no span to scale by, so a maximum equal to the minimum of 966
    // becomes 967.
    fft.SetXMax(fft.XMin());
    EXPECT_EQ(fft.XMax(), fft.XMin() + 1);
    // The format must be logarithmic before the maximum is set, since a logarithm needs a positive
    // value; -1 is then not kept as it is.
    fft.SetYAxisFormat(LMyFFTDrawPhase::TMyAxisFormat::Log);
    fft.SetYMax(-1);
    EXPECT_GT(fft.YMax(), 0);
}

TEST(PlotControl, TinyControlsStillLayOutAndPaint)
{
    // These heights leave no room for the x label, so the layout must drop it and still keep the
    // plot area's bottom inside the control.
    for (int h : {1, 3, 9}) {
        TfmPlot form(nullptr, 570, h);
        LMyFFTDrawPhase& fft = *form.fftDraw;
        const auto& layout = fft.CurrentLayout();
        EXPECT_FALSE(layout.ShowXLabel) << h;
        EXPECT_LE(layout.Plot.Bottom, std::max(h, 0)) << h;
        std::vector<double> y(4096, 3.0);
        fft.FFTDraw(y.data(), 4096, 12, clRed, 0);
        Picture(fft);  // paints without failing
    }
}

TEST(PlotControl, NavigationPansZoomsAndRubberBands)
{
    TfmPlot form(nullptr);
    LMyFFTDrawPhase& fft = *form.fftDraw;
    // The lambda brings the layout up to date before the rectangle is copied; the mouse positions
    // below are all built from this copy.
    const TRect plot = [&] { fft.CurrentLayout(); return fft.PlotRect(); }();
    const int w = plot.Width();
    std::vector<std::string> events;
    fft.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("down"); };
    // Shift alone pans; a drag of the plot width moves the range by its span.
    fft.MouseDown1(mbLeft, ssShift | ssLeft, 100, 100);
    // Dragging right by the full width w lowers both ends by the span, 3940 - 966 = 2974, giving
    // -2008 to 966. The content follows the mouse.
    fft.MouseMove1(ssShift | ssLeft, 100 + w, 100);
    fft.MouseUp1(mbLeft, ssShift, 100 + w, 100);
    EXPECT_NEAR(fft.XMin(), 966 - 2974, 1e-9);
    EXPECT_NEAR(fft.XMax(), 3940 - 2974, 1e-9);
    // The control's own navigation does not swallow the event: the handler still runs, once for
    // the press.
    EXPECT_EQ(events, (std::vector<std::string>{"down"}));
    // A rubber band gives the same range whichever corner it starts from.
    fft.SetXYMinMax(966, 3940, -18, 18);
    // Mouse positions are relative to the control, so plot.Left and plot.Top are added to reach
    // points 50 and 40 pixels inside the plot area.
    fft.MouseDown1(mbLeft, ssCtrl | ssLeft, plot.Left + 50, plot.Top + 40);
    fft.MouseMove1(ssCtrl | ssLeft, plot.Left + 250, plot.Top + 140);
    fft.MouseUp1(mbLeft, ssCtrl, plot.Left + 250, plot.Top + 140);
    const double a[4] = {fft.XMin(), fft.XMax(), fft.YMin(), fft.YMax()};
    // The first band has already changed the ranges, so they are restored; otherwise the second
    // band would select part of the zoomed view.
    fft.SetXYMinMax(966, 3940, -18, 18);
    fft.MouseDown1(mbLeft, ssCtrl | ssLeft, plot.Left + 250, plot.Top + 140);
    fft.MouseMove1(ssCtrl | ssLeft, plot.Left + 50, plot.Top + 40);
    fft.MouseUp1(mbLeft, ssCtrl, plot.Left + 50, plot.Top + 40);
    EXPECT_DOUBLE_EQ(fft.XMin(), a[0]);
    EXPECT_DOUBLE_EQ(fft.XMax(), a[1]);
    EXPECT_DOUBLE_EQ(fft.YMin(), a[2]);
    EXPECT_DOUBLE_EQ(fft.YMax(), a[3]);
    EXPECT_NEAR(a[0], 966 + 50.0 * 2974 / w, 1e-9);
    // Alt zooms; a double-click without auto-scale leaves the range.
    fft.SetXYMinMax(966, 3940, -18, 18);
    fft.MouseDown1(mbLeft, ssAlt | ssLeft, 100, 100);
    // Moving 20 pixels to the right zooms in, so both ends of the x range move inwards.
    fft.MouseMove1(ssAlt | ssLeft, 120, 100);
    fft.MouseUp1(mbLeft, ssAlt, 120, 100);
    EXPECT_GT(fft.XMin(), 966);
    EXPECT_LT(fft.XMax(), 3940);
    const double zoomedMin = fft.XMin();
    fft.DblClick1();
    EXPECT_EQ(fft.XMin(), zoomedMin);
    // Without mouse control nothing moves, but the values under the mouse follow.
    fft.MouseControl = false;
    fft.MouseDown1(mbLeft, ssLeft, 100, 100);
    fft.MouseMove1(ssLeft, 300, 100);
    fft.MouseUp1(mbLeft, 0, 300, 100);
    EXPECT_EQ(fft.XMin(), zoomedMin);
    // The plot area's top left corner stands for the lowest x and the highest y, because screen y
    // grows downwards while values grow upwards.
    fft.MouseMove1(0, plot.Left, plot.Top);
    EXPECT_DOUBLE_EQ(fft.MouseX(), fft.XMin());
    EXPECT_DOUBLE_EQ(fft.MouseY(), fft.YMax());
}

TEST(PlotControl, ScenePixelsHandlesAndTheSelectedArea)
{
    TfmPlot form(nullptr);
    LMyFFTDrawPhase& fft = *form.fftDraw;
    dsp::Plot plot(&fft);
    scene::Draw(plot, fft, false);
    const TRect r = [&] { fft.CurrentLayout(); return fft.PlotRect(); }();
    auto shot = Picture(fft);
    // The left edge of each band's handle is drawn in the band's colour.
    for (int b = 0; b < 5; ++b) {
        // The handle's position needs the plot area's corner added to become a bitmap pixel. Three
        // pixels left of its centre lies its edge.
        const TPoint p = fft.GetBlockPos(b);
        EXPECT_EQ(shot->Pixel(r.Left + p.X - 3, r.Top + p.Y), dsp::BandColors[b]) << b;
    }
    // Between the selected peak and 0 dB, a grey veil over the black.
    const int x = r.Left + static_cast<int>(fft.ScreenX(plotgeo::FrequencyToX(750.0, 4, 1)));
    // 0.5 dB is just above the 0 dB line, so at 750 Hz the point falls inside the area under the
    // selected band's curve.
    const int y = r.Top + static_cast<int>(fft.ScreenY(0.5));
    const TColor veiled = shot->Pixel(x, y);
    EXPECT_EQ(RedOf(veiled), GreenOf(veiled));
    EXPECT_EQ(RedOf(veiled), BlueOf(veiled));
    // The bounds prove a partly transparent veil: above 20 it is more than black, below 60 it is
    // far from solid.
    EXPECT_GT(RedOf(veiled), 20u);
    EXPECT_LT(RedOf(veiled), 60u);
    // With the last argument false the area goes away, and the pixel falls back to the black
    // background.
    plot.ShowSelectedBand(0, scene::kSelected, 0, 0, false);
    EXPECT_EQ(Picture(fft)->Pixel(x, y), clBlack);
    // Painting again does not make the area denser.
    plot.ShowSelectedBand(0, scene::kSelected, 6, 2, true);
    // The first picture is thrown away; it is there so that the next one is a repeated paint. A
    // veil blended over its own earlier result would come out brighter than the first shot.
    Picture(fft);
    EXPECT_EQ(Picture(fft)->Pixel(x, y), veiled);
    // A hidden handle keeps its place but is not painted.
    const TPoint p4 = fft.GetBlockPos(4);
    // Same gain, frequency, colour and slot as in the scene; the true turns the handle's painting
    // off.
    fft.DrawBlock(scene::kBands[4].gain, plotgeo::FrequencyToX(scene::kBands[4].freq, 4, 1), dsp::BandColors[4], 4,
                  true, 1);
    EXPECT_EQ(fft.GetBlockPos(4), p4);
    EXPECT_NE(Picture(fft)->Pixel(r.Left + p4.X - 3, r.Top + p4.Y), dsp::BandColors[4]);
    // The margin at the right stays the background.
    EXPECT_EQ(shot->Pixel(fft.Width() - 3, 100), clBlack);
}

TEST(PlotControl, ScreenshotsOfMagnitudeAndPhase)
{
    TfmPlot form(nullptr);
    LMyFFTDrawPhase& fft = *form.fftDraw;
    TestDriver::ShowForm(&form);
    dsp::Plot plot(&fft);
    scene::Draw(plot, fft, false);
    fft.SetParameterDisplay(true);
    // Only the success of each rendering is checked here. What the pictures show has to be judged
    // by eye.
    EXPECT_TRUE(TestDriver::RenderControlToPng(&fft, OutputPath("plot_magnitude.png")));
    fft.SetParameterDisplay(false);
    scene::Draw(plot, fft, true);
    EXPECT_TRUE(TestDriver::RenderControlToPng(&fft, OutputPath("plot_phase.png")));
    // The offsets centre an area of 360 by 120 in the 570 by 315 control: x = 105, and y = 97
    // after integer division. The scene is drawn again afterwards, so the picture shows the state
    // after that redraw.
    fft.DrawTextA((570 - 360) / 2, (315 - 120) / 2, 60, clBtnFace, "Times New Roman", "BYPASS");
    scene::Draw(plot, fft, false);
    EXPECT_TRUE(TestDriver::RenderControlToPng(&fft, OutputPath("plot_bypass.png")));
}

} // namespace

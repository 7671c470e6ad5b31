// Painting costs of the response plot at the equaliser windows' size: a full
// repaint (every page made anew), a drag update (one band curve, the total
// and the handle changed) and an update that only lays the overlays again.
#include "dsp/Crossover.h"
#include "dsp/Plot.h"
#include "dsp/PlotColors.h"
#include "controls/LMyFFTDrawPhase.h"
#include "platform/ui/Forms.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures one plot control under four kinds of change, all painted into the same off-screen
// bitmap. main builds a single Scene once the application is initialized, and the benchmarks reach
// it through g_scene, so what one leaves in the plot is what the next starts from. Each timed pass
// first makes its change on the control, then calls PaintTo, and last reads a pixel so that the
// result counts as used.
class TfmBench : public TForm {
public:
    explicit TfmBench(TComponent* owner) : TForm(owner)
    {
        // The height is the plot's top plus its own height: 16 + 315 = 331.
        Apply({.Caption = "Plot", .ClientWidth = 570, .ClientHeight = 331});
        fftDraw = Add<LMyFFTDrawPhase>("fftDraw", {0, 16, 570, 315},
                                       {.Color = clBlack, .AxisColor = RGBColor(88, 88, 88),
                                        .GridColor = RGBColor(44, 44, 44), .XMin = 966, .XMax = 3940,
                                        .YMin = -18, .YMax = 18, .XAutoScale = false, .YAutoScale = false,
                                        .YLabel = "dB", .FFTNuimber = LMyFFTDrawPhase::n4096,
                                        .SampleRate = LMyFFTDrawPhase::n96000});
    }
    LMyFFTDrawPhase* fftDraw;
};

struct Band {
    double gain, freq, q;
    int kind;
};
// The band at index 2 is the one dragged; its 6, 1200, 2 and 1 are repeated in Scene and
// BM_DragUpdate, so change them together.
constexpr Band kBands[5] = {{4, 80, 0.7, 2}, {-5, 250, 1.4, 1}, {6, 1200, 2, 1}, {-3.5, 4000, 3, 1}, {3, 10000, 0.7, 3}};

// The scene: each band's curve, the crossover totals, the sum, the handles
// and the selected band's area, as a window with every curve shown draws it.
struct Scene {
    // Members are initialized in declaration order: the form must exist before fft binds to its
    // control, and fft before plot takes its address.
    TfmBench form{nullptr};
    LMyFFTDrawPhase& fft = *form.fftDraw;
    dsp::Plot plot{&fft};
    TBitmap screen{570, 315};
    // Band 2's curve at 1200 Hz and at 1300 Hz, worked out beforehand so that the drag benchmark
    // does not time the filter design.
    std::array<double, dsp::kGridPoints> dragCurves[2];

    Scene()
    {
        for (int b = 0; b < 5; ++b) {
            dsp::SetSection(plot.Section(b), kBands[b].gain, kBands[b].freq, kBands[b].q, kBands[b].kind);
            plot.DrawBandHandle(b, static_cast<float>(kBands[b].gain), 1);
            fft.FFTDraw(plot.Section(b).Curve.data(), dsp::kGridPoints, 20 + b, dsp::BandColors[b], 0);
        }
        dsp::BuildCrossoverCurve(plot, true, 10, 35.0, 10);
        dsp::BuildCrossoverCurve(plot, false, 3, 18000.0, 10);
        fft.FFTDraw(plot.Section(10).Curve.data(), dsp::kGridPoints, 30, clWhite, 0);
        fft.FFTDraw(plot.Section(11).Curve.data(), dsp::kGridPoints, 31, clOlive, 0);
        plot.SumSections(0);
        plot.ShowSelectedBand(0, 2, 6, 2, true);
        // Both passes reuse section 2, so each curve is copied out before the next SetSection
        // replaces it; the section ends at 1300 Hz.
        for (int k = 0; k < 2; ++k) {
            dsp::SetSection(plot.Section(2), 6, k ? 1300 : 1200, 2, 1);
            dragCurves[k] = plot.Section(2).Curve;
        }
        fft.PaintTo(screen.Canvas());
    }
};

// A pointer, because the form can only be built after main has set up TApplication.
std::unique_ptr<Scene> g_scene;

void BM_FullRepaint(benchmark::State& state)
{
    Scene& s = *g_scene;
    for (auto _ : state) {
        s.fft.InvalidatePages();
        s.fft.PaintTo(s.screen.Canvas());
        benchmark::DoNotOptimize(s.screen.Pixel(0, 0));
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// The first paint after a change of size also lays the pages out again.
void BM_RepaintAfterResize(benchmark::State& state)
{
    Scene& s = *g_scene;
    int k = 0;
    for (auto _ : state) {
        k ^= 1;
        // The width alternates 571, 570, 571, so every pass is a real change of size.
        s.fft.SetBounds(0, 16, 570 + k, 315);
        s.fft.PaintTo(s.screen.Canvas());
        benchmark::DoNotOptimize(s.screen.Pixel(0, 0));
    }
    // An odd number of passes ends at 571, which the later benchmarks would inherit.
    s.fft.SetBounds(0, 16, 570, 315);
}
BENCHMARK(BM_RepaintAfterResize)->Unit(benchmark::kMillisecond);

void BM_DragUpdate(benchmark::State& state)
{
    Scene& s = *g_scene;
    std::array<double, dsp::kGridPoints> total{};
    int k = 0;
    for (auto _ : state) {
        // The first pass takes 1300 Hz, the next 1200 Hz, so the curve differs each time.
        k ^= 1;
        const auto& band = s.dragCurves[k];
        // Curve 22 is the 20 + b that Scene gave band 2, so this replaces that curve.
        s.fft.FFTDraw(band.data(), dsp::kGridPoints, 22, dsp::BandColors[2], 0);
        for (int i = 0; i < dsp::kGridPoints; ++i)
            total[i] = band[i] + 1.0;
        s.fft.FFTDraw(total.data(), dsp::kGridPoints, 12, dsp::ChannelColors[0], 0);
        s.fft.DrawBlock(6, dsp::GridX(k ? 1300 : 1200), dsp::BandColors[2], 2, false, 1);
        s.fft.DrawCurveFill(0, band.data(), dsp::kGridPoints);
        s.fft.PaintTo(s.screen.Canvas());
        benchmark::DoNotOptimize(s.screen.Pixel(0, 0));
    }
}
BENCHMARK(BM_DragUpdate)->Unit(benchmark::kMillisecond);

void BM_OverlayOnlyUpdate(benchmark::State& state)
{
    Scene& s = *g_scene;
    for (auto _ : state) {
        s.fft.UpdateCurvePage();
        s.fft.PaintTo(s.screen.Canvas());
        benchmark::DoNotOptimize(s.screen.Pixel(0, 0));
    }
}
BENCHMARK(BM_OverlayOnlyUpdate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Takes the benchmark flags out of argv before the application reads it.
    benchmark::Initialize(&argc, argv);
    TApplication app;
    app.Initialize(argc, argv);
    g_scene = std::make_unique<Scene>();
    benchmark::RunSpecifiedBenchmarks();
    // The form has to go while app is still alive; left to static destruction, it would outlive
    // it.
    g_scene.reset();
    benchmark::Shutdown();
    return 0;
}

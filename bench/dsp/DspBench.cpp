#include "dsp/Crossover.h"
#include "dsp/CurveKernels.h"
#include "dsp/Plot.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct NullPlot : dsp::PlotTarget {
    bool FFTDraw(const double* y, int, int, dsp::Color, int) override
    {
        benchmark::DoNotOptimize(y);
        return true;
    }
    void DrawBlock(double, double, dsp::Color, int, bool, int) override {}
    int SetBlockParameter(int index, double, double, double, int) override { return index; }
    void DrawParam(int, double, double, float, double, dsp::Color) override {}
    void DrawCurveFill(int, const double*, int) override {}
    bool SetCurveDisplay(bool on) override { return on; }
};

struct Band {
    double gain, freq, q;
    int type;
};

// An output channel as a user sets one up: five active bands, a 24 dB
// Butterworth high-pass and a 24 dB Linkwitz-Riley low-pass, the steepest
// slopes the windows offer.
constexpr Band kBands[5] = {
    {4.5, 63.0, 0.71, 1}, {-3.0, 250.0, 2.0, 0}, {2.5, 1000.0, 1.41, 0},
    {-6.0, 4000.0, 4.5, 0}, {3.0, 10000.0, 0.71, 2}};
constexpr int kHighPassType = 8;  // "BW -24dB"
constexpr int kLowPassType = 10;  // "LK -24dB"

void SetBand(dsp::Plot& plot, int i, double gainOffset)
{
    const Band& b = kBands[i];
    dsp::SetSection(plot.Section(i), b.gain + gainOffset, b.freq, b.q,
                    dsp::BandSectionKind(b.type, false));
    plot.DrawBandHandle(i, static_cast<float>(b.gain + gainOffset), 1);
}

// Every section and both crossover totals get new parameters at each
// `step`, so that nothing an engine may keep from the previous call is
// reusable: this measures the full recompute of a channel.
void RecomputeChannel(dsp::Plot& plot, int step)
{
    const double offset = 0.01 * (step & 1);
    for (int i = 0; i < 5; ++i)
        SetBand(plot, i, offset);
    dsp::BuildCrossoverCurve(plot, true, kHighPassType, 80.0 + offset, 10);
    dsp::BuildCrossoverCurve(plot, false, kLowPassType, 16000.0 + offset, 10);
    plot.SumSections(18);
}

// Arguments of every bench: the view (0 magnitude, 1 phase) and the
// evaluation: 0 the plain one, 1 + n the grid loops of instruction-set path
// n (baseline, AVX2, AVX-512). Returns false when this processor cannot run
// that path; the bench is then skipped.
bool SetUp(benchmark::State& state, dsp::Plot& plot)
{
    plot.SetPhaseMode(state.range(0) != 0);
    const bool plain = state.range(1) == 0;
    plot.SetDirectEvaluation(plain);
    std::string label = state.range(0) ? "phase, " : "magnitude, ";
    if (plain) {
        state.SetLabel(label + "plain");
        return true;
    }
    const dsp::CurvePath path = dsp::kAllCurvePaths[state.range(1) - 1];
    if (!dsp::ForceCurvePath(path)) {
        state.SkipWithError("this processor cannot run the path");
        return false;
    }
    state.SetLabel(label + dsp::CurvePathName(path));
    return true;
}

void ChannelRecompute(benchmark::State& state)
{
    NullPlot target;
    dsp::Plot plot(&target);
    if (!SetUp(state, plot))
        return;
    int step = 0;
    for (auto _ : state) {
        RecomputeChannel(plot, ++step);
        benchmark::DoNotOptimize(plot.Section(dsp::Plot::kTotalSlot).Curve.data());
    }
}

// Drag steps on band 3 of a set-up channel: `moveBand` applies the step's
// gain offset, then the channel is summed.
template <class MoveBand>
void DragSteps(benchmark::State& state, MoveBand moveBand)
{
    NullPlot target;
    dsp::Plot plot(&target);
    if (!SetUp(state, plot))
        return;
    RecomputeChannel(plot, 0);
    double offset = 0.0;
    for (auto _ : state) {
        offset = offset > 2.0 ? 0.0 : offset + 0.1;
        moveBand(plot, offset);
        plot.SumSections(18);
        benchmark::DoNotOptimize(plot.Section(dsp::Plot::kTotalSlot).Curve.data());
    }
}

// One drag step on a band: that band is redesigned and the channel summed.
void BandChange(benchmark::State& state)
{
    DragSteps(state, [](dsp::Plot& plot, double offset) { SetBand(plot, 2, offset); });
}

// One drag step as the equaliser windows handle it: all five bands are set
// again (four of them unchanged), then the channel is summed.
void BandDragInWindow(benchmark::State& state)
{
    DragSteps(state, [](dsp::Plot& plot, double offset) {
        for (int i = 0; i < 5; ++i)
            SetBand(plot, i, i == 2 ? offset : 0.0);
    });
}

// One peaking band designed anew, nothing summed: the cost of one section's
// curve.
void SectionCurve(benchmark::State& state)
{
    NullPlot target;
    dsp::Plot plot(&target);
    if (!SetUp(state, plot))
        return;
    double offset = 0.0;
    for (auto _ : state) {
        offset = offset > 2.0 ? 0.0 : offset + 0.1;
        dsp::SetSection(plot.Section(2), 2.5 + offset, 1000.0, 1.41, dsp::kPeak);
        benchmark::DoNotOptimize(plot.Section(2).Curve.data());
    }
}

} // namespace

BENCHMARK(SectionCurve)->ArgsProduct({{0, 1}, {1, 2, 3}})->Unit(benchmark::kMicrosecond);
BENCHMARK(ChannelRecompute)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BandChange)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BandDragInWindow)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

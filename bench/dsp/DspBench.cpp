#include "bench/dsp/Channel.h"
#include "dsp/CurveKernels.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using channel::NullPlot;
using channel::RecomputeChannel;
using channel::SetBand;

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
// gain offset and sums the channel.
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
        offset = channel::NextOffset(offset);
        moveBand(plot, offset);
        benchmark::DoNotOptimize(plot.Section(dsp::Plot::kTotalSlot).Curve.data());
    }
}

// One drag step on a band: that band is redesigned and the channel summed.
void BandChange(benchmark::State& state)
{
    DragSteps(state, channel::BandChange);
}

// One drag step as the equaliser windows handle it: all five bands are set
// again (four of them unchanged), then the channel is summed.
void BandDragInWindow(benchmark::State& state)
{
    DragSteps(state, [](dsp::Plot& plot, double offset) {
        for (int i = 0; i < 5; ++i)
            SetBand(plot, i, i == 2 ? offset : 0.0);
        plot.SumSections(18);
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
        offset = channel::NextOffset(offset);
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

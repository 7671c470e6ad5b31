// The routing matrix window: building its 16 groups of 18 rows, showing it
// the first time, and a load in which every crosspoint and every route mask
// changes, with the one paint of the diagram's routing lines that follows.
// Goals: building at most 40 ms, the first showing at most 60 ms, the load
// and the paint at most 15 ms, offscreen. Runs inside connect_bench's
// process, which is already isolated.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void BM_MatrixBuild(benchmark::State& state) {
    for (auto _ : state) {
        TComponent owner(nullptr);
        const auto start = Clock::now();
        benchmark::DoNotOptimize(owner.Own<TfmMatrix>(&owner, *fmMain));
        state.SetIterationTime(seconds(start));
    }
}
BENCHMARK(BM_MatrixBuild)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MatrixFirstShow(benchmark::State& state) {
    for (auto _ : state) {
        TComponent owner(nullptr);
        auto* window = owner.Own<TfmMatrix>(&owner, *fmMain);
        const auto start = Clock::now();
        TestDriver::ShowForm(window);
        state.SetIterationTime(seconds(start));
        window->Hide();
    }
}
BENCHMARK(BM_MatrixFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

// Two models that differ in all 288 crosspoints and all 16 route masks.
void fill(LUnitControl& model, int variant) {
    for (int k = 0; k < 16; ++k) {
        const auto output = static_cast<ChannelIndex>(18 + k);
        model.SetMatrix(output, variant ? 0x2AAAAu : 0x15555u);
        for (int s = 0; s < 18; ++s) model.SetMixGain(output, s, static_cast<CrosspointGain>(variant ? 10 + s : 200 + s));
    }
}

void BM_MatrixLoadAllChangedAndPaint(benchmark::State& state) {
    LUnitControl& model = *fmMain->FUnitControl;
    TestDriver::ShowForm(fmMatrix);
    int variant = 0;
    for (auto _ : state) {
        fmMain->SetLoading(1);
        fill(model, variant ^= 1);
        const auto start = Clock::now();
        fmMatrix->LoadParams(&model);
        fmMain->SetLoading(0);
        fmMain->pbMatrix->Repaint();
        state.SetIterationTime(seconds(start));
    }
    fmMatrix->Hide();
    fmMain->SetLoading(1);
    model.LoadDefaults();
    fmMain->SetLoading(0);
    fmMain->RefreshAllFromModel(&model);
}
BENCHMARK(BM_MatrixLoadAllChangedAndPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

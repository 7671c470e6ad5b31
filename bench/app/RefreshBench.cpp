// The refresh of every processing window from the model, as the user waits
// for it: after a preset change (two models in turn) or with the model
// unchanged, with all sixty processing windows shown or none of them. The
// time runs to the end of the paints the refresh asked for. Runs inside
// connect_bench's process, which is already isolated.

#include "app/Globals.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestDriver.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

std::vector<TModelWindow*> processingWindows() {
    std::vector<TModelWindow*> out;
    for (const auto& c : Application->Components())
        if (auto* w = dynamic_cast<TModelWindow*>(c.get())) out.push_back(w);
    return out;
}

// A preset of random bytes: every value differs from the defaults.
PresetImage otherPreset() {
    std::mt19937 rng(20);
    PresetImage img;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&img);
    for (std::size_t i = 0; i < sizeof img; ++i) bytes[i] = static_cast<std::uint8_t>(rng());
    return img;
}

void setImage(const PresetImage& img) {
    fmMain->SetLoading(1);
    fmMain->FUnitControl->GetImage() = img;
    fmMain->SetLoading(0);
}

// One refresh as the user waits for it: the model replaced by `image` (none:
// left as it is), every window refreshed and the paints that asked for done.
// Kept out of line so that an instruction count can take it alone:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredRefresh*' connect_bench
//            --benchmark_filter=BM_RefreshWindows/shown:0/changed:1/inline:1
// (with TIRO_CONNECT_BENCH_ISOLATED=1 under the isolate script); the count
// divided by the calls callgrind reports is one refresh.
[[gnu::noinline]] void MeasuredRefresh(LUnitControl& model, const PresetImage* image) {
    if (image) setImage(*image);
    fmMain->RefreshAllFromModel(&model);
    TestDriver::RunPendingEvents();
}

// Args: shown (1 every processing window shown, 0 none), changed (1 the
// model alternates between two presets, 0 it stays), inline (1 Qt's large
// fills kept on the painting thread, as the editor paints; 0 handed to Qt's
// thread pool, as Qt would: what keeping them saves).
void BM_RefreshWindows(benchmark::State& state) {
    const bool shown = state.range(0) != 0;
    const bool changed = state.range(1) != 0;
    const bool inlineFills = state.range(2) != 0;
    if (inlineFills && !InlineFillsAvailable()) {
        state.SkipWithError("fills are left to Qt's thread pool with this Qt");
        return;
    }
    SetInlineFills(inlineFills);
    LUnitControl& model = *fmMain->FUnitControl;
    fmMain->SetLoading(1);
    model.LoadDefaults();
    fmMain->SetLoading(0);
    const PresetImage defaults = model.GetImage();
    const PresetImage other = otherPreset();
    const auto windows = processingWindows();
    if (shown)
        for (TModelWindow* w : windows) TestDriver::ShowForm(w);
    fmMain->RefreshAllFromModel(&model);
    TestDriver::RunPendingEvents();
    bool flip = false;
    for (auto _ : state) {
        if (changed) flip = !flip;
        MeasuredRefresh(model, changed ? (flip ? &other : &defaults) : nullptr);
    }
    for (TModelWindow* w : windows) w->Hide();
    setImage(defaults);
    fmMain->RefreshAllFromModel(&model);
    TestDriver::RunPendingEvents();
    SetInlineFills(true);
    state.counters["windows"] = static_cast<double>(windows.size());
}
BENCHMARK(BM_RefreshWindows)
    ->ArgNames({"shown", "changed", "inline"})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->Args({0, 1, 1})
    ->Args({0, 0, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

// One step of a pointer drag in the output delay window with all eight
// outputs linked: the hidden holder moves, the model stores the delay for
// the group, one 0x38 is handed to the link, and all eight rows show it.
// Goal: at most 16 ms a step (one frame of a 60 Hz screen), offscreen.
// Runs inside connect_bench's process, which is already isolated.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void BM_DelayDragStepEightLinked(benchmark::State& state) {
    LUnitControl& model = *fmMain->FUnitControl;
    fmMain->SetLoading(1);
    model.LoadDefaults();
    for (auto& out : model.GetImage().Outputs) out.Link = 0;
    model.GetImage().Outputs[0].Link = 0xFF;
    fmMain->SetLoading(0);
    fmMain->RefreshAllFromModel(&model);
    size_t frames = 0;
    fmMain->FLinkWrite = [&](const std::vector<uint8_t>& f, SendMode) {
        if (f.size() > 5 && f[5] == 0x38) ++frames;
    };
    TestDriver::ShowForm(fmOutDelay);
    DelayRowControls& row = fmOutDelay->RowControls(0);
    TestDriver::MouseDown(row.line, row.pointer->Left() - 25, row.line->Height() / 2);

    int x = 100;
    for (auto _ : state) {
        x = x == 100 ? 300 : 100;  // every step changes the delay
        TestDriver::MouseMove(row.line, x, row.line->Height() / 2);
    }
    TestDriver::MouseUp(row.line, x, row.line->Height() / 2);
    state.counters["frames_per_step"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["rows_following"] = fmOutDelay->RowControls(7).holder->Position() == row.holder->Position() ? 8 : 1;
    fmMain->FLinkWrite = nullptr;
    fmOutDelay->Hide();
}
BENCHMARK(BM_DelayDragStepEightLinked)->Unit(benchmark::kMillisecond);

} // namespace

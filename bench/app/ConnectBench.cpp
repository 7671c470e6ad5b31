// Connecting to the simulated unit over TCP on loopback, as the user does it:
// from the press of the link button (the connect request) through the scan,
// the identity checks and the read of all 45 parameter blocks to the end of
// the refresh of every window. Counters split the time into the deliberate
// waits of the protocol on that path and the rest.
//
// The editor dials the unit's default address, so the benchmark always runs
// in a private network namespace: it starts itself again through the
// project's isolate script, where 192.168.1.101 is loopback.

#include "app/Globals.h"
#include "bench/app/RunIsolated.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUnitAddress = "192.168.1.101";
constexpr const char* kInNamespace = "TIRO_CONNECT_BENCH_ISOLATED";

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Run {
    Clock::time_point pressed;
    Clock::time_point refreshed;
    Clock::time_point identifySeen;
    // The wait of the connect window between the start of the scan and the
    // opening of the network link, which sends the identify.
    double scanWaitMs = 0;
    size_t requests = 0;
    bool progressShown = false;
};

// Back off-line with nothing left running, as after "Demo".
void disconnect() { apptest::backOffline(); }

std::optional<Run> connectOnce(tiro::sim::SimUnit& unit) {
    unit.ClearRequests();
    TComponent owner(nullptr);
    Run run;
    bool done = false;
    bool scanFailed = false;
    // Checked every millisecond in whatever loop runs (the connect window's,
    // the progress window's or none), so the end is known to about a
    // millisecond: the read is over once level polling has been started,
    // right after the refresh.
    TTimer* watch = owner.Own<TTimer>(&owner);
    watch->Apply({.Enabled = true, .Interval = 1, .OnTimer = [&](TObject*) {
                      if (!done && fmMain->FLinkUp && !fmMain->Reading() && fmMain->tmInLevelDet->Enabled()) {
                          run.refreshed = Clock::now();
                          done = true;
                      }
                      if (fmProcess->Visible()) run.progressShown = true;
                      // The scan ended without a unit: leave through "Demo".
                      if (fmNetwork->Modal() && fmNetwork->btnExit->Enabled()) {
                          scanFailed = true;
                          fmNetwork->btnExit->Click();
                      }
                  }});
    run.pressed = Clock::now();
    fmMain->rzbMenuLink->Click();
    run.scanWaitMs = fmNetwork->tmRunNetConnect->Interval();
    const bool finished = TestDriver::WaitFor([&] { return done || scanFailed; }, 20000);
    watch->SetEnabled(false);
    const auto requests = unit.Requests();
    run.requests = requests.size();
    if (!finished || scanFailed || requests.empty() || requests.front().code != 0x10) return std::nullopt;
    run.identifySeen = requests.front().at;
    return run;
}

// Argument: how long the unit takes before each answer, in ms.
void BM_ConnectAndRead(benchmark::State& state) {
    fmMain->FTiming = tiro::link::LinkTiming{};
    fmMain->SetUnitId(1);
    tiro::sim::SimUnit unit;
    unit.SetLatency(std::chrono::milliseconds(state.range(0)));
    tiro::sim::SimTcpServer server(unit);
    std::string error;
    if (!server.Start(kUnitAddress, 9761, &error)) {
        state.SkipWithError(("the simulated unit cannot listen: " + error).c_str());
        return;
    }
    double total = 0, toIdentify = 0, fromIdentify = 0, waits = 0;
    std::vector<double> identifyToRefresh;
    size_t requests = 0;
    int runs = 0, progressShown = 0;
    for (auto _ : state) {
        std::optional<Run> run = connectOnce(unit);
        if (!run) {
            disconnect();
            state.SkipWithError("the editor did not connect and read the unit");
            break;
        }
        const double ms = msBetween(run->pressed, run->refreshed);
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        toIdentify += msBetween(run->pressed, run->identifySeen);
        fromIdentify += msBetween(run->identifySeen, run->refreshed);
        identifyToRefresh.push_back(msBetween(run->identifySeen, run->refreshed));
        waits += run->scanWaitMs;
        progressShown += run->progressShown ? 1 : 0;
        requests = run->requests;
        ++runs;
        disconnect();  // outside the measured time: the iteration time is set by hand
    }
    server.Stop();
    if (runs == 0) return;
    state.counters["connect_to_refresh_ms"] = total / runs;
    state.counters["press_to_identify_ms"] = toIdentify / runs;
    state.counters["identify_to_refresh_ms"] = fromIdentify / runs;
    // The median: a loaded machine now and then holds one run up for long.
    std::sort(identifyToRefresh.begin(), identifyToRefresh.end());
    const size_t mid = identifyToRefresh.size() / 2;
    state.counters["identify_to_refresh_median_ms"] =
        identifyToRefresh.size() % 2 ? identifyToRefresh[mid] : (identifyToRefresh[mid - 1] + identifyToRefresh[mid]) / 2;
    state.counters["deliberate_waits_ms"] = waits / runs;
    state.counters["waits_share"] = waits / total;
    state.counters["requests_until_refresh"] = static_cast<double>(requests);
    // Runs in which the progress window opened: its 100 ms timer runs beside
    // the read, never ahead of a request, so it is not counted as a wait.
    state.counters["progress_window_runs"] = progressShown;
}

// A unit that answers at once, and one set to wait 5 ms before each answer
// (the read then outlasts the connect window's and the progress window's
// timers, and both windows come and go while it runs).
BENCHMARK(BM_ConnectAndRead)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(25)->UseManualTime();

// The refresh pass alone, on the model as it stands.
void BM_RefreshAllFromModel(benchmark::State& state) {
    for (auto _ : state) fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());
}
BENCHMARK(BM_RefreshAllFromModel)->Unit(benchmark::kMicrosecond);

// The sixteen input and output equaliser windows' share of that pass.
void BM_RefreshEqualiserWindows(benchmark::State& state) {
    LUnitControl* model = fmMain->FUnitControl.get();
    for (auto _ : state) {
        fmMain->SetLoading(1);
        for (auto* w : fmPeqIn) w->LoadParams(model);
        for (auto* w : fmPeqOut) w->LoadParams(model);
        fmMain->SetLoading(0);
    }
}
BENCHMARK(BM_RefreshEqualiserWindows)->Unit(benchmark::kMicrosecond);

// The eight Dante output crossover windows' share of that pass.
void BM_RefreshDanteCrossoverWindows(benchmark::State& state) {
    LUnitControl* model = fmMain->FUnitControl.get();
    for (auto _ : state) {
        fmMain->SetLoading(1);
        for (auto* w : fmPeqOutDante) w->LoadParams(model);
        fmMain->SetLoading(0);
    }
}
BENCHMARK(BM_RefreshDanteCrossoverWindows)->Unit(benchmark::kMicrosecond);

// A plot handle held down for the drag benchmarks: the window's channel
// with both filters `filter`, the window loaded, the frames it hands the
// link counted. The release and the count come at the end.
template <class Window>
class HeldHandle {
public:
    HeldHandle(benchmark::State& state, Window* w, ChannelIndex ch, const CrossoverParams& filter, int slot)
        : FState(state), FWindow(w) {
        LUnitControl* model = fmMain->FUnitControl.get();
        fmMain->SetLoading(1);
        model->SetHighPass(ch, filter);
        model->SetLowPass(ch, filter);
        fmMain->SetLoading(0);
        w->LoadParams(model);
        fmMain->FLinkWrite = [this](const std::vector<uint8_t>&, SendMode) { ++FFrames; };
        const TRect area = w->fftDraw->PlotRect();
        const TPoint h = w->fftDraw->GetBlockPos(slot);
        FX = area.Left + h.X;
        FY = area.Top + h.Y;
        w->fftDrawMouseDown(w->fftDraw, mbLeft, 0, FX, FY);
    }
    ~HeldHandle() {
        FWindow->fftDrawMouseUp(FWindow->fftDraw, mbLeft, 0, 0, 0);
        fmMain->FLinkWrite = nullptr;
        FState.counters["frames"] = FFrames;
    }
    // The pointer moved to (dx, dy) from where the handle was caught.
    void MoveBy(int dx, int dy) { FWindow->fftDrawMouseMove(FWindow->fftDraw, 0, FX + dx, FY + dy); }
    // The plot brought up to date and painted as the screen shows it.
    void Paint(TBitmap& screen) {
        FWindow->fftDraw->UpdateCurvePage();
        FWindow->fftDraw->PaintTo(screen.Canvas());
        benchmark::DoNotOptimize(screen.Pixel(0, 0));
    }

private:
    benchmark::State& FState;
    Window* FWindow;
    int FX = 0, FY = 0;
    int FFrames = 0;
};

// One drag step of a band on an output window with five bands and both
// filters, end to end: the move handler with its model write and command,
// the deferred recompute of the band and the sum, and the update of the
// 570 x 315 plot. Arg 0 the whole step, 1 the move handler alone, 2 the
// deferred recompute alone, 3 the plot update alone.
void BM_EqDragStep(benchmark::State& state) {
    TPeqWindow* w = fmPeqOut[1];
    HeldHandle held(state, w, 19, {4, 60, 8, 250}, 2);
    TBitmap screen{570, 315};
    const int part = static_cast<int>(state.range(0));
    int k = 0;
    for (auto _ : state) {
        k = (k + 1) % 40;
        if (part == 0 || part == 1) held.MoveBy(-20 + k, -k);
        if (part == 0 || part == 2) w->tmMouseEqCurveTimer(nullptr);
        if (part == 0 || part == 3) held.Paint(screen);
    }
}
BENCHMARK(BM_EqDragStep)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The same drag step end to end as the user makes it in the shown window:
// a mouse move through the window system, the deferred recompute on its
// 1 ms timer, and the paint of the window.
void BM_ShownEqDragStep(benchmark::State& state) {
    TPeqWindow* w = fmPeqOut[1];
    LUnitControl* model = fmMain->FUnitControl.get();
    fmMain->SetLoading(1);
    model->SetHighPass(19, {4, 60, 8, 250});
    model->SetLowPass(19, {4, 60, 8, 250});
    fmMain->SetLoading(0);
    TestDriver::ShowForm(w);
    w->LoadParams(model);
    TestDriver::RunPendingEvents();
    int frames = 0;
    fmMain->FLinkWrite = [&](const std::vector<uint8_t>&, SendMode) { ++frames; };
    const TRect area = w->fftDraw->PlotRect();
    const TPoint h = w->fftDraw->GetBlockPos(2);
    const int x = area.Left + h.X, y = area.Top + h.Y;
    TestDriver::MouseDown(w->fftDraw, x, y);
    int k = 0;
    for (auto _ : state) {
        k = (k + 1) % 40;
        TestDriver::MouseMove(w->fftDraw, x - 20 + k, y - k);
        TestDriver::WaitFor([&] { return !w->tmMouseEqCurve->Enabled(); }, 1000);
        TestDriver::RunPendingEvents();
    }
    TestDriver::MouseUp(w->fftDraw, x, y);
    fmMain->FLinkWrite = nullptr;
    w->Hide();
    state.counters["frames"] = frames;
}
BENCHMARK(BM_ShownEqDragStep)->Unit(benchmark::kMillisecond);

// One drag step of the high-pass corner of a Dante output crossover window:
// the move handler with its model write and command, the deferred rebuild
// of the filter and the sum, and the update of the 705 x 315 plot.
void BM_DanteCornerDragStep(benchmark::State& state) {
    TDanteCrossoverWindow* w = fmPeqOutDante[1];
    HeldHandle held(state, w, 27, {8, 100, 10, 250}, 10);
    TBitmap screen{705, 315};
    int k = 0;
    for (auto _ : state) {
        k = (k + 1) % 40;
        held.MoveBy(-20 + k, 0);
        w->tmHpLpCurveTimer(nullptr);
        held.Paint(screen);
    }
}
BENCHMARK(BM_DanteCornerDragStep)->Unit(benchmark::kMillisecond);

// One step of a threshold drag in a shown dynamics window: the slider moves
// by one position, its handler writes the text, redraws the curve, stores
// the record and hands its frame to the link; then the window repaints.
// The slider sweeps its range back and forth.
template <class Window>
void thresholdDragSteps(benchmark::State& state, Window* w, TAdvTrackBar* slider) {
    apptest::LinkRecorder link;
    link.Attach();
    TestDriver::ShowForm(w);
    int step = 1;
    for (auto _ : state) {
        const int p = slider->Position();
        if (p + step > slider->Max() || p + step < slider->Min()) step = -step;
        slider->SetPosition(p + step);
        w->Repaint();
        link.frames.clear();
    }
    w->Hide();
    fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());
}

void BM_GateThresholdDragStep(benchmark::State& state) {
    thresholdDragSteps(state, fmGateIn[0], fmGateIn[0]->isGateThreshold);
}
BENCHMARK(BM_GateThresholdDragStep)->Unit(benchmark::kMicrosecond);

void BM_CompThresholdDragStep(benchmark::State& state) {
    thresholdDragSteps(state, fmCompOut[0], fmCompOut[0]->isCompTHreshold);
}
BENCHMARK(BM_CompThresholdDragStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Never dial the unit's address on a real network.
    if (!benchapp::RunIsolated(kInNamespace, argc, argv)) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    TApplication app;
    app.Initialize(argc, argv);
    app.SetTitle(product::kApplicationTitle);
    DialogSeam::SetHeadless(true);
    CreateAllForms(app);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

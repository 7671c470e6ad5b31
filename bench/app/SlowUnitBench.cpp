// How long an edit takes to reach a unit that answers every request late,
// with the real editor against the simulated unit over TCP: In1's mute is
// clicked right after the read, or after the editor has stood idle a while,
// and the time until the unit receives it is measured. The link's queue is
// sampled while the editor stands idle.
//
// Without arguments the program runs every cell of the table at once, each
// in a process and a network namespace of its own (the editor dials the
// unit's default address), and prints the table:
//
//   slow_unit_bench [--delays 0,150,300,600] [--idle 0,30,120]
//
// One cell, as the program runs it for each (inside a namespace only):
//
//   slow_unit_bench --cell DELAY_MS IDLE_S
//
// Not a ctest test: a cell takes the read and the idle time, and minutes on
// an editor whose queue grows.

#include "app/Globals.h"
#include "bench/app/RunIsolated.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/sim/SimFailures.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kMuteCode = 0x35;
constexpr const char* kInNamespace = "TIRO_SLOW_UNIT_BENCH_ISOLATED";

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::vector<int> numbers(const std::string& list) {
    std::vector<int> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(std::atoi(item.c_str()));
    return out;
}

size_t levelRequestsQueued() {
    if (!fmMain->FNetProc) return 0;
    size_t n = 0;
    for (const auto& f : fmMain->FNetProc->QueuedFrames())
        n += f.size() > 5 && (f[5] == CM_MCS_READ_IN_LEVEL || f[5] == CM_MCS_READ_OUT_LEVEL);
    return n;
}

// One cell: connect to a unit that answers every request `delayMs` late,
// stand idle `idleS` seconds, click In1's mute. Prints one line "ROW ...".
int runCell(int argc, char** argv, int delayMs, int idleS) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication app;
    app.Initialize(argc, argv);
    app.SetTitle(product::kApplicationTitle);
    DialogSeam::SetHeadless(true);
    CreateAllForms(app);

    tiro::sim::SimUnit unit;
    tiro::sim::FailureRule late = tiro::sim::FailureRule::On(tiro::sim::Failure::Delay);
    late.delay = std::chrono::milliseconds(delayMs);
    unit.AddFailure(late);
    tiro::sim::SimTcpServer server(unit);
    std::string error;
    if (!server.Start("192.168.1.101", 9761, &error)) {
        std::printf("ERROR the simulated unit cannot listen: %s\n", error.c_str());
        return 1;
    }
    TestDriver::ShowForm(fmInGain);
    apptest::PressLinkButton();
    const bool read = TestDriver::WaitFor(
        [] { return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible() && fmMain->tmInLevelDet->Enabled(); },
        300000);
    if (!read || !fmMain->FNetProc) {
        std::printf("ERROR the editor did not connect and read the unit\n");
        return 1;
    }

    // Idle: the queue sampled every second.
    const auto idleFrom = Clock::now();
    std::vector<size_t> queued;
    size_t mostQueued = 0;
    while (Clock::now() < idleFrom + std::chrono::seconds(idleS)) {
        const auto next = idleFrom + std::chrono::seconds(queued.size() + 1);
        TestDriver::WaitFor([&] { return Clock::now() >= next; }, 2000);
        queued.push_back(fmMain->FNetProc->QueuedCount());
        mostQueued = std::max(mostQueued, levelRequestsQueued());
    }

    const size_t before = unit.Requests().size();
    const auto clicked = Clock::now();
    TestDriver::Click(fmInGain->Strip(0).mute);
    const size_t queuedAtClick = fmMain->FNetProc->QueuedCount();
    Clock::time_point arrived{};
    const bool reached = TestDriver::WaitFor(
        [&] {
            const auto requests = unit.Requests();
            for (size_t k = before; k < requests.size(); ++k)
                if (requests[k].code == kMuteCode) {
                    arrived = requests[k].at;
                    return true;
                }
            return false;
        },
        30 * 60 * 1000);
    std::printf("ROW delay_ms=%d idle_s=%d mute_ms=%.0f queued_at_click=%zu most_level_queued=%zu queue_each_10s=",
                delayMs, idleS, reached ? msBetween(clicked, arrived) : -1.0, queuedAtClick, mostQueued);
    for (size_t k = 9; k < queued.size(); k += 10) std::printf("%s%zu", k == 9 ? "" : ",", queued[k]);
    std::printf("\n");
    std::fflush(stdout);
    server.Stop();
    // Quitting would wait on the unit; the measurement is taken.
    std::_Exit(0);
}

struct Cell {
    int delayMs;
    int idleS;
    FILE* out = nullptr;
    std::map<std::string, std::string> values;
};

int runTable(const std::string& self, const std::vector<int>& delays, const std::vector<int>& idles) {
    std::vector<Cell> cells;
    for (int d : delays)
        for (int i : idles) cells.push_back({d, i});
    // All at once, each in a namespace of its own: the cells mostly wait.
    for (auto& c : cells) {
        const std::string command = std::string("sh ") + TIRO_ISOLATE_PATH + " env " + kInNamespace + "=1 " + self +
                                    " --cell " + std::to_string(c.delayMs) + " " + std::to_string(c.idleS) +
                                    " 2>/dev/null";
        c.out = popen(command.c_str(), "r");
    }
    for (auto& c : cells) {
        if (!c.out) continue;
        char line[1024];
        while (std::fgets(line, sizeof line, c.out)) {
            if (std::strncmp(line, "ROW ", 4) != 0) continue;
            std::stringstream in(line + 4);
            for (std::string kv; in >> kv;) {
                const auto eq = kv.find('=');
                if (eq != std::string::npos) c.values[kv.substr(0, eq)] = kv.substr(eq + 1);
            }
        }
        pclose(c.out);
    }
    std::printf("| answer delay | mute clicked | mute reached the unit after | frames queued at the click | most level requests queued while idle | queue length every 10 s of idle |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const auto& c : cells) {
        auto v = [&](const char* key) {
            const auto it = c.values.find(key);
            return it == c.values.end() ? std::string("?") : it->second;
        };
        const std::string when = c.idleS == 0 ? "right after the read" : "after " + std::to_string(c.idleS) + " s idle";
        std::printf("| %d ms | %s | %s ms | %s | %s | %s |\n", c.delayMs, when.c_str(), v("mute_ms").c_str(),
                    v("queued_at_click").c_str(), v("most_level_queued").c_str(), v("queue_each_10s").c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--cell") == 0) {
        // Never dial the unit's address on a real network.
        if (!benchapp::RunIsolated(kInNamespace, argc, argv)) return 1;
        return runCell(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]));
    }
    std::vector<int> delays = {0, 150, 300, 600}, idles = {0, 30, 120};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--delays") == 0) delays = numbers(argv[i + 1]);
        else if (std::strcmp(argv[i], "--idle") == 0) idles = numbers(argv[i + 1]);
    }
    return runTable(benchapp::SelfPath(), delays, idles);
}

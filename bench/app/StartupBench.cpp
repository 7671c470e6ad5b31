// Start-up of the real editor, offscreen, in its own network namespace:
// the time from process start to all windows created and to the main window
// shown, read from the editor's automation marks, and the whole run from
// fork to exit (start, show, quit through the quit dialog).

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Resident memory of a process in kB, from its status; 0 when unknown.
long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            long kb = 0;
            fields >> kb;
            return kb;
        }
    return 0;
}

// Starts the editor, which stays 3.5 s on screen with its connect window
// before it is left through "Demo" and quit. The isolate script and the
// shell it starts hand their process over to the editor (exec), so the
// child's process is the editor's. "rss-3s-kb" is its resident memory 3 s
// after it was started.
std::map<std::string, long> runEditorOnce() {
    const std::string script = "/tmp/tiro-startup-bench.txt";
    const std::string report = "/tmp/tiro-startup-bench-report.txt";
    {
        std::ofstream s(script);
        s << "wait-forms 84\nwait-shown fmMain\nmark main-shown\nreport " << report
          << "\nsleep 3500\nwait-modal fmNetwork\nwait-enabled fmNetwork btnExit\nclick fmNetwork btnExit\nclose fmMain\nwait-shown fmExit\nclick fmExit btnOK\n";
    }
    std::remove(report.c_str());
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("TIRO_AUTOMATION", script.c_str(), 1);
        execl("/bin/sh", "sh", TIRO_ISOLATE_PATH, TIRO_EDITOR_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    long rss = 0;
    if (pid > 0) {
        // The report comes once the main window is shown; the script then
        // keeps the editor up for 3.5 s from there.
        while (!std::filesystem::exists(report) && waitpid(pid, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_until(started + std::chrono::seconds(3));
        rss = residentKb(pid);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::map<std::string, long> marks;
    std::ifstream in(report);
    for (std::string name; in >> name;) in >> marks[name];
    if (rss > 0) marks["rss-3s-kb"] = rss;
    return marks;
}

void BM_EditorStartup(benchmark::State& state) {
    double created = 0, shown = 0, rssMb = 0;
    int runs = 0;
    for (auto _ : state) {
        auto marks = runEditorOnce();
        if (!marks.count("main-shown")) {
            state.SkipWithError("the editor did not report (namespaces unavailable?)");
            return;
        }
        created += static_cast<double>(marks["forms-created"]);
        shown += static_cast<double>(marks["main-shown"]);
        rssMb += static_cast<double>(marks["rss-3s-kb"]) / 1024.0;
        ++runs;
    }
    state.counters["forms_created_ms"] = created / runs;
    state.counters["main_shown_ms"] = shown / runs;
    state.counters["resident_3s_mb"] = rssMb / runs;
}
BENCHMARK(BM_EditorStartup)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// Start-up of the real editor, offscreen, in its own network namespace:
// the time from process start to all windows created and to the main window
// shown, read from the editor's automation marks, and the whole run from
// fork to exit (start, show, quit through the quit dialog).

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

std::map<std::string, long> runEditorOnce() {
    const std::string script = "/tmp/tiro-startup-bench.txt";
    const std::string report = "/tmp/tiro-startup-bench-report.txt";
    {
        std::ofstream s(script);
        s << "wait-forms 84\nwait-shown fmMain\nmark main-shown\nreport " << report
          << "\nwait-modal fmNetwork\nwait-enabled fmNetwork btnExit\nclick fmNetwork btnExit\nclose fmMain\nwait-shown fmExit\nclick fmExit btnOK\n";
    }
    std::remove(report.c_str());
    pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("TIRO_AUTOMATION", script.c_str(), 1);
        execl("/bin/sh", "sh", TIRO_ISOLATE_PATH, TIRO_EDITOR_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::map<std::string, long> marks;
    std::ifstream in(report);
    for (std::string name; in >> name;) in >> marks[name];
    return marks;
}

void BM_EditorStartup(benchmark::State& state) {
    double created = 0, shown = 0;
    int runs = 0;
    for (auto _ : state) {
        auto marks = runEditorOnce();
        if (!marks.count("main-shown")) {
            state.SkipWithError("the editor did not report (namespaces unavailable?)");
            return;
        }
        created += static_cast<double>(marks["forms-created"]);
        shown += static_cast<double>(marks["main-shown"]);
        ++runs;
    }
    state.counters["forms_created_ms"] = created / runs;
    state.counters["main_shown_ms"] = shown / runs;
}
BENCHMARK(BM_EditorStartup)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

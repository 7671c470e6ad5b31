/*
 * Plays a script of user-interface steps against the program's forms and records named times.
 * ProgramStarted sets the origin of those times, and Start loads the steps into a Runner, whose
 * timer works through them on Qt's event loop. A wait is polled at each tick instead of blocking,
 * so the forms go on working in between. Marks gather in a shared list until a report step writes
 * them out. A failed step, or a script that cannot be read, ends the process with exit code 3.
 */
#include "platform/ui/Automation.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/FormImpl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <time.h>
#include <unistd.h>
#include <sstream>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point gStart = Clock::now();
std::vector<std::pair<std::string, long>> gMarks;

long gBeforeMainMs = 0;  // from process start to main(): loading the libraries

long sinceStart() {
    return gBeforeMainMs +
           static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gStart).count());
}

// Milliseconds since this process started, from its start time in
// /proc/self/stat (clock ticks since boot) and the boot clock.
long processAgeMs() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses and may itself hold spaces or ')', so the fields
    // are counted from the last ')'.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // The first field after the name is number 3, hence the start value; field 22 is the start
    // time.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            double startS = std::strtod(field.c_str(), nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
            timespec now{};
            clock_gettime(CLOCK_BOOTTIME, &now);
            double age = static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - startS;
            // With 100 ticks a second, a start at tick 12345 is 123.45 s after boot; at 123.70 s
            // the age is 250 ms. An age outside 0 to 60 s is taken as a bad reading and counts as
            // 0.
            return age > 0 && age < 60 ? static_cast<long>(age * 1000) : 0;
        }
    }
    return 0;
}

// Null when there is no application, no such component, or it is not a form. The wait steps take
// that as not yet, while click, close and screenshot fail on it.
TForm* formNamed(const std::string& name) {
    return Application ? dynamic_cast<TForm*>(Application->FindComponent(name)) : nullptr;
}

// Both events are delivered directly, so the handlers have run when this returns. If one opens a
// modal window, that is only after the window has closed.
void realClick(QWidget* w) {
    QPointF p = QRectF(w->rect()).center();
    QPointF g = w->mapToGlobal(p);
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class Runner : public QObject {
public:
    explicit Runner(std::vector<std::string> steps) : FSteps(std::move(steps)) {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FTimer.start();
        FStepStart = Clock::now();
    }

private:
    void Fail(const std::string& why) {
        // The process ends here without running destructors, so control never returns to the step
        // loop. Steps are counted from 1.
        std::fprintf(stderr, "automation: step %zu \"%s\": %s\n", FIndex + 1, FSteps[FIndex].c_str(), why.c_str());
        std::fflush(stderr);
        std::_Exit(3);
    }

    void Tick() {
        // A step that lets the event loop run could bring the next tick in while it is still at
        // work; the flag keeps that tick from running the same step again.
        if (FBusy) return;
        FBusy = true;
        // Finished steps follow each other within one tick. A click or close is only queued by its
        // step, so a mark straight after it is recorded before it takes effect; a wait that is not
        // yet met lets it happen first.
        while (FIndex < FSteps.size()) {
            bool done = false;
            std::string error;
            Run(FSteps[FIndex], done, error);
            if (!error.empty()) Fail(error);
            if (!done) {
                // The limit holds for each step from the end of the one before, and for sleep too:
                // "sleep 25000" fails after 20 s.
                if (Clock::now() - FStepStart > std::chrono::seconds(20)) Fail("timed out");
                break;
            }
            ++FIndex;
            FStepStart = Clock::now();
        }
        if (FIndex >= FSteps.size()) FTimer.stop();
        FBusy = false;
    }

    void Run(const std::string& line, bool& done, std::string& error) {
        std::istringstream in(line);
        std::string op, a, b;
        in >> op >> a;
        // The rest of the line stays whole, so a screenshot path may contain spaces.
        std::getline(in >> std::ws, b);
        if (op == "wait-shown") {
            TForm* f = formNamed(a);
            done = f && f->Visible();
        } else if (op == "wait-modal") {
            TForm* f = formNamed(a);
            done = f && f->Modal() && f->Visible();
        } else if (op == "wait-enabled") {
            TForm* f = formNamed(a);
            auto* c = f ? f->Find<TControl>(b) : nullptr;
            done = c && c->Enabled() && c->Visible();
        } else if (op == "wait-text") {
            // wait-text FORM CONTROL TEXT: until the control shows that text
            TForm* f = formNamed(a);
            // "wait-text Main Label1 Hello world" arrives with b as "Label1 Hello world", which
            // splits into the control Label1 and the text "Hello world".
            std::istringstream rest(b);
            std::string control, text;
            rest >> control;
            std::getline(rest >> std::ws, text);
            auto* c = f ? f->Find<TControl>(control) : nullptr;
            done = c && c->Caption() == text;
        } else if (op == "wait-forms") {
            done = Application && Application->FormsCreated() >= std::atoi(a.c_str());
        } else if (op == "click") {
            TForm* f = formNamed(a);
            auto* c = f ? f->Find<TControl>(b) : nullptr;
            if (!c) return void(error = "no such control");
            done = true;
            // The click may open a modal window; finish this step first.
            QWidget* w = c->impl()->widget;
            // With the widget as context, Qt drops the click if the widget is destroyed before its
            // turn comes.
            QTimer::singleShot(0, w, [w] { realClick(w); });
        } else if (op == "close") {
            TForm* f = formNamed(a);
            if (!f) return void(error = "no such form");
            done = true;
            QWidget* w = f->formImpl()->form;
            QTimer::singleShot(0, w, [w] { w->close(); });
        } else if (op == "screenshot") {
            TForm* f = formNamed(a);
            if (!f) return void(error = "no such form");
            if (!f->formImpl()->form->grab().save(QString::fromStdString(b), "PNG")) error = "cannot write " + b;
            done = true;
        } else if (op == "mark") {
            Automation::Mark(a);
            done = true;
        } else if (op == "report") {
            std::ofstream out(a);
            for (auto& [name, ms] : gMarks) out << name << ' ' << ms << '\n';
            if (!out) error = "cannot write " + a;
            done = true;
        } else if (op == "sleep") {
            done = Clock::now() - FStepStart >= std::chrono::milliseconds(std::atoi(a.c_str()));
        } else {
            // Steps are not checked when the script is loaded, so a misspelt one fails only when
            // its turn comes.
            error = "unknown step";
        }
    }

    std::vector<std::string> FSteps;
    size_t FIndex = 0;
    bool FBusy = false;
    QTimer FTimer;
    Clock::time_point FStepStart;
};

Runner* gRunner = nullptr;
} // namespace

namespace Automation {

void ProgramStarted() {
    gStart = Clock::now();
    // Without a script the age stays 0, and marks count from this call.
    if (std::getenv("TIRO_AUTOMATION")) gBeforeMainMs = processAgeMs();
}

void Mark(const std::string& name) { gMarks.emplace_back(name, sinceStart()); }

void Start() {
    const char* path = std::getenv("TIRO_AUTOMATION");
    // Also does nothing on a second call, as the first runner stays for the life of the process.
    if (!path || !*path || gRunner) return;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "automation: cannot read %s\n", path);
        std::_Exit(3);
    }
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);) {
        size_t first = line.find_first_not_of(" \t");
        // Blank lines and comments are dropped, so the step number in a failure message counts
        // steps, not lines of the script.
        if (first == std::string::npos || line[first] == '#') continue;
        steps.push_back(line.substr(first));
    }
    gRunner = new Runner(std::move(steps));
}

} // namespace Automation

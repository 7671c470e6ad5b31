#include "tests/app/randomuser/WayOut.h"

#include "platform/ui/TestDriver.h"
#include "platform/ui/TestScreen.h"
#include "tests/app/randomuser/Hands.h"
#include "tests/app/randomuser/Screen.h"

#include <algorithm>
#include <map>

namespace randomuser {

namespace {

using TestDriver::Reach;

int rank(const std::string& caption) {
    const auto at = std::find(kAnswerCaptions.begin(), kAnswerCaptions.end(), caption);
    return static_cast<int>(at - kAnswerCaptions.begin());
}

// The answer to give to a question asked `times` times before: the next in
// the order, so that one asked again gets another answer than the last.
// None when no button answers (a window of settings is left by its close
// box).
std::string answerTo(std::vector<std::string> captions, int times) {
    std::erase_if(captions, [](const std::string& c) { return rank(c) == static_cast<int>(kAnswerCaptions.size()); });
    if (captions.empty()) return {};
    std::stable_sort(captions.begin(), captions.end(),
                     [](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    return captions[static_cast<std::size_t>(times) % captions.size()];
}

std::map<std::string, int>& timesAsked() {
    static std::map<std::string, int> asked;
    return asked;
}

long long msSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count();
}

std::chrono::milliseconds ms(std::chrono::nanoseconds real) { return std::chrono::duration_cast<std::chrono::milliseconds>(real); }

// Where the way out clicks the idle main window first: a corner of the top
// bar's picture, where nothing else shows.
constexpr const char* kMainClickControl = "imLeftUp";
constexpr int kMainClickX = 4, kMainClickY = 80;

} // namespace

std::chrono::milliseconds OperationBound(const tiro::link::LinkTiming& t, bool unitStopsAnswering) {
    using namespace std::chrono_literals;
    if (!unitStopsAnswering) return 2 * ms(t.Real(t.quitWaitMs)) + 15s;
    // The link's own report of a missing answer at the longest time-out,
    // then the close that follows it.
    const auto report = tiro::link::MissingAnswerReportMs(tiro::link::LinkKind::Net, t.longTransferTimeoutMs, t.connectedRetries);
    return ms(t.Real(static_cast<int>(report))) + ms(t.Real(t.linkBrokenMs)) + 15s;
}

WayOut::Bounds WayOutBounds(const tiro::link::LinkTiming& t, bool unitStopsAnswering) {
    using namespace std::chrono_literals;
    const auto quitWait = ms(t.Real(t.quitWaitMs));
    const auto operation = OperationBound(t, unitStopsAnswering);
    const auto quit = 2 * quitWait + 15s;
    // Waiting out one operation that stands still, then quitting: a way
    // out whose screen keeps changing is called within that too.
    return {operation + 5s, quit, operation + quit + 30s, quitWait + 3s};
}

WayOut::WayOut(Bounds bounds, std::function<std::size_t()> progress)
    : FBounds(bounds), FProgress(std::move(progress)), FStart(Clock::now()), FMoved(FStart) {}

std::size_t WayOut::Act(const std::string& what) {
    if (OnAct) OnAct(what);
    // The same action tried again and again is noted once, with a count.
    if (what == FLastAct && !FDone.empty()) {
        ++FLines.back().times;
        return FDone.size() - 1;
    }
    FLastAct = what;
    FLines.push_back({"+" + std::to_string(msSince(FStart)) + " ms: " + what, 1});
    FDone.push_back(FLines.back().text);
    return FDone.size() - 1;
}

void WayOut::Landed(std::size_t line, const std::string& where) {
    // An action may open a window whose answer is noted first: each line
    // gets its own landing.
    const Line& l = FLines[line];
    FDone[line] = l.text + ": " + where + (l.times > 1 ? " (" + std::to_string(l.times) + " times)" : "");
}

WayOut::State WayOut::LockedOut(const std::string& why) {
    FWhy = why + "; on screen: " + TestDriver::WindowsOnScreen();
    return State::LockedOut;
}

bool WayOut::AnswerBox() {
    const std::vector<std::string> buttons = TestScreen::MessageBoxButtons();
    if (buttons.empty()) return false;
    const std::string text = TestDriver::MessageBoxText();
    std::string answer = answerTo(buttons, timesAsked()[text]++);
    if (answer.empty()) answer = buttons.front();
    const std::size_t line = Act("\"" + answer + "\" to \"" + text + "\"");
    Landed(line, ReachText(TestDriver::ClickMessageBoxButton(answer)));
    return true;
}

bool WayOut::AnswerQuestion() {
    std::vector<TForm*> asking;
    for (TForm* f : FormsOnScreen())
        if (Asks(f) && !ShowsBusy(f)) asking.push_back(f);
    // The active window first, then the newest: the one a user sees on top.
    std::reverse(asking.begin(), asking.end());
    TForm* active = TestScreen::ActiveForm();
    std::stable_partition(asking.begin(), asking.end(), [active](TForm* f) { return f == active; });
    for (TForm* f : asking) {
        // A question a modal window blocks waits for that window to go:
        // the user answers what is on top first.
        if (TestDriver::WindowBlocked(f)) continue;
        std::vector<std::string> captions;
        std::map<std::string, TControl*> byCaption;
        for (TControl* c : AnswerButtons(f)) {
            captions.push_back(c->Caption());
            byCaption.emplace(c->Caption(), c);
        }
        // The quit dialog that File > Exit brought: its OK.
        const bool quitDialog = FQuitting && byCaption.contains("OK") &&
                                std::find(FBeforeExit.begin(), FBeforeExit.end(), f) == FBeforeExit.end();
        std::string answer;
        if (quitDialog) answer = "OK";
        else if (!captions.empty()) answer = answerTo(captions, 0);
        if (answer.empty()) {
            const std::size_t line = Act("the close box of " + f->Name());
            const Reach reach = TestDriver::CloseBox(f);
            Landed(line, ReachText(reach));
            if (reach == Reach::Target) return true;
            continue;
        }
        if (Uncover(byCaption[answer])) Act("the window over " + f->Name() + " dragged aside");
        const std::size_t line = Act("\"" + answer + "\" in " + f->Name());
        const Reach reach = TestDriver::Click(byCaption[answer]);
        Landed(line, ReachText(reach));
        if (reach != Reach::Target) continue;
        if (quitDialog && FOkAt == Clock::time_point{}) FOkAt = Clock::now();
        return true;
    }
    return false;
}

WayOut::State WayOut::Tick() {
    if (Application->Terminated()) return State::Out;
    const auto now = Clock::now();
    const std::vector<std::string> seen = Signature();
    const std::size_t frames = FProgress();
    if (seen != FSeen || frames != FFrames) {
        FSeen = seen;
        FFrames = frames;
        FMoved = now;
    }
    if (FOkAt != Clock::time_point{} && now - FOkAt > FBounds.quit)
        return LockedOut("the program had not ended " + std::to_string(FBounds.quit.count()) + " ms after the quit dialog's OK");
    if (now - FMoved > FBounds.stall)
        return LockedOut("nothing came or went on screen and the unit received nothing but polls for " +
                         std::to_string(FBounds.stall.count()) + " ms, while the way out answered what was up");
    if (now - FStart > FBounds.whole)
        return LockedOut("the way out had not ended the program after " + std::to_string(FBounds.whole.count()) + " ms");
    const auto forms = FormsOnScreen();
    // A busy window up with nothing asked meanwhile, longer than the quit's
    // own wait lasts before it asks: an operation's.
    const bool busy = std::any_of(forms.begin(), forms.end(), ShowsBusy) && TestScreen::MessageBoxButtons().empty();
    if (!busy) FBusySince = {};
    else if (FBusySince == Clock::time_point{}) FBusySince = now;
    if (TestDriver::MenuOpen()) {
        const std::size_t line = Act("Escape: the menu closes");
        TestDriver::CloseMenus();
        Landed(line, TestDriver::MenuOpen() ? "still open" : "closed");
        return State::Going;
    }
    if (AnswerBox() || AnswerQuestion()) return State::Going;
    TForm* main = LiveForms().front();
    if (busy) {
        if (now - FBusySince > FBounds.busyLong && OnWaitForBusy) OnWaitForBusy();
        return State::Going;
    }
    if (main->Visible() && main->Enabled() && !TestDriver::WindowBlocked(main)) {
        // A user's first move is a click on the window before them: one
        // that brings an operation's busy window waits for it below.
        if (!FClickedMain) {
            FClickedMain = true;
            if (TControl* c = ControlNamed(main, kMainClickControl)) {
                const std::size_t line = Act("a click on the main window");
                Landed(line, ReachText(TestDriver::ClickAt(c, kMainClickX, kMainClickY)));
                return State::Going;
            }
        }
        FQuitting = true;
        FBeforeExit = forms;
        const std::size_t line = Act("File > Exit");
        Landed(line, TestDriver::ChooseMenu(main, {"File", "Exit"}) ? "chosen" : "not reached");
    }
    return State::Going;
}

} // namespace randomuser

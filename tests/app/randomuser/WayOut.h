#pragma once
// The way out after every sequence: what a user does to leave the program,
// whatever the sequence left on screen. Each question up is answered with
// its own buttons, Cancel or No first (the quit's "Quit anyway?" No once,
// then Yes); one that a modal window blocks is left for that window to go
// first; a busy window is waited for; once the main window is idle, a
// click on it, as a user's first move is, and then File > Exit and OK. A
// state from which this does not end the program is a lock-out: nothing
// moved (no window came or went, the unit received nothing but polls) for
// longer than any operation waits for an answer, or the program did not
// end within the quit's bound after OK, or the whole way out took longer
// than an operation's bound and the quit's together.

#include "link/LinkTiming.h"
#include "platform/ui/Forms.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace randomuser {

class WayOut {
public:
    struct Bounds {
        std::chrono::milliseconds stall;  // the longest an operation waits for the unit, and a margin
        std::chrono::milliseconds quit;   // from OK to the program's end
        std::chrono::milliseconds whole;  // the whole way out
        // A busy window up longer than this shows an operation (the quit's
        // own wait asks before it), which OnWaitForBusy is told of.
        std::chrono::milliseconds busyLong;
    };
    // `progress` counts what the unit has received beside the polls.
    WayOut(Bounds bounds, std::function<std::size_t()> progress);

    enum class State { Going, Out, LockedOut };
    // One look at the screen and at most one action; called every tick,
    // from whatever loop runs. An action may not return before a window it
    // opened closes: the next tick comes from inside it.
    State Tick();
    // Why the user is locked out: what was on screen, what was tried.
    const std::string& Why() const { return FWhy; }
    // What the way out did, one line each, with where it landed.
    const std::vector<std::string>& Done() const { return FDone; }
    // Told of each action right before it is taken.
    std::function<void(const std::string& what)> OnAct;
    // Told while it waits for a busy window that has been up long.
    std::function<void()> OnWaitForBusy;

private:
    using Clock = std::chrono::steady_clock;
    // Notes the action; the line it is noted on.
    std::size_t Act(const std::string& what);
    // Notes where the action of that line landed.
    void Landed(std::size_t line, const std::string& where);
    bool AnswerBox();
    bool AnswerQuestion();
    State LockedOut(const std::string& why);

    Bounds FBounds;
    std::function<std::size_t()> FProgress;
    Clock::time_point FStart, FMoved, FOkAt{}, FBusySince{};
    std::vector<std::string> FSeen;
    std::size_t FFrames = 0;
    bool FClickedMain = false;  // the first click on the idle main window
    bool FQuitting = false;     // File > Exit chosen: the question that comes is the quit's
    std::vector<TForm*> FBeforeExit;  // on screen as it was chosen
    std::string FWhy;
    std::vector<std::string> FDone;
    struct Line {
        std::string text;
        int times;
    };
    std::vector<Line> FLines;  // FDone's lines before their landing
    std::string FLastAct;
};

// The longest an operation may go without a frame of its own handed over
// or answered. With a unit that stops answering at some point: its longest
// answer time-out, sent again as often as the link retries and, on a
// network link, four times more, before the link fails; and a margin. A
// unit that answers everything keeps nothing waiting longer than the
// quit's wait, asked twice, and a margin.
std::chrono::milliseconds OperationBound(const tiro::link::LinkTiming& timing, bool unitStopsAnswering);
// The way out's bounds: it waits out an operation's bound, and a little
// more, before it calls a lock-out.
WayOut::Bounds WayOutBounds(const tiro::link::LinkTiming& timing, bool unitStopsAnswering);

} // namespace randomuser

#pragma once
// The random user's steps as text: one line per step, readable and
// replayable. A line reads
//
//   after 120 | on fmMain fmExit | menu File > Download | file good.unt
//   after 40 | on fmMain | click fmMain.bStore at 60,15 held
//
// the pause before the step (and the moment it then waited for, if any:
// "after 40 end"), the windows on screen when it was taken (a message box
// as "box"), what the user did ("held": a click or drag with the button
// held as a hand holds it, "held 30" that many ms after the press and after
// each move; without, at once), and the answer given to the next file
// dialog from then on (when the step drew one). A step list starts with the
// unit it ran against:
//
//   unit late=600 from=0 for=30 flags-lost=2 stored=1
//   unit other-answer=0x27@80
//   unit usb stored=2 lost-at=download:12 silent-at=recall:3
//
// A kept list also states the situations it was kept for, which its replay
// must reach (Situation.h):
//
//   situation: step 2 during upload
//
// Lines starting with "#" are comments.

#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Situation.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace randomuser {

// One request the unit answers otherwise than it should: the first request
// of `code` it receives from its `from`-th request on (counted from 0).
struct Misanswer {
    std::uint8_t code = 0;
    int from = 0;

    bool operator==(const Misanswer&) const = default;
};

// A unit that fails inside an operation, at the `at`-th frame of the
// operation's own kind (counted from 1; CutCounting in Cuts.h says which
// frames count): the connection dropped there, no answer from there on, or
// that request answered with a frame of another code (as otherAnswer).
// A unit may fail so in several operations, each counted on its own.
struct Cut {
    enum class How { Lost, Silent, OtherAnswer };
    How how = How::Lost;
    OpKind op = OpKind::Download;
    int at = 1;

    bool operator==(const Cut&) const = default;
};

// What the simulated unit is like for one sequence.
struct UnitVariant {
    bool present = true;   // false: nothing answers at the unit's address
    bool usb = false;      // plugged in by USB (the editor's scan prefers it), not on the network
    int lateMs = 0;        // every answer this late ...
    int lateFrom = 0;      // ... from this request on (counted from 0)
    int lateFor = -1;      // ... for this many requests; -1: to the end
    bool locked = false;   // its panel locked behind "0958"
    bool refusesCodes = false;  // every unlock code refused
    int flagsLost = 0;     // the first flags requests go unanswered
    int silentAfter = -1;  // no answer to any request from this one on
    int lostAt = -1;       // the connection dropped at this request, once
    int stored = 0;        // user presets in use from the start (StoredPresets)
    // Inputs 1-2 and 3-4 and outputs 1-2 linked from the start,
    // so that edits reach link groups without the user setting them first.
    bool linked = false;
    // Answered with a frame of another code, which the editor's link takes
    // for the answer and the editor acts on as no answer to it: the
    // operation that asked stands still until its watch cuts it.
    std::optional<Misanswer> otherAnswer;
    // Answered, and every copy the link sends again, after the operation
    // watch's bound: the link reports the answer missing first. The unit
    // answers nothing else meanwhile.
    std::optional<Misanswer> lateAnswer;
    std::vector<Cut> cuts;

    bool operator==(const UnitVariant&) const = default;
};

// The user presets (1..12) a unit with `stored` presets in use holds.
std::vector<int> StoredPresets(int stored);

std::string FormatUnit(const UnitVariant& unit);
std::optional<UnitVariant> ParseUnit(const std::string& line);

struct Step {
    // What the step waits for after its pause, as the user watches for it.
    enum class Moment {
        Now,      // nothing: it is taken once the pause is over
        End,      // the operation running has ended: its busy window gone, the program says none runs
        Closing,  // the operation running awaits only the answer that ends it
        Level,    // a level request has just gone out
    };
    enum class Kind {
        Menu,      // menu: the bar's entry, then the row of the menu it opened
        Click,     // click: a control at a point, at once or held
        Type,      // type: a field clicked into, emptied, a number typed, then a key
        Drag,      // drag: pressed at one point, moved, released at another, at once or held
        Wheel,     // wheel: turned over a control
        Choose,    // choose: item of a drop-down list
        UpDown,    // updown: the upper or lower half of an up-down
        CloseBox,  // closebox: a window's close box
        Key,       // key: Return, Escape or Tab to the active window
        Answer,    // answer: a button of the message box up
        MoveWindow,  // move: a window dragged aside by its title bar
        Wait,      // wait: nothing but the pause
    };
    int afterMs = 0;
    Moment moment = Moment::Now;
    std::vector<std::string> onScreen;
    Kind kind = Kind::Wait;
    std::vector<std::string> menu;  // Menu
    std::string form;               // the window acted on
    std::string control;            // the control acted on
    int x = 0, y = 0, x2 = 0, y2 = 0;  // points in the control; Wheel: x, y and x2 the turn; MoveWindow: x, y
    std::string text;               // Type: the text and then "Return"/"Tab"; Key, Answer: the key or caption
    int item = 0;                   // Choose: the item; UpDown: +1 or -1
    bool held = false;              // Click, Drag: as a hand does, the button held a while (else at once)
    int holdMs = 0;                 // ... that long after the press and after each move; 0: the hand's usual
    std::string file;               // the next file dialog's answer from this step on, if drawn

    bool operator==(const Step&) const = default;
};

std::string FormatStep(const Step& step);
std::optional<Step> ParseStep(const std::string& line);

struct StepList {
    UnitVariant unit;
    std::vector<Step> steps;
    // What a kept list was kept for: its replay fails when one does not come.
    std::vector<Situation> situations;
};

std::string FormatSteps(const StepList& list);
// Nothing when a line is neither a comment, the unit, a situation nor a step.
std::optional<StepList> ParseSteps(const std::string& text);

// A step list read from a file to be replayed, or why it cannot be: the
// file cannot be read (a relative path is taken from the working folder
// and named resolved), it is no step list (the first line that is not),
// or it has no step. A replay of nothing must never pass.
struct LoadedSteps {
    std::optional<StepList> list;
    std::string error;
};
LoadedSteps LoadSteps(const std::filesystem::path& path);

} // namespace randomuser

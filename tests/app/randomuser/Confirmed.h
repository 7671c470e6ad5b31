#pragma once
// The rule that what the user confirmed reaches the unit (not-reached):
// each edit, store, recall, factory default, lock code, link selection,
// ID or address, copy, preset file, download and disconnect the user
// confirmed on-line is received by the unit with its content, or the user
// is shown the program's own message that it did not reach it. What the
// user meant is taken from the steps (the row clicked, the name typed, the
// file chosen), never from what the program handed over; edits, which say
// nothing of their value at the step, are what each step handed over, the
// last value for each thing it set. Pure: no windows, no unit.

#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Rules.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace randomuser {

struct Intent {
    enum class Kind { Edit, Store, Recall, FactoryDefault, Lock, LinkSelection, IdIp, Copy, PresetFile, Download, Disconnect };
    Kind kind = Kind::Edit;
    int step = -1;            // the step that confirmed it (Evidence::steps)
    Clock::time_point at{};   // when
    std::string what;         // in a few words: "the store to U05 named \"12\""
    int preset = -1;          // a store's or a recall's preset: 0 F00, 1..12 U01..U12
    // What the unit must receive for it, from `at` on, each at least once;
    // an edit's each from when it was handed over (`from`, by place).
    std::vector<Request> needs;
    std::vector<Clock::time_point> from;
    // An edit made while the link closed or was lost: kept in the model,
    // it cannot reach the unit, and the user must be told.
    bool keptInTheModel = false;
};
const char* IntentWord(Intent::Kind kind);  // "store", "lock code", ...

// The edits of the steps: for each step that handed over setters (the
// commands that change a parameter of the image), the last frame it handed
// over for each thing it set. Frames a later frame of the same target
// replaced count as reached when that one was.
std::vector<Intent> EditsOfSteps(const Evidence& run);

// Whether the unit received it: every frame it needs, from its time on. An
// edit's frame that a later one of the same target took the place of (the
// same parameter of the same channel) counts as received when that later
// one was received.
bool Reached(const Intent& intent, const Evidence& run);

// The program's own words for a command that did not reach the unit: each
// a text of the text table (its "{}" places match anything).
struct Tellings {
    std::vector<std::string> any;  // refusals and losses that may follow any command
    std::map<Intent::Kind, std::vector<std::string>> of;  // the kind's own (a cut store's, ...)
};
// Whether a message holding one of the intent's tellings was shown once it
// was confirmed; an edit kept in the editor is told by the refusals and
// losses only, never by its kind's own word (the connect window).
bool Told(const Intent& intent, const Evidence& run, const Tellings& tellings);

// The intents neither reached nor told: one violation each.
std::vector<Violation> NotReached(const std::vector<Intent>& intents, const Evidence& run, const Tellings& tellings);

// For the closing line: how many edits and commands the user confirmed,
// how many reached the unit, how many the user was told were lost.
struct Tally {
    int edits = 0, editsReached = 0, editsTold = 0;
    int commands = 0, commandsReached = 0, commandsTold = 0;
    // The files the program wrote, and of them those that held what they
    // were written from (Truth.h).
    int files = 0, filesHeld = 0;
};
Tally Count(const std::vector<Intent>& intents, const Evidence& run, const Tellings& tellings);
// "edits=N edits-reached=N edits-told-lost=N commands=N ...", and back.
std::string TallyText(const Tally& tally);
Tally TallyOfText(const std::string& text);
Tally& operator+=(Tally& sum, const Tally& more);

// A number the user typed into a processing window's field and left with
// Return or Tab: once the field shows it as typed, the value was taken,
// and the step must have handed something over (on-line, nothing running).
struct TypedEntry {
    int step = -1;
    std::string field;   // "fmGainIn.edGainA"
    std::string typed;   // the number typed
    std::string before;  // the field's text before the step
    std::string after;   // and after
    std::size_t handed = 0;  // frames beside the background the step handed over
};
std::optional<Violation> ShownNotSent(const TypedEntry& entry, const Evidence& run);

// A text of the table with "{}" places, found in `text`: the places' values.
std::optional<std::vector<std::string>> FindTelling(const std::string& pattern, const std::string& text);

} // namespace randomuser

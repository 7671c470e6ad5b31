#pragma once
// What a kept step list was kept for, in a line a replay can check:
//
//   situation: download cut by a disconnect   an operation of that kind ended so
//                                             (done, cut, cut by a disconnect,
//                                             cut by a lost link)
//   situation: step 2 during upload           the list's second step was taken
//                                             while an upload held, at the unit
//                                             or as the program said
//   situation: step 2 with fmExit             ... while fmExit was on screen
//   situation: 0x04 during download           the unit received a frame of
//                                             that code while a download held
//   situation: message SID_INFO_CON_FIRST     the user was shown the program's
//                                             text of that key
//   situation: fmExit with fmLockPassWord     those windows were up together
//   situation: 0x11 out with fmExit           a frame of that code was handed
//                                             to the link while fmExit was up
//                                             ("box": a message box)
//   situation: 0x25 after message SID_CUT_DOWNLOAD
//                                             the unit received a frame of
//                                             that code after the user was
//                                             shown the program's text of
//                                             that key
//
// A replay that broke no rule but did not come to its situation has drifted
// (in timing, or the program moved on) and no longer tests what it was kept
// for: it fails. At the unit, an operation holds from the first of its
// frames it received until its end (Rules.h, Until); the program says it
// runs from the user's confirming step on (CurrentOperation). Pure: no
// windows, no unit.

#include "tests/app/randomuser/Operations.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace randomuser {

struct Evidence;
struct Step;

// What a replay that did not come to its situation breaks.
inline constexpr const char* kNotReached = "not-reached";

struct Situation {
    enum class Kind { Ended, StepDuring, StepWith, ReceivedDuring, Message, Together, HandedWith, ReceivedAfterMessage };
    enum class End { Done, Cut, CutByDisconnect, CutByLostLink };
    Kind kind = Kind::Ended;
    OpKind op = OpKind::Read;         // Ended, StepDuring, ReceivedDuring
    End end = End::Done;              // Ended
    int step = 0;                     // StepDuring, StepWith: the list's step, from 1
    std::uint8_t code = 0;            // ReceivedDuring, HandedWith, ReceivedAfterMessage
    std::string key;                  // Message, ReceivedAfterMessage: the key of the program's text
    std::vector<std::string> forms;   // Together: two or more; StepWith, HandedWith: one

    bool operator==(const Situation&) const = default;
};

// "situation: ..." as above; nothing when the line is not one.
std::optional<Situation> ParseSituation(const std::string& line);
std::string FormatSituation(const Situation& situation);

// The windows on screen from `at` on, by name, "box" for a message box
// (Signature, Screen.h), and the operation the program said ran.
struct ScreenSeen {
    Clock::time_point at;
    std::vector<std::string> names;
    std::optional<OpKind> running{};
};

// What a run shows besides its evidence: the screen and the program's word
// as they changed, the steps as taken (each with the windows it was taken
// among), and the program's text of a key.
struct Witness {
    const Evidence& run;
    const std::vector<ScreenSeen>& screens;
    const std::vector<Step>& taken;
    std::function<std::string(const std::string& key)> textOf;
};

bool Came(const Situation& situation, const Witness& witness);

} // namespace randomuser

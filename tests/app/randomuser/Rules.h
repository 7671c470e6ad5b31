#pragma once
// The rules the random user holds every run to, over the operations the
// frames show (Operations.h):
//   - foreign-frame: no frame of one operation, and no edit, between the
//     frames of another;
//   - cut-by-disconnect: a disconnect cuts no operation but a read of the
//     unit (the read, a factory default's, a read-back's);
//   - before-the-answer: an operation holds until the unit has answered the
//     poll it closes with once its last request was answered (a download
//     until its link has closed after the restart): nothing but the
//     background is handed over before then;
//   - ahead-of-the-answer: each request of an operation is handed over
//     after the unit answered the request of it before (an acknowledge of
//     another request does not end a step);
//   - started-during: no operation is started by a user's action taken
//     while another ran;
//   - download-untold: a download that reset the unit reaches its restart,
//     or the user was shown the program's own message for a cut download;
//   - after-disconnect: nothing reaches the unit after a disconnect but a
//     new connect;
//   - stands-still: an operation that runs, as the program says, makes
//     progress (a frame of its own handed over or answered) within its
//     bound, or waits on a question on screen;
//   - unit-differs: once the editor is settled, the unit holds what the
//     editor holds and shows (Holdings.h);
//   - not-reached: what the user confirmed reaches the unit, or the user
//     is told it did not (Confirmed.h);
//   - untrue-message: a message about what a cut left, or what did not
//     reach the unit, says what the unit received and answered (Untrue.h);
//   - file-differs: a file the program wrote holds what it was written
//     from: an upload's unit file the unit's presets, a saved preset file
//     the editor's model (FileLayout.h);
//   - lock-out: the way out ends the program (WayOut.h);
//   - crash: the process ends by itself, cleanly, with no sanitizer report.
// Pure: no windows, no unit.

#include "tests/app/randomuser/Operations.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace randomuser {

namespace rule {
inline constexpr const char* kForeignFrame = "foreign-frame";
inline constexpr const char* kCutByDisconnect = "cut-by-disconnect";
inline constexpr const char* kBeforeTheAnswer = "before-the-answer";
inline constexpr const char* kAheadOfTheAnswer = "ahead-of-the-answer";
inline constexpr const char* kStartedDuring = "started-during";
inline constexpr const char* kDownloadUntold = "download-untold";
inline constexpr const char* kAfterDisconnect = "after-disconnect";
inline constexpr const char* kStandsStill = "stands-still";
inline constexpr const char* kUnitDiffers = "unit-differs";
inline constexpr const char* kNotReached = "not-reached";
inline constexpr const char* kUntrueMessage = "untrue-message";
inline constexpr const char* kFileDiffers = "file-differs";
inline constexpr const char* kLockOut = "lock-out";
inline constexpr const char* kCrash = "crash";
} // namespace rule

struct Violation {
    std::string rule;
    std::string text;
    // What the rule was broken by, in a few words ("0x6A in the read"): a
    // shrunk step list must still break the rule by the same.
    std::string detail;
};

// A user's step: when it was taken and what it was.
struct StepMark {
    Clock::time_point at;
    std::string text;
};

// A message the user saw, and when.
struct Message {
    Clock::time_point at;
    std::string text;
};

// What one run left for the rules to read.
struct Evidence {
    std::vector<Frame> received;  // as the unit received them, with when it answered
    std::vector<Frame> handed;    // as the editor handed them to its link
    std::vector<Clock::time_point> closures;  // when a connection to the unit closed
    std::vector<Clock::time_point> drops;     // when the unit itself dropped one
    std::vector<Clock::time_point> hangUps;   // when the editor hung up on a unit still waiting to answer
    std::vector<Request> presetFile;          // Reading::presetFile
    std::vector<StepMark> steps;
    std::vector<Message> messages;

    Reading AsRead() const { return {presetFile, &handed}; }
};

// Frames inside an operation that are not its own, and the disconnects
// that cut one.
std::vector<Violation> Intrusions(const Evidence& run);

// Until when an operation of the received frames held: its closing poll's
// answer (a download: the close of its link after the restart), the last
// frame that reached the unit when it was cut, or for good while it runs.
Clock::time_point Until(const Operation& op, const Evidence& run);

// Frames handed over after an operation's last request and before its
// closing poll's answer (or, for a download, the close of its link).
std::vector<Violation> HandedBeforeTheAnswer(const Evidence& run);

// Requests of an operation that the editor handed over (a preset file's:
// that reached the unit) before the unit had answered the operation's
// request before them (a copy the link resent counts as that request; an
// answer of another code counts, as the link takes it).
// Judged at the end of a
// run, once every answer the unit sent is noted.
std::vector<Violation> AheadOfTheAnswer(const Evidence& run);

// Operations the user started, by a step taken while another operation
// held (from its first frame the unit received to Until).
std::vector<Violation> StartedDuringAnother(const Evidence& run);

// At the end of a run: every download that factory-reset the unit and did
// not reach its restart (0x04) was followed by a message holding one of
// `tellings`, the program's own texts for a cut download, shown once the
// editor had handed the last of the download's frames over.
std::vector<Violation> DownloadsLeftUntold(const Evidence& run, const std::vector<std::string>& tellings);

// After a disconnect (0x11) the unit receives nothing but a new connect or
// the disconnect again.
std::vector<Violation> AfterDisconnect(const std::vector<Frame>& received);

// Watches the operation the program says runs: one that makes no progress
// for longer than `bound` while no question is on screen stands still.
class StillWatch {
public:
    // `bound` while a link is open; `unlinkedBound` while none is, where
    // nothing can ever answer the operation: the program ends each one as
    // its link closes, so only an operation started on no link stands so.
    explicit StillWatch(std::chrono::milliseconds bound, std::chrono::milliseconds unlinkedBound = std::chrono::seconds(5))
        : FBound(bound), FUnlinkedBound(std::min(bound, unlinkedBound)) {}
    // One look: what runs now (nothing: none), a count that grows with
    // each frame of its own handed over or answered, whether a question is
    // on screen, and whether a link to the unit is open. The violation
    // once, when the bound has passed.
    std::optional<Violation> Look(Clock::time_point now, std::optional<OpKind> running, std::size_t progress, bool asking,
                                  bool linked = true);

private:
    std::chrono::milliseconds FBound, FUnlinkedBound;
    std::optional<OpKind> FRunning;
    std::size_t FProgress = 0;
    bool FLinked = true;
    Clock::time_point FSince{};
    bool FCalled = false;
};

// The count StillWatch takes: frames beside the background that the
// editor handed over, and those the unit answered.
std::size_t Progress(const Evidence& run);

} // namespace randomuser

#pragma once
// What the frames say about the operations the editor ran: a stream of
// requests (as the unit received them, or as the editor handed them to its
// link) cut into operations by their command codes, and the rules the
// random user holds every run to:
//   - no frame of one operation, and no edit, between the frames of
//     another; a disconnect cuts no operation but the read (a factory
//     default's too);
//   - no operation is started by a user's action made while another ran;
//   - a download that reset the unit reaches its restart, or the user was
//     told what it left;
//   - nothing reaches the unit after a disconnect but a new connect.
// Pure: no windows, no unit.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace randomuser {

using Clock = std::chrono::steady_clock;

struct Frame {
    Clock::time_point at;
    std::uint8_t code = 0;
    std::vector<std::uint8_t> payload;
    // Frames handed to the link: the user's step whose own handling handed
    // it over, or -1 (an answer's, a timer's).
    int step = -1;
};

enum class OpKind { Read, FactoryReset, Recall, Store, PresetFile, Upload, Download };
const char* OpName(OpKind kind);

struct Operation {
    OpKind kind = OpKind::Read;
    std::size_t first = 0;  // its first frame
    std::size_t last = 0;   // its last frame so far
    enum class End { Running, Done, Cut } end = End::Running;
    std::size_t frames = 0;  // how many of the stream's frames are its own
};

struct Violation {
    std::string rule;
    std::string text;
    // What the rule was broken by, in a few words ("0x6A in the read"): a
    // shrunk step list must still break the rule by the same.
    std::string detail;
};

namespace rule {
inline constexpr const char* kForeignFrame = "foreign-frame";
inline constexpr const char* kCutByDisconnect = "cut-by-disconnect";
inline constexpr const char* kStartedDuring = "started-during";
inline constexpr const char* kDownloadUntold = "download-untold";
inline constexpr const char* kAfterDisconnect = "after-disconnect";
inline constexpr const char* kLockOut = "lock-out";
inline constexpr const char* kCrash = "crash";
} // namespace rule

struct Parse {
    std::vector<Operation> ops;
    // Frames inside an operation that are not its own.
    std::vector<Violation> broken;
};

// What the frames are read against.
struct Reading {
    // The command codes a preset file sends, in order, starting with the
    // preset load (0x68): its frames are told from edits by their place in
    // that order.
    std::vector<std::uint8_t> presetFileCodes;
    // What each factory reset (0x23) the editor handed over was for, in
    // order: a download or a read, as the frame it handed over next says
    // (it hands that over even when the link takes nothing more); a reset
    // with none after it stays a factory reset. A download cut right after
    // its reset is still a download.
    std::vector<OpKind> resets;
};
std::vector<OpKind> ResetsAsHanded(const std::vector<Frame>& handed);

Parse ParseOperations(const std::vector<Frame>& frames, const Reading& reading);

// A user's step: when it was taken and what it was.
struct StepMark {
    Clock::time_point at;
    std::string text;
};

// Operations the user started, by a step taken while another operation
// ran: from its first frame the unit received to its last (its end, or the
// last before the link went).
std::vector<Violation> StartedDuringAnother(const std::vector<Frame>& handed, const std::vector<Frame>& received,
                                            const Reading& reading, const std::vector<StepMark>& steps);

// A message the user saw, and when.
struct Message {
    Clock::time_point at;
    std::string text;
};
// At the end of a run: every download that factory-reset the unit and did
// not reach its restart (0x04) was followed by a message that tells of the
// download, the reset or the restart.
std::vector<Violation> DownloadsLeftUntold(const std::vector<Frame>& received, const Reading& reading,
                                           const std::vector<Message>& messages);

// After a disconnect (0x11) the unit receives nothing but a new connect or
// the disconnect again.
std::vector<Violation> AfterDisconnect(const std::vector<Frame>& received);

// "0x27 [2C]": a frame's code and its payload's first bytes.
std::string FrameText(const Frame& frame);

} // namespace randomuser

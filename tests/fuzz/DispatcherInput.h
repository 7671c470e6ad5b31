#pragma once
// The input of the `dispatcher` fuzz target, shared by the target, which
// reads it, and tiro-fuzz-seeds, which writes seeds from the simulated
// unit's answers.
//
// A header of kHeaderSize bytes sets the scene; records follow, each a kind
// byte and its fields. A field missing at the end of the input reads as 0.
//
//   header   link kind, phase, the operation started once on-line, how
//            many requests the simulated unit then answers, (a spare bit
//            and) the unit's current preset, the unit's presets in use (two
//            bytes), a spare byte, unit ID, seed of the units' images
//   answer   kind, how (request named, unit ID, damage), [request code],
//            [unit ID], code, payload length, payload
//   timer    kind, which main-window timer runs out (if it runs)
//   start    kind, which operation the menus start, its arguments
//   link     kind, what the link does (lost, opened again, the modal
//            window on top closed as its close box does)
//   started  kind, which operation the menus start (its arguments drawn
//            from the record), how many requests the simulated unit answers

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz::dispatcher {

using Bytes = std::vector<std::uint8_t>;

// The link a run plays; the main window filters answers by it.
enum class Link : std::uint8_t { Usb = 0, Net = 1, Comm = 2 };
inline constexpr int kLinkKinds = 3;

// Where a run starts.
enum class Phase : std::uint8_t {
    Opened = 0,    // the identify request is on the wire
    Identify = 1,  // identified; the type request is on the wire
    Online = 2,    // read done, level polling
};
inline constexpr int kPhases = 3;

// The steps of an operation the main window defines.
inline constexpr int kOperationStates[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

inline constexpr std::size_t kHeaderSize = 10;

struct Header {
    Link link = Link::Usb;
    Phase phase = Phase::Opened;
    std::uint8_t state = 0;      // on-line: 0 none, else 1 + the Start that the menus begin
    std::uint8_t transfer = 0;   // requests the simulated unit answers by itself
    bool followUp = false;       // spare
    std::uint8_t currentPreset = 0;  // 0..12, the unit's
    std::uint16_t presetFlags = 0;   // bit k: user preset k + 1 in use on the unit
    std::uint8_t downloadSlot = 0;   // spare
    std::uint8_t unitId = 1;         // 1..250
    std::uint8_t seed = 0;

    Bytes Encode() const
    {
        return {std::uint8_t(link), std::uint8_t(phase), state, transfer,
                std::uint8_t((followUp ? 1 : 0) | currentPreset << 1), std::uint8_t(presetFlags),
                std::uint8_t(presetFlags >> 8), downloadSlot, std::uint8_t(unitId - 1), seed};
    }
};

enum Record : std::uint8_t {
    kAnswer = 0,  // kinds 0..3 are answers, so that most records are
    kTimer = 4,
    kStart = 5,
    kLinkEvent = 6,
    kStartAnswered = 7,
};
inline constexpr int kRecordKinds = 8;

// How an answer is handed over (bits of its second byte).
enum AnswerHow : std::uint8_t {
    kNamesWire = 0,     // bits 0..1: names the request on the wire (0 or 1),
    kNamesNone = 2,     //   none (its answer was reported missing),
    kNamesGiven = 3,    //   or the code in the next byte
    kGivenUnitId = 4,   // the unit ID follows; otherwise the current one
    kBrokenEnd = 8,     // the end bytes are not 10 03
    kBrokenCheck = 16,  // the check byte is wrong
};

// The main window's timers a timer record can run out, in this order.
enum Timer : std::uint8_t { kUnlock, kProgressShow, kUpload, kOtherUnit, kDisconnect, kLevelPoll };
inline constexpr int kTimers = 6;

// Operations a start record begins as the menus and dialogs do.
enum Start : std::uint8_t {
    kStore,         // preset index, 14 name bytes
    kRecall,        // preset number
    kUploadUnit,    //
    kDownloadUnit,  // two bytes of slots in use, the first record's byte 0
    kOpenPreset,    // count, then that many (offset low, offset high, byte) patches of the model's own file
    kFactory,       //
    kCopy,          // source, destination, refresh
    kApplyLinks,    //
};
inline constexpr int kStarts = 8;

enum LinkEvent : std::uint8_t { kLost, kReopened, kCloseModal };
inline constexpr int kLinkEvents = 3;

inline void AddAnswer(Bytes& out, std::uint8_t code, std::span<const std::uint8_t> payload, std::uint8_t how = kNamesWire)
{
    out.push_back(kAnswer);
    out.push_back(how);
    out.push_back(code);
    out.push_back(std::uint8_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

inline void AddTimer(Bytes& out, Timer which)
{
    out.push_back(kTimer);
    out.push_back(which);
}

inline void AddStart(Bytes& out, Start which, std::span<const std::uint8_t> args = {})
{
    out.push_back(kStart);
    out.push_back(which);
    out.insert(out.end(), args.begin(), args.end());
}

inline void AddLinkEvent(Bytes& out, LinkEvent which)
{
    out.push_back(kLinkEvent);
    out.push_back(which);
}

} // namespace fuzz::dispatcher

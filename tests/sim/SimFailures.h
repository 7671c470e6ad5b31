#pragma once
// Failure switches of the simulated unit. A rule applies to requests with one
// command code (or to every request), from the (afterFrames + 1)-th request the
// unit receives on, for a number of requests or without end. Several rules may
// apply to one request; each changes its own aspect of the answer.
//
// A rule may instead start at the (afterFrames + 1)-th request of a few codes
// of its own, counted among them alone (AfterAmong): the Nth block of a
// transfer, whatever else went to the unit before it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tiro::sim {

enum class Failure {
    Silence,              // no answer at all
    Delay,                // answer after `delay`
    Duplicate,            // the answer twice, in two writes `gap` apart
    WrongUnitId,          // the answer carries `unitId` (0: the unit's ID + 1)
    WrongIdentity,        // answer 0x13 carries `text`
    ShortLockAnswer,      // answer 0x2C carries only `length` payload bytes
    PasswordRefused,      // answer 0x2D reports a wrong code whatever was sent
    NameIndexAbove11,     // answer 0x29 carries the slot index `index`
    NoDante,              // answer 0x43 reports no Dante channels
    GarbageBefore,        // `bytes` written in front of the answer, same write
    SplitWrites,          // the answer in pieces `pieces` (then the rest), or with a last piece of `tail` bytes; `gap` apart
    TwoFramesInOneWrite,  // the answer and a copy of it in one write
    WrongCheckByte,       // check byte inverted
    WrongEndBytes,        // 0x10 0x03 before the check byte replaced by 0x10 0x04
    Disconnect,           // instead of answering: close the TCP connection, close the pty, unplug the HID device
    LostOnTheWay,         // the link goes as the request comes, as Disconnect does, before the unit takes it:
                          // the request is neither carried out nor recorded
    Fast,                 // answer without the unit's configured latency
    AnswerAs,             // the unit does what was asked, but answers with a frame of code `answerCode` and
                          //   no payload (0x01: a plain acknowledge), which the editor's link takes as the answer
};

const char* FailureName(Failure f);

struct FailureRule {
    Failure kind = Failure::Silence;
    std::optional<uint8_t> code;  // none: every request
    uint64_t afterFrames = 0;
    int times = -1;  // requests it applies to; -1 without end

    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds gap{30};
    uint8_t unitId = 0;
    std::string text;
    size_t length = 0;
    uint8_t index = 12;
    std::vector<uint8_t> bytes;  // GarbageBefore: empty takes AA 55 00 FF 02
    std::vector<size_t> pieces;
    size_t tail = 0;
    uint8_t answerCode = 0x01;
    // AnswerAs: the answer's code for a request of each code listed here,
    // answerCode for the others.
    std::map<uint8_t, uint8_t> answerCodes;

    // Counted among these codes only (none: every request counts), and only
    // from the first request of one of `openedBy` on (none: from the first).
    std::vector<uint8_t> among;
    std::vector<uint8_t> openedBy;
    // How far the unit has counted: kept by the unit as requests arrive.
    uint64_t counted = 0;
    bool opened = false;

    static FailureRule On(Failure kind, std::optional<uint8_t> code = std::nullopt)
    {
        FailureRule r;
        r.kind = kind;
        r.code = code;
        return r;
    }
    FailureRule& After(uint64_t frames) { afterFrames = frames; return *this; }
    FailureRule& Times(int n) { times = n; return *this; }
    // From the (frames + 1)-th request whose code is among `codes`, counted
    // from the first of `opening` on, to every request the rule's code admits.
    FailureRule& AfterAmong(uint64_t frames, std::vector<uint8_t> codes, std::vector<uint8_t> opening = {})
    {
        afterFrames = frames;
        among = std::move(codes);
        openedBy = std::move(opening);
        return *this;
    }
};

} // namespace tiro::sim

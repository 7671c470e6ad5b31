#pragma once
// What the frames say about the operations the editor ran: a stream of
// requests (as the unit received them, or as the editor handed them to its
// link) cut into operations by their command codes. The rules over these
// operations are in Rules.h. Pure: no windows, no unit.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace randomuser {

using Clock = std::chrono::steady_clock;

// In the order the explorer's reach line counts them.
enum class OpKind { Read, FactoryDefault, Recall, Store, PresetFile, Upload, Download, ReadBack };
inline constexpr OpKind kOpKinds[] = {OpKind::Read,       OpKind::FactoryDefault, OpKind::Recall,   OpKind::Store,
                                      OpKind::PresetFile, OpKind::Upload,         OpKind::Download, OpKind::ReadBack};
// "factory default" in a sentence; "factory-default" as one word, in the
// reach line and the reports.
const char* OpName(OpKind kind);
std::string OpWord(OpKind kind);
std::optional<OpKind> OpOfWord(const std::string& word);

struct Request {
    std::uint8_t code = 0;
    std::vector<std::uint8_t> payload;
    bool operator==(const Request&) const = default;
};

struct Frame {
    Clock::time_point at;
    std::uint8_t code = 0;
    std::vector<std::uint8_t> payload;
    // Received by the unit: when its answer had gone out whole, if it had.
    std::optional<Clock::time_point> answered{};
    // Received by the unit, which carried it out but answered with a frame
    // of another code (a unit that answers otherwise): no answer the editor
    // takes, so no confirmation of it.
    bool otherAnswer = false;
    // Handed to the link: the user's step whose own handling handed it
    // over, or -1 (an answer's, a timer's); and the operation the program
    // said it ran at that moment.
    int step = -1;
    std::optional<OpKind> running{};

    bool Same(const Frame& other) const { return code == other.code && payload == other.payload; }
};

// What goes to the unit by itself, whatever else runs (the program's own
// list): level requests and the keep-alive.
bool Background(std::uint8_t code);

// Every operation but the download ends, as the program holds it, at the
// answer to a poll (0x12) it sends once its last request was answered:
// the first poll that reached the unit after that answer is taken for it
// (a keep-alive that went out first would only end it sooner).
bool EndsAtAPoll(OpKind kind);

// What the frames are read against, besides themselves.
struct Reading {
    // The frames a preset file sends, in order, from its preset load on:
    // the same for the one good preset file every run opens. A frame of
    // the file is told from an edit by its code and payload.
    std::vector<Request> presetFile;
    // The frames the editor handed over. What a factory reset (or a
    // read-back's first frame) was for is the program's word: the
    // operation it said it ran when it handed that frame over.
    const std::vector<Frame>* handed = nullptr;
};

struct Operation {
    OpKind kind = OpKind::Read;
    std::size_t first = 0;    // its first frame
    std::size_t last = 0;     // its last frame so far; once done, the one whose answer ended it
    std::size_t request = 0;  // its last request so far (once done: the one the closing poll followed)
    enum class End { Running, Done, Cut } end = End::Running;
    std::size_t frames = 0;  // how many of the stream's frames are its own
};

// A frame inside an operation that is not its own, or a disconnect that
// cut one.
struct Intrusion {
    std::size_t operation = 0;  // index into Parse::ops
    std::size_t frame = 0;
    bool disconnect = false;
};

struct Parse {
    std::vector<Operation> ops;
    std::vector<Intrusion> intrusions;
};

// The frames as the unit received them, with its answers; or as the editor
// handed them over, where no answer shows: there an operation whose last
// request went out ends at the first frame that is neither its own nor the
// background (the editor's own order tells only what it started when).
enum class Stream { Received, Handed };
Parse ParseOperations(const std::vector<Frame>& frames, const Reading& reading, Stream stream = Stream::Received);

// The operations a read of the unit's parameters ends: a disconnect may cut
// them (they only fill the editor's model).
bool ReadsTheUnit(OpKind kind);

// The handed frame that `received` was, as far as can be told: the last
// one like it handed over no later than it arrived.
std::optional<std::size_t> HandedAs(const Frame& received, const std::vector<Frame>& handed);

// "0x27 [2C]": a frame's code and its payload's first bytes.
std::string FrameText(const Frame& frame);
std::string Hex(std::uint8_t code);

} // namespace randomuser

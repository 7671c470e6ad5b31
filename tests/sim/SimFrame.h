#pragma once
// The byte frame as the simulated unit sees it from the other end of the
// wire. Requests carry the addressed unit at offset 3; answers carry the
// answering unit at offset 2. There is no byte stuffing, so a frame's end is
// found only by counting LEN + 8 bytes from its two start bytes.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace tiro::sim {

using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t kFrameStart0 = 0x10;
inline constexpr uint8_t kFrameStart1 = 0x02;
inline constexpr uint8_t kFrameEnd0 = 0x10;
inline constexpr uint8_t kFrameEnd1 = 0x03;
inline constexpr size_t kFrameOverhead = 9;  // frame length = payload + 9

// Exclusive-or of every byte of `bytes`: the frame's check byte when given
// all bytes before it.
uint8_t FrameCheck(std::span<const uint8_t> bytes);

// A frame as the editor writes it: 0x00 at offset 2, the unit ID at offset 3.
Bytes BuildRequestFrame(uint8_t unitId, uint8_t code, std::span<const uint8_t> payload = {});

// A frame as the unit writes it: its own unit ID at offset 2, 0x00 at offset 3.
Bytes BuildAnswerFrame(uint8_t unitId, uint8_t code, std::span<const uint8_t> payload = {});

struct ParsedFrame {
    uint8_t byte2 = 0;  // answering unit in an answer
    uint8_t byte3 = 0;  // addressed unit in a request
    uint8_t code = 0;
    Bytes payload;
    bool checkOk = false;
    bool endOk = false;
};

// Parses a complete frame of LEN + 8 bytes that starts with 0x10 0x02;
// nothing for anything shorter or inconsistent. A wrong check byte or wrong
// end bytes are reported in the result, not refused, so tests can look at them.
std::optional<ParsedFrame> ParseFrame(std::span<const uint8_t> frame);

// Collects frames from a byte stream. Bytes before a 0x10 0x02 pair are
// dropped and counted; the buffer never holds more than one frame's worth.
class FrameAssembler {
public:
    void Push(std::span<const uint8_t> bytes);
    // The next complete frame, if one has arrived.
    std::optional<Bytes> Next();
    size_t DroppedBytes() const { return dropped_; }
    size_t Pending() const { return buffer_.size(); }
    void Clear() { buffer_.clear(); }

private:
    std::deque<uint8_t> buffer_;
    size_t dropped_ = 0;
};

} // namespace tiro::sim

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Framing shared by every link (USB, serial, TCP) in both directions:
//   10 02 | byte2 | byte3 | LEN | code | payload (LEN-1) | 10 03 | xor
// Requests carry 00 at byte 2 and the unit ID at byte 3; answers carry the
// answering unit's ID at byte 2. There is no byte stuffing: a receiver can
// only find the end of a frame by counting LEN + 8 bytes.
namespace frame {

inline constexpr std::uint8_t kStart0 = 0x10;
inline constexpr std::uint8_t kStart1 = 0x02;
inline constexpr std::uint8_t kEnd0 = 0x10;
inline constexpr std::uint8_t kEnd1 = 0x03;

// Bytes before the payload (start pair, two ID bytes, LEN, code).
inline constexpr std::size_t kHeaderSize = 6;
// A frame without payload.
inline constexpr std::size_t kMinSize = 9;
// LEN is one byte, so no frame can be longer than this.
inline constexpr std::size_t kMaxSize = 0xFF + 8;
// LEN counts the command code, so at most 254 payload bytes fit.
inline constexpr std::size_t kMaxPayload = 0xFF - 1;

// Total frame length announced by the LEN byte (offset 4).
constexpr std::size_t SizeFromLen(std::uint8_t len) { return std::size_t(len) + 8; }

// Exclusive-or of the given bytes; the last byte of a frame is this value
// over every byte before it.
std::uint8_t Checksum(std::span<const std::uint8_t> bytes);

// Frame as the editor sends it: 00 at offset 2, the unit ID at offset 3.
// A payload longer than kMaxPayload cannot be framed and gives an empty vector.
std::vector<std::uint8_t> BuildRequest(std::uint8_t unitId, std::uint8_t code,
                                       std::span<const std::uint8_t> payload);

// Frame as the unit sends it: its own ID at offset 2; offset 3 is not read
// by the editor.
std::vector<std::uint8_t> BuildAnswer(std::uint8_t unitId, std::uint8_t code,
                                      std::span<const std::uint8_t> payload,
                                      std::uint8_t byte3 = 0x00);

enum class Check {
    Ok,
    TooShort,      // fewer than kMinSize bytes
    BadStart,      // does not begin with 10 02
    LengthMismatch,// size differs from LEN + 8
    BadEnd,        // the two bytes before the check byte are not 10 03
};

// Structural check of a received frame. The check byte is deliberately not
// part of it: the unit's answers are accepted whatever their check byte.
Check CheckReceived(std::span<const std::uint8_t> bytes);

// True when the check byte matches; for tests and the trace only.
bool ChecksumMatches(std::span<const std::uint8_t> bytes);

} // namespace frame

// How the link treats a command handed to it while a request is outstanding:
// a replaceable one takes the place of a still-queued replaceable command of
// the same code (so a fast run of edits sends only the last value); a forced
// one is always queued and never replaced.
enum class SendMode { Replaceable, Forced };

// One command to or answer from the unit: unit ID, command code and the
// payload bytes. A value object: built on the stack, framed, dropped.
class LCmd {
public:
    LCmd() = default;
    LCmd(std::uint8_t unitId, std::uint8_t code) : FUnitId(unitId), FCode(code) {}

    // Parses a received frame. With framed false the whole packet becomes the
    // payload and unit ID and code stay 0. A frame that is not well formed
    // (wrong start or end bytes, or a LEN that reaches past the packet) leaves
    // the record empty and IsValid() false, so it can be dropped before it
    // reaches the dispatcher.
    LCmd(std::span<const std::uint8_t> packet, bool framed);
    LCmd(const std::vector<std::uint8_t>& packet, bool framed)
        : LCmd(std::span<const std::uint8_t>(packet), framed) {}

    virtual ~LCmd() = default;
    LCmd(const LCmd&) = default;
    LCmd& operator=(const LCmd&) = default;
    LCmd(LCmd&&) = default;
    LCmd& operator=(LCmd&&) = default;

    // Parses a request frame as the unit sees it (unit ID from offset 3);
    // used by the simulated unit.
    static LCmd FromRequest(std::span<const std::uint8_t> packet);

    // 1: the frame; 0: a copy of the payload alone; anything else: empty.
    // A record that is not valid gives an empty vector, which senders drop.
    std::vector<std::uint8_t> GetPacket(std::uint8_t framed = 1) const;

    const std::vector<std::uint8_t>& GetPayload() const { return FPayload; }
    std::uint8_t GetUnitId() const { return FUnitId; }
    std::uint8_t GetCode() const { return FCode; }
    bool IsValid() const { return FValid; }

    void SetUnitId(std::uint8_t unitId) { FUnitId = unitId; }
    void AddByte(std::uint8_t value) { FPayload.push_back(value); }
    // Words travel low byte first.
    void AddWord(std::uint16_t value);
    void AddBytes(std::span<const std::uint8_t> bytes);

protected:
    // For constructors that refuse their arguments: the record then frames
    // to nothing rather than to bytes the unit would misread.
    void Invalidate()
    {
        FPayload.clear();
        FValid = false;
    }

private:
    std::uint8_t FUnitId = 0;
    std::uint8_t FCode = 0;
    std::vector<std::uint8_t> FPayload;
    bool FValid = true;
};

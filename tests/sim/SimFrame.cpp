/*
 * Builds frames by passing them to the device code's own builders, but takes them apart with a
 * splitter and a parser of its own. The splitter cuts a byte stream at LEN + 8 and looks only at
 * the start pair and LEN, so a frame with a bad check byte still comes out whole. The parser then
 * turns one such frame into fields and reports the state of its ending in flags.
 */
#include "tests/sim/SimFrame.h"

#include "device/Lcmd.h"

namespace tiro::sim {

uint8_t FrameCheck(std::span<const uint8_t> bytes)
{
    return frame::Checksum(bytes);
}

Bytes BuildRequestFrame(uint8_t unitId, uint8_t code, std::span<const uint8_t> payload)
{
    return frame::BuildRequest(unitId, code, payload);
}

Bytes BuildAnswerFrame(uint8_t unitId, uint8_t code, std::span<const uint8_t> payload)
{
    return frame::BuildAnswer(unitId, code, payload);
}

std::optional<ParsedFrame> ParseFrame(std::span<const uint8_t> frame)
{
    if (frame.size() < kFrameOverhead || frame[0] != kFrameStart0 || frame[1] != kFrameStart1)
        return std::nullopt;
    const size_t len = frame[4];
    // LEN counts the code byte and the payload: three payload bytes give LEN 4 and 12 bytes in
    // all. With LEN 0 the len - 1 below would wrap round.
    if (len == 0 || frame.size() != len + 8)
        return std::nullopt;
    ParsedFrame p;
    p.byte2 = frame[2];
    p.byte3 = frame[3];
    p.code = frame[5];
    p.payload.assign(frame.begin() + 6, frame.begin() + 6 + static_cast<std::ptrdiff_t>(len - 1));
    const size_t n = frame.size();
    p.endOk = frame[n - 3] == kFrameEnd0 && frame[n - 2] == kFrameEnd1;
    p.checkOk = FrameCheck(frame.first(n - 1)) == frame[n - 1];
    return p;
}

void FrameAssembler::Push(std::span<const uint8_t> bytes)
{
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<Bytes> FrameAssembler::Next()
{
    for (;;) {
        // Resynchronise on the start pair; a lone 0x10 at the end may be the
        // first half of one, so it stays.
        while (!buffer_.empty() && buffer_[0] != kFrameStart0) {
            buffer_.pop_front();
            ++dropped_;
        }
        if (buffer_.size() < 2)
            return std::nullopt;
        if (buffer_[1] != kFrameStart1) {
            buffer_.pop_front();
            ++dropped_;
            continue;
        }
        if (buffer_.size() < 5)
            return std::nullopt;
        const size_t len = buffer_[4];
        if (len == 0) {
            // A zero LEN cannot hold even the code: not a frame start.
            buffer_.pop_front();
            ++dropped_;
            continue;
        }
        const size_t total = len + 8;
        // Nothing is removed while the frame is incomplete, so the caller pushes more bytes and
        // asks again. Several frames pushed together come out one per call.
        if (buffer_.size() < total)
            return std::nullopt;
        Bytes frame(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(total));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(total));
        return frame;
    }
}

} // namespace tiro::sim

#pragma once
// Finds frames in the byte stream from the unit: a frame starts at 10 02 and
// is complete at LEN + 8 bytes (LEN at offset 4); there is no stuffing, so
// counting is the only way to find its end.
//
// The buffer is bounded: a LEN of 0 (which could never complete) or a LEN
// whose frame would not fit drops the start byte and looks for the next
// 10 02 in the bytes already taken.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiro::link {

class FrameAssembler {
public:
    // Longest frame accepted; every frame of the command set fits with room.
    static constexpr size_t kCapacity = 128;

    FrameAssembler() { FBuffer.reserve(kCapacity); }

    // Takes one byte. True when it completed a frame, which Frame() then
    // holds until the next call.
    bool Push(uint8_t byte);

    const std::vector<uint8_t>& Frame() const { return FFrame; }
    size_t Pending() const { return FBuffer.size(); }
    void Reset() { FBuffer.clear(); }

    // Bytes skipped while looking for a start, and starts given up.
    size_t DroppedBytes() const { return FDropped; }
    size_t Resyncs() const { return FResyncs; }

private:
    bool Take(uint8_t byte);

    std::vector<uint8_t> FBuffer;
    std::vector<uint8_t> FFrame;
    size_t FDropped = 0;
    size_t FResyncs = 0;
};

} // namespace tiro::link

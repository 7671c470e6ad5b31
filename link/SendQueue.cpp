#include "link/SendQueue.h"

#include <algorithm>

namespace tiro::link {

namespace {

constexpr size_t kCodeOffset = 5;
constexpr size_t kPayloadOffset = 6;
constexpr size_t kTrailer = 3; // 10 03 and the check byte

struct TargetEntry {
    uint8_t code;
    uint8_t targetBytes;
};

// What each command sets, by the leading payload bytes that name it.
constexpr TargetEntry kTargets[] = {
    // No target: one setting per unit, or a request whose payload is empty.
    {0x04, 0}, {0x10, 0}, {0x11, 0}, {0x12, 0}, {0x13, 0}, {0x14, 0}, {0x22, 0},
    {0x23, 0}, {0x26, 0}, {0x2C, 0}, {0x2F, 0}, {0x39, 0}, {0x42, 0}, {0x43, 0},
    {0x57, 0}, {0x5A, 0}, {0x60, 0}, {0x62, 0}, {0x63, 0}, {0x68, 0}, {0x6A, 0},
    {0xB0, 0}, {0xB8, 0}, {0xBB, 0},
    // Channel byte first.
    {0x30, 1}, {0x31, 1}, {0x32, 1}, {0x34, 1}, {0x35, 1}, {0x36, 1}, {0x38, 1},
    {0x3A, 1}, {0x3B, 1}, {0x3C, 1}, {0x3D, 1}, {0x3E, 1}, {0x55, 1}, {0x56, 1},
    {0x61, 1},
    {0x5B, 1}, // sub-control group
    {0x64, 1}, // gate selector: AutoMix or camera
    {0x33, 2}, // channel, band
    {0x65, 2}, // output channel, crosspoint source
    // Requests naming a preset, block, slot or address.
    {0x20, 1}, {0x21, 1}, {0x24, 1}, {0x27, 1}, {0x28, 1}, {0x29, 1}, {0x2D, 1},
    {0x2A, 2}, // source and destination channel
    {0x25, 2}, // block, preset
    {0x19, 3}, // address word, length
    {0x1A, 3}, // address word, length
};

size_t PayloadSize(const Frame& f)
{
    return f.size() >= kPayloadOffset + kTrailer ? f.size() - kPayloadOffset - kTrailer : 0;
}

} // namespace

size_t ReplaceTargetSize(uint8_t code, size_t payloadSize)
{
    for (const auto& e : kTargets)
        if (e.code == code)
            return std::min<size_t>(e.targetBytes, payloadSize);
    return payloadSize;
}

bool HasCode(std::span<const uint8_t> frame, std::span<const uint8_t> codes)
{
    return frame.size() > kCodeOffset && std::find(codes.begin(), codes.end(), frame[kCodeOffset]) != codes.end();
}

bool SetsSameThing(const Frame& waiting, const Frame& newer)
{
    if (waiting.size() <= kCodeOffset || newer.size() <= kCodeOffset)
        return false;
    const uint8_t code = newer[kCodeOffset];
    if (waiting[kCodeOffset] != code)
        return false;
    const size_t wantedA = ReplaceTargetSize(code, PayloadSize(waiting));
    const size_t wantedB = ReplaceTargetSize(code, PayloadSize(newer));
    if (wantedA != wantedB)
        return false;
    return std::equal(waiting.begin() + kPayloadOffset, waiting.begin() + kPayloadOffset + wantedA,
                      newer.begin() + kPayloadOffset);
}

SendQueue::Outcome SendQueue::Send(const Frame& frame, bool force)
{
    Outcome outcome;
    if (!FBusy) {
        FBusy = true;
        FBackReplaceable = false;
        outcome = Outcome::WriteNow;
    } else if (!force && FBackReplaceable && !FQueue.empty() && SetsSameThing(FQueue.back(), frame)) {
        FQueue.back() = frame;
        outcome = Outcome::Replaced;
    } else {
        FQueue.push_back(frame);
        FBackReplaceable = !force;
        outcome = Outcome::Queued;
    }
    return outcome;
}

std::optional<Frame> SendQueue::Next()
{
    if (FQueue.empty()) {
        FBusy = false;
        FBackReplaceable = false;
        return std::nullopt;
    }
    Frame next = std::move(FQueue.front());
    FQueue.pop_front();
    if (FQueue.empty())
        FBackReplaceable = false;
    return next;
}

void SendQueue::Clear()
{
    FQueue.clear();
    FBackReplaceable = false;
}

void SendQueue::Drop(std::span<const uint8_t> codes)
{
    // The frame left at the back was not the one handed in last: a later
    // frame must not take its place.
    if (!FQueue.empty() && HasCode(FQueue.back(), codes))
        FBackReplaceable = false;
    std::erase_if(FQueue, [&](const Frame& f) { return HasCode(f, codes); });
}

bool SendQueue::Holds(std::span<const uint8_t> codes) const
{
    return std::any_of(FQueue.begin(), FQueue.end(), [&](const Frame& f) { return HasCode(f, codes); });
}

bool SendQueue::HoldsOtherThan(std::span<const uint8_t> codes) const
{
    return std::any_of(FQueue.begin(), FQueue.end(), [&](const Frame& f) { return !HasCode(f, codes); });
}

} // namespace tiro::link

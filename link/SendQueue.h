#pragma once
// The send queue of a link: one request on the wire at a time, the rest wait.
//
// A replaceable frame that waits at the end of the queue is overwritten by the
// next replaceable frame that sets the same thing (same command code and
// same target, see ReplaceTargetSize), so a control dragged quickly sends its
// first and then only its latest value. A forced frame is never replaced and
// never replaces. Not thread-safe: the link's lock guards it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace tiro::link {

using Frame = std::vector<uint8_t>;

// Number of payload bytes that say what a command sets (channel, band,
// crosspoint source, gate selector, sub-control group, ...). 0: the code
// alone tells. Codes not in the table count their whole payload, so an
// unknown command only ever replaces an identical one.
size_t ReplaceTargetSize(uint8_t code, size_t payloadSize);

// True when `newer` may take the place of `waiting`: same code and the same
// target bytes.
bool SetsSameThing(const Frame& waiting, const Frame& newer);

// True when the frame's command code is one of `codes`.
bool HasCode(std::span<const uint8_t> frame, std::span<const uint8_t> codes);

class SendQueue {
public:
    enum class Outcome {
        WriteNow, // the link was idle and is now busy: write the frame
        Queued,
        Replaced, // took the place of the waiting replaceable frame
    };

    Outcome Send(const Frame& frame, bool force);

    // After an answer has been handled: the next frame to write (the link
    // stays busy), or none (the link becomes idle).
    std::optional<Frame> Next();

    // Empties the queue; busy is left as it is.
    void Clear();
    // Drops the waiting frames with one of these command codes; busy is
    // left as it is.
    void Drop(std::span<const uint8_t> codes);
    // True when a waiting frame has one of these command codes.
    bool Holds(std::span<const uint8_t> codes) const;
    // True when a waiting frame has a command code that is none of these.
    bool HoldsOtherThan(std::span<const uint8_t> codes) const;

    bool Busy() const { return FBusy; }
    size_t Size() const { return FQueue.size(); }
    const std::deque<Frame>& Frames() const { return FQueue; }

private:
    std::deque<Frame> FQueue;
    bool FBusy = false;
    // The frame at the back of the queue was handed in last and unforced.
    bool FBackReplaceable = false;
};

} // namespace tiro::link

#include "link/OwedAnswers.h"

#include <algorithm>
#include <iterator>

namespace tiro::link {

namespace {
constexpr size_t kUnitOffset = 2;
constexpr size_t kLengthOffset = 4;
constexpr size_t kCodeOffset = 5;
constexpr size_t kPayloadOffset = 6;

// Answers whose first payload byte names what was asked for: the parameter
// block read (0x24), the block written (0x25), the preset block read (0x28)
// and the name slot (0x29).
constexpr uint8_t kNamingAnswers[] = {0x24, 0x25, 0x28, 0x29};

bool HasPayload(std::span<const uint8_t> frame)
{
    return frame.size() > kPayloadOffset && frame[kLengthOffset] >= 2;
}
} // namespace

OwedAnswers::Look OwedAnswers::Look::Of(std::span<const uint8_t> frame)
{
    Look look;
    if (frame.size() <= kCodeOffset)
        return look;
    look.unit = frame[kUnitOffset];
    look.code = frame[kCodeOffset];
    if (HasPayload(frame) && std::find(std::begin(kNamingAnswers), std::end(kNamingAnswers), look.code) !=
                                 std::end(kNamingAnswers))
        look.names = frame[kPayloadOffset];
    return look;
}

bool OwedAnswers::Look::Fits(std::span<const uint8_t> frame) const
{
    if (frame.size() <= kCodeOffset || frame[kUnitOffset] != unit || frame[kCodeOffset] != code)
        return false;
    return !names || (HasPayload(frame) && frame[kPayloadOffset] == *names);
}

void OwedAnswers::NewRequestWritten()
{
    // A request is written once the one before it was answered; what that
    // one's further copies owe comes first. (Nothing else is written in
    // between: the final frame, written past the queue, ends the link.)
    FBeforeOwed = FAnswered ? FOwed : 0;
    FBefore = FLook;
    FWritten = true;
    FAnswered = false;
    FOwed = 1;
}

void OwedAnswers::ResendWritten()
{
    if (FWritten)
        ++FOwed;
}

OwedAnswers::Sort OwedAnswers::Take(std::span<const uint8_t> frame)
{
    if (FOpening) {
        if (frame.size() <= kCodeOffset || frame[kCodeOffset] != *FOpening)
            return Sort::Earlier;
        FOpening.reset();
    }
    if (FBeforeOwed > 0) {
        if (FBefore.Fits(frame)) {
            --FBeforeOwed;
            return Sort::Resent;
        }
        // Answered in order: the copies left unanswered never reached the unit.
        FBeforeOwed = 0;
    }
    if (!FWritten || FOwed == 0)
        return Sort::Other;
    if (!FAnswered) {
        FAnswered = true;
        --FOwed;
        FLook = Look::Of(frame);
        return Sort::Answer;
    }
    if (FLook.Fits(frame)) {
        --FOwed;
        return Sort::Resent;
    }
    FOwed = 0;
    return Sort::Other;
}

} // namespace tiro::link

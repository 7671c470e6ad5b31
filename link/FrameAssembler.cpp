#include "link/FrameAssembler.h"

namespace tiro::link {

namespace {
constexpr uint8_t kStart0 = 0x10;
constexpr uint8_t kStart1 = 0x02;
constexpr size_t kLenOffset = 4;
constexpr size_t kMinFrame = 9;
} // namespace

bool FrameAssembler::Push(uint8_t byte)
{
    if (!Take(byte))
        return false;
    FFrame = FBuffer;
    FBuffer.clear();
    return true;
}

bool FrameAssembler::Take(uint8_t byte)
{
    if (FBuffer.empty() && byte != kStart0) {
        ++FDropped;
        return false;
    }
    // Anything between a 10 and the next 02 is skipped; the 10 stays.
    if (FBuffer.size() == 1 && byte != kStart1) {
        ++FDropped;
        return false;
    }
    FBuffer.push_back(byte);

    if (FBuffer.size() == kLenOffset + 1) {
        const size_t len = FBuffer[kLenOffset];
        if (len == 0 || len + 8 > kCapacity) {
            // A start that cannot lead to a frame: give up its 10 and look
            // for a real start in what followed it. Four bytes at most are
            // taken again, too few to reach another LEN, so this never nests.
            ++FResyncs;
            ++FDropped;
            const std::vector<uint8_t> rest(FBuffer.begin() + 1, FBuffer.end());
            FBuffer.clear();
            for (uint8_t b : rest)
                Take(b);
            return false;
        }
    }
    return FBuffer.size() >= kMinFrame && FBuffer.size() == size_t(FBuffer[kLenOffset]) + 8;
}

} // namespace tiro::link

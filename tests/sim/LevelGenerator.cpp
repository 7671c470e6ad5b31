/*
 * Builds level payloads of 17 amplitudes at 3 bytes each plus 4 status bytes, 55 in all. Both
 * requests go through Build and share one tick.
 */
#include "tests/sim/LevelGenerator.h"

#include <bit>
#include <cmath>

namespace tiro::sim {

std::array<uint8_t, 3> EncodeLevel(float amplitude)
{
    const uint32_t bits = std::bit_cast<uint32_t>(amplitude);
    // For example 1.0f is 0x3F800000 and goes out as 80 3F 00; the lowest byte is dropped.
    return {static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24),
            static_cast<uint8_t>(bits >> 8)};
}

LevelGenerator::LevelGenerator()
{
    in_.fill(0.1f);
    out_.fill(0.1f);
}

Bytes LevelGenerator::Build(const std::array<float, kLevelValues>& levels, std::array<uint8_t, 4> status)
{
    Bytes p;
    p.reserve(kLevelPayloadSize);
    for (size_t i = 0; i < kLevelValues; ++i) {
        float a = levels[i];
        if (animated_) {
            const double phase = 0.3 * tick_ + 0.7 * static_cast<double>(i);
            // The factor swings between 0.10 and 1.00, so an amplitude never rises above the one
            // set.
            a = static_cast<float>(a * (0.55 + 0.45 * std::sin(phase)));
        }
        const auto b = EncodeLevel(a);
        p.insert(p.end(), b.begin(), b.end());
    }
    p.insert(p.end(), status.begin(), status.end());
    ++tick_;
    return p;
}

Bytes LevelGenerator::InputLevels()
{
    return Build(in_, inStatus_);
}

Bytes LevelGenerator::OutputLevels(bool dantePresent)
{
    auto status = outStatus_;
    // Changes the local copy only, so the stored status keeps its bit.
    if (dantePresent)
        status[1] = static_cast<uint8_t>(status[1] & ~0x20);
    else
        status[1] = static_cast<uint8_t>(status[1] | 0x20);
    return Build(out_, status);
}

} // namespace tiro::sim

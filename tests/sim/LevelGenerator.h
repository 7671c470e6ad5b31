#pragma once
// What the simulated unit answers to the two level requests: 17 linear
// amplitudes packed 3 bytes each (the upper 24 bits of a float, middle-high
// byte first), then four status bytes.

#include <array>
#include <cstdint>

#include "tests/sim/SimFrame.h"

namespace tiro::sim {

inline constexpr size_t kLevelValues = 17;
inline constexpr size_t kLevelPayloadSize = 55;

// The three bytes the unit sends for one linear amplitude.
std::array<uint8_t, 3> EncodeLevel(float amplitude);

class LevelGenerator {
public:
    LevelGenerator();

    // Index 0..16: inputs 0..7, Dante inputs, AUX (0x42); outputs, Dante
    // outputs, EFF (0x43).
    void SetInputLevel(size_t index, float amplitude) { in_.at(index) = amplitude; }
    void SetOutputLevel(size_t index, float amplitude) { out_.at(index) = amplitude; }
    // Status bytes 51..54 of each answer. Bit 5 of output byte 52 is set by
    // the unit itself when it has no Dante channels.
    void SetInputStatus(std::array<uint8_t, 4> s) { inStatus_ = s; }
    void SetOutputStatus(std::array<uint8_t, 4> s) { outStatus_ = s; }
    // Lets the amplitudes drift from answer to answer, so meters move when a
    // person tries the editor against the simulator.
    void SetAnimated(bool on) { animated_ = on; }

    Bytes InputLevels();
    Bytes OutputLevels(bool dantePresent);

private:
    Bytes Build(const std::array<float, kLevelValues>& levels, std::array<uint8_t, 4> status);

    std::array<float, kLevelValues> in_{};
    std::array<float, kLevelValues> out_{};
    std::array<uint8_t, 4> inStatus_{0xFF, 0, 0xFF, 0};  // no AutoMix or camera lamp lit
    std::array<uint8_t, 4> outStatus_{0, 0, 0, 0};
    bool animated_ = false;
    unsigned tick_ = 0;
};

} // namespace tiro::sim

#pragma once
// Decoding of the unit's two level answers (0x42 inputs, 0x43 outputs): 17
// amplitudes of 3 bytes each, then four status bytes.

#include "device/McsCommands.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace levels {

// The two requests of the level polling.
inline constexpr std::array<std::uint8_t, 2> kRequestCodes = {CM_MCS_READ_IN_LEVEL, CM_MCS_READ_OUT_LEVEL};
// What goes to the unit by itself, whatever else runs: the level requests
// and the keep-alive. It changes nothing there.
inline constexpr std::array<std::uint8_t, 3> kBackgroundCodes = {CM_MCS_READ_IN_LEVEL, CM_MCS_READ_OUT_LEVEL, CM_MCS_POLL};

inline constexpr std::size_t kValues = 17;
inline constexpr std::size_t kPayloadSize = 55;
// Status bytes after the values.
inline constexpr std::size_t kStatus0 = 51;

// The amplitude that stands for silence, -140 dB.
inline constexpr double kSilence = 1e-7;
// dB values are held inside this range before any conversion to an integer.
inline constexpr double kMinDb = -140.0;
inline constexpr double kMaxDb = 40.0;

// Value `index` of a payload of at least kPayloadSize bytes as a linear
// amplitude. The three bytes are the upper 24 bits of a single-precision
// number, middle-high byte first; anything that is not a finite positive
// number is silence.
double Amplitude(const std::uint8_t* payload, std::size_t index);
double AmplitudeToDb(double amplitude);
// Input levels keep their fraction.
float InputDb(const std::uint8_t* payload, std::size_t index);
// Output levels are whole dB, truncated toward zero.
float OutputDb(const std::uint8_t* payload, std::size_t index);

// The AutoMix gain shown for the unit's gain byte and the bus's slope.
double AutoMixGain(std::uint8_t g, std::uint16_t slope);
std::string AutoMixGainText(std::uint8_t g, std::uint16_t slope);
std::string CameraPositionText(std::uint8_t position);

} // namespace levels

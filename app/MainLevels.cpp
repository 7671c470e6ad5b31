#include "app/MainLevels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace levels {

double Amplitude(const std::uint8_t* payload, std::size_t index) {
    const std::uint8_t* b = payload + 3 * index;
    if (b[0] == 0xFF && b[1] == 0xFF && b[2] == 0xFF) return kSilence;
    const std::uint32_t bits = static_cast<std::uint32_t>(b[1]) << 24 | static_cast<std::uint32_t>(b[0]) << 16 |
                               static_cast<std::uint32_t>(b[2]) << 8;
    const double a = static_cast<double>(std::bit_cast<float>(bits));
    // NaN fails the comparison and reads as silence too.
    if (!(a > 0.0) || !std::isfinite(a)) return kSilence;
    return a;
}

double AmplitudeToDb(double amplitude) {
    if (!(amplitude > 0.0) || !std::isfinite(amplitude)) amplitude = kSilence;
    return std::clamp(20.0 * std::log10(amplitude), kMinDb, kMaxDb);
}

float InputDb(const std::uint8_t* payload, std::size_t index) {
    return static_cast<float>(AmplitudeToDb(Amplitude(payload, index)));
}

float OutputDb(const std::uint8_t* payload, std::size_t index) {
    return static_cast<float>(std::trunc(AmplitudeToDb(Amplitude(payload, index))));
}

double AutoMixGain(std::uint8_t g, std::uint16_t slope) {
    if (g <= 1) return 0.0;
    // The bus knows slopes 0..3 only; a corrupt word from a file or the unit
    // is shown as the steepest slope, not as an absurd gain.
    const double s = std::min<std::uint16_t>(slope, 3);
    return -10.0 * std::log10(static_cast<double>(g)) * (s + 3.0) / 3.0;
}

std::string AutoMixGainText(std::uint8_t g, std::uint16_t slope) {
    char text[48];
    std::snprintf(text, sizeof text, "Gain : %3.1fdB", AutoMixGain(g, slope));
    return text;
}

std::string CameraPositionText(std::uint8_t position) {
    if (position == 0) return "Position : None";
    char text[32];
    std::snprintf(text, sizeof text, "Position : In %d", static_cast<int>(static_cast<std::int8_t>(position)));
    return text;
}

} // namespace levels

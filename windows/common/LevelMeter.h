#pragma once
// The meters of every window share one mapping from a level in dB to a bar
// position: 0 at or below -42 dB, 100 above -6 dB, linear between.

#include <cmath>

namespace meter {

constexpr double kFloorDb = -42.0;
constexpr double kTopDb = -6.0;
// Feeding this level clears a meter.
constexpr double kClearDb = -43.0;

// The fraction of the scale is held as a 32-bit float before it is scaled
// to 0..100 in double: the unit's own meters count that way, and it decides
// the segment at a few levels (the float nearest -35.16 dB gives 18, where a
// float product would give 19). A level that is not a number reads as
// silence, so a bad value from the unit never reaches an integer conversion.
inline int Position(double dB) {
    if (std::isnan(dB) || dB < kFloorDb) return 0;
    if (dB > kTopDb) return 100;
    const float fraction = static_cast<float>((dB - kFloorDb) / (kTopDb - kFloorDb));
    return static_cast<int>(static_cast<double>(fraction) * 100.0);
}

// Compression lamps take a position that is truncated to an integer.
inline int LampPosition(double position) {
    if (!std::isfinite(position)) return 0;
    if (position <= 0) return 0;
    if (position >= 100) return 100;
    return static_cast<int>(position);
}

} // namespace meter

#pragma once
// The meters of every window share one mapping from a level in dB to a bar
// position: 0 at or below -42 dB, 100 at or above -6 dB, linear between.

#include <cmath>

namespace meter {

constexpr double kFloorDb = -42.0;
constexpr double kTopDb = -6.0;
// Feeding this level clears a meter.
constexpr double kClearDb = -43.0;

// A level that is not a finite number reads as silence, so that a bad value
// from the unit never reaches an integer conversion.
inline int Position(double dB) {
    if (!std::isfinite(dB) || dB <= kFloorDb) return 0;
    if (dB >= kTopDb) return 100;
    return static_cast<int>((dB - kFloorDb) / (kTopDb - kFloorDb) * 100.0);
}

// Compression lamps take a position that is truncated to an integer.
inline int LampPosition(double position) {
    if (!std::isfinite(position)) return 0;
    if (position <= 0) return 0;
    if (position >= 100) return 100;
    return static_cast<int>(position);
}

} // namespace meter

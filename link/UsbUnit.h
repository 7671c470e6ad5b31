#pragma once
// The unit's USB identifiers. A HID device is the unit only when both match.

#include <cstdint>

namespace tiro::link {

inline constexpr uint16_t kUnitVendorId = 0x1209;
inline constexpr uint16_t kUnitProductId = 0x7447;

} // namespace tiro::link

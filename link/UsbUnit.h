#pragma once
// The unit's USB identifiers. A HID device is the unit only when both match.

#include <cstdint>

namespace tiro::link {

inline constexpr uint16_t kUnitVendorId = 0x1209;
inline constexpr uint16_t kUnitProductId = 0x7447;

// The udev rule, installed with the editor, that lets the user at the seat
// open the unit's hidraw node (packaging/ holds it).
inline constexpr const char* kUnitUdevRule = "70-tiro47-editor.rules";

} // namespace tiro::link

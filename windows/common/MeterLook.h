#pragma once
// The look the windows' meters share: the level meter of a channel and the
// limit lamp above it.

#include "platform/ui/Vendor.h"

namespace meterlook {

// Unlit and lit colours of the limit lamp in all three zones: a dark brown
// that turns orange.
inline constexpr TVrPalette kLimitPalette{RGBColor(128, 64, 0), RGBColor(255, 128, 0)};

// A channel's level meter: 61 % green, 31 % yellow, the rest red.
inline TVrLevelBar::Props Level() { return {.Percent1 = 61, .Percent2 = 31}; }

// The limit lamp: a short bar that is either dark or fully lit.
inline TVrLevelBar::Props Limit() {
    return {.Percent1 = 70, .Percent2 = 20, .Palette1 = kLimitPalette, .Palette2 = kLimitPalette, .Palette3 = kLimitPalette};
}

} // namespace meterlook

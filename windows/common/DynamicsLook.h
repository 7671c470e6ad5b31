#pragma once
// The face the gate and compressor windows share: their background, the
// scale behind their meters, and the strips' meters, lamp and light labels.

#include "windows/common/StripLook.h"

namespace dynamicslook {

inline constexpr const char* kBackground = ":/art/dynamics_background.jpg";
inline constexpr const char* kMeterScale = ":/art/dynamics_meter.png";

using striplook::kLabelFont;

// A channel's level: green up to 61 % of the segments, yellow for 31 %.
inline TVrLevelBar::Props LevelMeter() { return striplook::LevelMeter(61, 31); }
using striplook::LimitLamp;

} // namespace dynamicslook

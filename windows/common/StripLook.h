#pragma once
// The face of the processing windows' strips and rows: the editor's dark
// ground, its picture toggles, and the level meters and limit lamps.

#include "windows/common/DialogLook.h"
#include "platform/ui/Vendor.h"

namespace striplook {

using dialoglook::kEditFace;
using dialoglook::kEditFont;
using dialoglook::kFormColour;
using dialoglook::kLabelFont;
using dialoglook::Toggle;

inline const TFont kTitleFont{.Name = "Tahoma", .Height = -13, .Color = RGBColor(230, 234, 240), .Style = fsBold};

// A level meter over 0..100 whose lowest percent1 of segments are green,
// the next percent2 yellow and the rest red; dark where unlit.
inline TVrLevelBar::Props LevelMeter(int percent1, int percent2) {
    return {.Percent1 = percent1, .Percent2 = percent2, .Palette1 = {clGreen, clLime}, .Palette2 = {clOlive, clYellow},
            .Palette3 = {clMaroon, clRed}};
}

// The limit lamp: dark brown when off, orange when the unit limits.
inline constexpr TColor kLimitOff = 16512;
inline constexpr TColor kLimitOn = 33023;
inline constexpr TVrPalette kLimitPalette{kLimitOff, kLimitOn};
inline TVrLevelBar::Props LimitLamp() {
    return {.Percent1 = 70, .Percent2 = 20, .Palette1 = kLimitPalette, .Palette2 = kLimitPalette, .Palette3 = kLimitPalette};
}

} // namespace striplook

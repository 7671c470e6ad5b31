#pragma once

#include "dsp/PlotTarget.h"

#include <array>

namespace dsp {

// The named colours of the editor's palette, 0x00BBGGRR.
inline constexpr Color kRed = 0x0000FF;
inline constexpr Color kYellow = 0x00FFFF;
inline constexpr Color kFuchsia = 0xFF00FF;
inline constexpr Color kAqua = 0xFFFF00;
inline constexpr Color kLime = 0x00FF00;
inline constexpr Color kBlue = 0xFF0000;
inline constexpr Color kSkyBlue = 0xF0CAA6;
inline constexpr Color kPurple = 0x800080;
inline constexpr Color kTeal = 0x808000;
inline constexpr Color kMaroon = 0x000080;
inline constexpr Color kCream = 0xF0FBFF;
inline constexpr Color kOlive = 0x008080;
inline constexpr Color kGray = 0x808080;
inline constexpr Color kNavy = 0x800000;
inline constexpr Color kGreen = 0x008000;
// Red 0x3A, green 0x6E, blue 0xA5.
inline constexpr Color kSteelBlue = 0xA56E3A;

// Handle colour by engine slot: a 14-colour cycle, three times over, so the
// high-pass handle (slot 10) is cream and the low-pass handle (slot 11) olive.
inline constexpr std::array<Color, 42> BandColors = [] {
    constexpr Color cycle[14] = {kRed,    kYellow, kFuchsia, kAqua,  kLime,  kBlue, kSkyBlue,
                                 kPurple, kTeal,   kMaroon,  kCream, kOlive, kGray, kNavy};
    std::array<Color, 42> colours{};
    for (int i = 0; i < 42; ++i)
        colours[i] = cycle[i % 14];
    return colours;
}();

// Total-curve colour by channel index (0..33).
inline constexpr std::array<Color, 34> ChannelColors = [] {
    constexpr Color analogIn[8] = {kMaroon, kGreen, kOlive, kNavy,
                                   kPurple, kTeal,  kSteelBlue, kGray};
    constexpr Color danteIn[8] = {kRed,     kLime, kYellow,  kBlue,
                                  kFuchsia, kAqua, kSkyBlue, kCream};
    std::array<Color, 34> colours{};
    for (int i = 0; i < 8; ++i) {
        colours[i] = analogIn[i];
        colours[8 + i] = danteIn[i];
        colours[18 + i] = danteIn[i];
        colours[26 + i] = analogIn[i];
    }
    colours[16] = kPurple;
    colours[17] = kTeal;
    return colours;
}();

} // namespace dsp

#pragma once
// The static transfer curves of the gate and compressor windows as points
// (input dB, output dB), and the compressor ratios. Pure and free of any
// control, so the curves are checked as tables; TransferPlot.h puts them on
// a plot. Values are doubles and are not snapped to the 0.5 dB grid.

#include <array>
#include <charconv>
#include <cstddef>
#include <string>

namespace transfer {

struct Point {
    double X;
    double Y;
    friend bool operator==(const Point&, const Point&) = default;
};

// What a plot shows: a three-point curve (channel 0) and the threshold dot
// (channel 1).
struct Points {
    std::array<Point, 3> Curve;
    Point Dot;
    friend bool operator==(const Points&, const Points&) = default;
};

// Both axes run from -100 dB over 120 dB.
inline constexpr double kAxisMin = -100.0;
inline constexpr double kAxisSpan = 120.0;
inline constexpr double kAxisTop = kAxisMin + kAxisSpan;

// Compressor ratios by RatioIndex. The last entry, "Limit", stands a little
// above 20.0 so that a typed ratio above 20 still finds an index.
inline constexpr std::size_t kRatioCount = 16;
inline constexpr int kLimitIndex = 15;
inline constexpr std::array<double, kRatioCount> RatioTable{1.0, 1.1, 1.3, 1.5, 1.7, 2.0,  2.5,  3.0,
                                                            3.5, 4.0, 5.0, 6.0, 8.0, 10.0, 20.0, 20.1};
inline constexpr std::array<const char*, kRatioCount> RatioTexts{"1.0", "1.1", "1.3", "1.5", "1.7",  "2.0",
                                                                 "2.5", "3.0", "3.5", "4.0", "5.0",  "6.0",
                                                                 "8.0", "10.0", "20.0", "Limit"};

// Text of a ratio index. An index read from a file or the unit may lie past
// the table; it shows as the ratio slider shows it, clamped to "Limit".
inline std::string RatioText(long index) {
    if (index < 0) index = 0;
    if (index > kLimitIndex) index = kLimitIndex;
    return RatioTexts[static_cast<std::size_t>(index)];
}

// A threshold slider counts half decibels.
inline constexpr double ThresholdDb(int position) { return position * 0.5; }

// The threshold as its edit shows it: one decimal, always a sign ("+0.0",
// "-10.5"), "." whatever the desktop's locale.
inline std::string ThresholdText(int position) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, ThresholdDb(position), std::chars_format::fixed, 1);
    if (ec != std::errc{}) return {};
    return (position >= 0 ? "+" : "") + std::string(text, end);
}

// The dot sits just right of and below the threshold point.
inline constexpr Point ThresholdDot(double t) { return {t + 0.2, t - 0.4}; }

// Gate: above the threshold the output follows the input; at the threshold
// the line drops straight to the bottom of the plot.
inline constexpr Points GatePoints(double t) {
    return {{{{kAxisTop, kAxisTop}, {t, t}, {t, kAxisMin}}}, ThresholdDot(t)};
}

// Compressor: the diagonal below the threshold, slope 1/ratio above it, flat
// at "Limit". An index past the table counts as "Limit".
inline Points CompPoints(double t, int ratioIndex) {
    double rise = 0.0;
    if (ratioIndex < kLimitIndex) {
        const double ratio = RatioTable[static_cast<std::size_t>(ratioIndex < 0 ? 0 : ratioIndex)];
        rise = (kAxisTop - t) / ratio;
    }
    return {{{{kAxisTop, t + rise}, {t, t}, {kAxisMin, kAxisMin}}}, ThresholdDot(t)};
}

// What a window shows before its first load: the gate at -90 dB, the
// compressor as the plain diagonal with the dot near its top.
inline constexpr Points GateSeed() { return GatePoints(-90.0); }
inline constexpr Points CompSeed() {
    return {{{{kAxisTop, kAxisTop}, {-10.0, -10.0}, {kAxisMin, kAxisMin}}}, {19.8, 20.4}};
}

} // namespace transfer

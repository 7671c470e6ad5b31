#pragma once
// The value texts of the effect window's echo and reverb sliders, and the
// four words of their records. Pure functions, tested as tables.

#include "device/ModelRecords.h"

#include <array>
#include <cstdint>
#include <string>

namespace effect {

// How a slider's position is written into its value field.
enum class ValueText {
    Plain,         // "70"
    Milliseconds,  // "200 ms"
    ReverbTime,    // the reverb time rule below
};

// Reverb time of a slider position 0..199: (p + 1)^2 tenths of a
// millisecond, as "0.4 ms" below 1 ms, whole milliseconds below a second
// ("864 ms"), else seconds with two decimals ("1.00 s").
std::string ReverbTimeText(int position);
std::string FormatValue(ValueText rule, int position);

// The records as their four words in record order, and back.
using Words = std::array<std::uint16_t, 4>;
Words WordsOf(const EchoParams& echo);
Words WordsOf(const ReverbParams& reverb);
EchoParams EchoOf(const Words& words);
ReverbParams ReverbOf(const Words& words);

} // namespace effect

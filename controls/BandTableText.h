#pragma once
// Texts and typed entries of the band table: how a row's values are written
// into its fields and how a typed field is read back into a stored value.

#include <optional>
#include <string>

namespace bandtext {

// "%4.2fKHz" of kHz from 1000 Hz up, "%4.1fHz" below.
std::string FormatFrequency(double hz);
// "%1.2f" of the Q of a Q code; a code outside 0..100 is clamped first.
std::string FormatQ(int qCode);
// "%1.1fdB".
std::string FormatGain(double db);
// A number rounded to 15 significant digits in fixed notation, without
// trailing zeros and without a point when whole: "1.5", "-12", "0".
std::string FormatGeneral(double v);
// The same followed by "dB": the gain texts of the tables that show a gain
// as it was given ("1.25dB", "0dB").
std::string FormatGeneralGain(double db);

// How a table writes a frequency's grid offset before it looks at the first
// decimal: with two decimals, rounded to three significant digits first, or
// with up to 15 significant digits.
enum class OffsetDigits { TwoDecimals, ThreeSignificant, FifteenSignificant };

// Offset from 1 kHz in grid steps of a frequency given by program code:
// away from zero when the first decimal of the offset, written as `digits`
// says, is 6 or more, toward zero otherwise. A frequency that is not a
// positive number gives the lowest offset, -170; the result stays within
// +-100000.
int SnapFrequencyOffset(double hz, OffsetDigits digits = OffsetDigits::TwoDecimals);

// Gain tenths of a setter's dB value: truncated (the single-value setter) or
// rounded at the hundredths (the whole-row setter).
int TruncateGainTenths(double db);
int RoundGainTenths(double db);
// Half-dB steps of a setter's dB value, truncated.
int TruncateHalfSteps(double db);

// A typed entry: the value to store, or nothing when the text is refused.
// Frequency: the frequency index 0..300 (not offset by 170).
std::optional<int> ParseTypedFrequency(std::string text);
// Q: the Q code 0..100; on leaving the field the Q is first held within
// 0.4..128, on Enter it is converted as typed.
std::optional<int> ParseTypedQ(const std::string& text, bool onExit);
// Gain: tenths of a dB, -120..120.
std::optional<int> ParseTypedGain(std::string text);
// Gain on the half-dB grid: half-dB steps, -24..24, toward zero. A point
// must have a digit after it, and a first decimal below 5 a whole number
// before it (".3" and "-.3" are refused, ".5" is 1 step). `plainNumber`
// also refuses a comma and a text that does not read whole as a number
// ("1-2"); without it they read as far as they form a number.
std::optional<int> ParseTypedHalfGain(std::string text, bool plainNumber);

} // namespace bandtext

#pragma once
// The value conversions every processing window shares through the main
// window: hertz, decibels and Q to the codes of the model and back, the gain
// text of the strips and the matrix, and the field edits of the dynamics
// records. Pure functions, no windows, so they are tested as tables.
//
// The band-table controls (dsp/BandConversions.h) convert typed values with
// constants of their own (Q ratio 1.0594, a cap on the Q code, another
// rounding of the frequency index). The two sets stay apart on purpose: each
// path keeps producing the codes it always has.

#include "device/ModelRecords.h"

#include <string>
#include <string_view>

namespace conv {

// 2^(1/30): one frequency index is a thirtieth of an octave.
inline constexpr double kFreqStepRatio = 1.023373891996775;
inline constexpr int kFreqIndexOf1kHz = 170;
inline constexpr double kQStepRatio = 1.0596;
inline constexpr double kQReference = 128.0;
inline constexpr int kMaxQCode = 100;
// Equaliser gain codes count 0.1 dB from -12 dB.
inline constexpr int kPeqGainCodeOffset = 120;
// Thresholds are half decibels from -90 dB.
inline constexpr int kThresholdOffset = 180;

// Q code of a Q: 100 for Q 128, 0 for Q 0.4; not capped (a Q above 128 gives
// a code above 100), the callers clamp to 0..100.
int QToCode(double q);
// Equaliser gain code of a gain in dB, truncated toward zero; not capped.
int PeqGainToCode(double dB);
double PeqCodeToGain(int code);
// Frequency index of a frequency in Hz: 170 for 1 kHz; not capped, the
// callers keep it in 0..300.
int FreqToIndex(double hz);
double IndexToFreq(int index);

// The two rounding rules behind QToCode and FreqToIndex, on the unrounded
// step counts. A count with a fraction of exactly one half goes up for Q
// and stays for the frequency index.
int RoundQSteps(double n);
int RoundFreqSteps(double x);

// Text of a gain slider position (GainCode - 280, or a crosspoint position,
// -280..+120): 0.1 dB steps from -200 up, 0.5 dB steps below. The mode is
// accepted for the callers' sake and changes nothing.
std::string FormatGain(int position, int mode);

// Changes one field of a dynamics record as the windows' sliders give it:
// 0 the threshold (in half decibels, stored with its offset), then
// compressor 1 attack, 2 release, 3 ratio; gate 1 attack, 2 release, 3 hold.
// Fields keep the low 16 bits of the value. Returns false, leaving the
// record alone, for any other selector.
bool SetCompField(CompParams& params, int which, int value);
bool SetGateField(GateParams& params, int which, int value);

// Display text (UTF-8) to the bytes the unit and the files keep, in the
// Windows-1252 code page; a character the code page lacks becomes '?'.
// The bytes come in a string of their own, so c_str() ends them with a NUL.
std::string WideToAnsi(std::string_view text);

// True when every character is a digit or a full stop; an empty text is
// true. The number of full stops is not checked.
bool IsNumberText(std::string_view text);

} // namespace conv

using conv::IsNumberText;

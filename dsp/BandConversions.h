#pragma once

#include <array>

namespace dsp {

// Conversions of the band-table controls between typed values and the codes
// they store. The main window converts the same codes with constants of its
// own (Q ratio 1.0596, no cap on the Q code, another rounding of the
// frequency index); the two sets are kept apart on purpose, so that each
// control keeps the codes it has always produced.

// Frequency index grid step: 1/30 octave, index 170 = 1000 Hz.
inline constexpr double FreqRatio = 1.023373891996775;
// Ratio between neighbouring Q codes on the ideal grid 128 / QRatio^(100 - code).
inline constexpr double QRatio = 1.0594;

inline constexpr int kMaxFreqIndex = 300;
inline constexpr int kMaxQCode = 100;

// Q value by Q code (0 .. 100). The values were rounded by hand and follow
// the ideal grid only roughly, so they are stored, not computed.
extern const std::array<double, 101> QTable;

// Frequency index (0 .. 300) of a typed frequency, in kHz when kilo is
// non-zero. A value that is not a positive number gives 0.
int BandFreqToIndex(double value, int kilo);

// Frequency in Hz of an index; any index is accepted.
double BandIndexToFreq(int index);

// Q code of a typed Q. Not capped above 100 for Q beyond 128 (the controls
// clamp); a Q that is not a positive number gives 0, the widest.
int BandQToCode(double q);

} // namespace dsp

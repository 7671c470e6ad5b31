#pragma once
// The texts the equaliser and crossover windows show for the codes they
// store: a frequency of the 1/30-octave grid, an equaliser gain, a Q.

#include <string>

namespace eqtext {

// "1.00K" from 1000 Hz up, else "977.2".
std::string Frequency(double hz);
// As Frequency, but below 1000 Hz with a leading blank (" 977.2"): what the
// crossover steps and corner drags write.
std::string StepFrequency(double hz);
// "+0.0", "-0.1": a sign always; a gain of zero reads "+0.0".
std::string Gain(double dB);
// "0.71", "128.00".
std::string Q(double q);

} // namespace eqtext

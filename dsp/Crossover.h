#pragma once

#include "dsp/Plot.h"

#include <array>

namespace dsp {

// Slope of a high-pass or low-pass (0 " Bypass" .. 20 "LK -48dB"), as the
// slope combos list them.
inline constexpr int kCrossoverTypeCount = 21;

// Design row of each crossover type: 0 flat, 1-8 Butterworth order 1-8,
// 9-16 Bessel order 1-8, 17-20 Linkwitz-Riley 12, 24, 36 and 48 dB/octave.
inline constexpr std::array<int, kCrossoverTypeCount> CrossoverRowMap = {
    0, 1, 9, 2, 10, 17, 3, 11, 4, 12, 18, 5, 13, 6, 14, 19, 7, 15, 8, 16, 20};

// Butterworth rows 1-8: a first-order stage (1) or none (0), then A of up to
// four stages s^2 + A s + 1 (0: no stage).
extern const std::array<std::array<float, 5>, 9> ButterworthTable;

struct BesselPair {
    float A;
    float B;
};
// Bessel rows 9-16 (index 0 is row 9): the first-order stage's A (0: none),
// then (A, B) of up to four stages B s^2 + A s + 1 (A = 0: no stage).
extern const std::array<std::array<BesselPair, 5>, 8> BesselTable;

// The slope texts of the combos, by crossover type.
extern const std::array<const char*, kCrossoverTypeCount> CrossoverTypeNames;

// Builds the high-pass (slot slotBase) or low-pass (slotBase + 1) total of
// the engine for the slope and frequency, using slots slotBase + 3 ..
// slotBase + 7 as stages, and places its "HPF"/"LPF" handle at 0 dB. Does not
// sum. A type outside 0..20 builds the flat total; a slotBase that leaves no
// room for the stages builds nothing.
void BuildCrossoverCurve(Plot& plot, bool highPass, int crossoverType, double frequencyHz,
                         int slotBase);

// A channel's crossover setting as the equaliser windows read it from the
// device model, with the frequencies already in Hz.
struct CrossoverSetting {
    int highPassType = 0;
    double highPassHz = 0.0;
    int lowPassType = 0;
    double lowPassHz = 0.0;
};

// Rebuilds one direction from the channel's setting (the frequency passes
// through single precision, as the windows hand it over) and sums with the
// given colour index: 0, or the Dante output windows' channel index.
void RecalcHighPass(Plot& plot, const CrossoverSetting& setting, int colourIndex);
void RecalcLowPass(Plot& plot, const CrossoverSetting& setting, int colourIndex);

} // namespace dsp

#pragma once

// The channel the curve benches and the instruction count work on.

#include "dsp/Crossover.h"
#include "dsp/Plot.h"

namespace channel {

// Takes every curve and keeps the last one where the compiler cannot see
// it go unused.
struct NullPlot : dsp::PlotTarget {
    const double* volatile last = nullptr;
    bool FFTDraw(const double* y, int, int, dsp::Color, int) override
    {
        last = y;
        return true;
    }
    void DrawBlock(double, double, dsp::Color, int, bool, int) override {}
    int SetBlockParameter(int index, double, double, double, int) override { return index; }
    void DrawParam(int, double, double, float, double, dsp::Color) override {}
    void DrawCurveFill(int, const double*, int) override {}
    bool SetCurveDisplay(bool on) override { return on; }
};

struct Band {
    double gain, freq, q;
    int type;
};

// An output channel as a user sets one up: five active bands, a 24 dB
// Butterworth high-pass and a 24 dB Linkwitz-Riley low-pass, the steepest
// slopes the windows offer.
inline constexpr Band kBands[5] = {
    {4.5, 63.0, 0.71, 1}, {-3.0, 250.0, 2.0, 0}, {2.5, 1000.0, 1.41, 0},
    {-6.0, 4000.0, 4.5, 0}, {3.0, 10000.0, 0.71, 2}};
inline constexpr int kHighPassType = 8;  // "BW -24dB"
inline constexpr int kLowPassType = 10;  // "LK -24dB"

inline void SetBand(dsp::Plot& plot, int i, double gainOffset)
{
    const Band& b = kBands[i];
    dsp::SetSection(plot.Section(i), b.gain + gainOffset, b.freq, b.q,
                    dsp::BandSectionKind(b.type, false));
    plot.DrawBandHandle(i, static_cast<float>(b.gain + gainOffset), 1);
}

// Every section and both crossover totals get new parameters at each
// `step`, so that nothing an engine may keep from the previous call is
// reusable: this measures the full recompute of a channel.
inline void RecomputeChannel(dsp::Plot& plot, int step)
{
    const double offset = 0.01 * (step & 1);
    for (int i = 0; i < 5; ++i)
        SetBand(plot, i, offset);
    dsp::BuildCrossoverCurve(plot, true, kHighPassType, 80.0 + offset, 10);
    dsp::BuildCrossoverCurve(plot, false, kLowPassType, 16000.0 + offset, 10);
    plot.SumSections(18);
}

// One drag step on band 3 of a set-up channel: that band is redesigned with
// the step's gain offset and the channel summed.
inline void BandChange(dsp::Plot& plot, double offset)
{
    SetBand(plot, 2, offset);
    plot.SumSections(18);
}

// The next gain offset of a drag: 0.1 dB steps over 2 dB, then back.
inline double NextOffset(double offset)
{
    return offset > 2.0 ? 0.0 : offset + 0.1;
}

} // namespace channel

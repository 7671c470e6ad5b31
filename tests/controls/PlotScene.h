#pragma once
// An equaliser window's plot as the windows set it up, with five bands, a
// high-pass and a low-pass drawn by the response engine.
#include "dsp/Crossover.h"
#include "dsp/Plot.h"
#include "dsp/PlotColors.h"
#include "controls/LMyFFTDrawPhase.h"

namespace scene {

inline LMyFFTDrawPhase::Props WindowPlotProps()
{
    return {.Color = clBlack,
            .AxisColor = RGBColor(88, 88, 88),
            .GridColor = RGBColor(44, 44, 44),
            .XMin = 966,
            .XMax = 3940,
            .YMin = -18,
            .YMax = 18,
            .YLabelScale = 1.0,
            .XAutoScale = false,
            .YAutoScale = false,
            .YLabelPrecision = 5,
            .VertTickLength = 0,
            .HorzTickLength = 0,
            .NumVertGrid = 10,
            .NumHorzGrid = 11,
            .YLabel = "dB",
            .PlotTitleFont = TFont{.Name = "Tahoma", .Height = -11, .Color = clLime},
            .AxisTitleFont = TFont{.Name = "Tahoma", .Height = -11, .Color = clLime},
            .AxisLabelFont = TFont{.Name = "Tahoma", .Height = -11, .Color = RGBColor(180, 180, 180)},
            .MouseCoordFont = TFont{.Name = "Tahoma", .Height = -11, .Color = clLime},
            .FFTNuimber = LMyFFTDrawPhase::n4096,
            .SampleRate = LMyFFTDrawPhase::n96000};
}

struct Band {
    double gain, freq, q;
    int kind;  // section kind: 1 peak, 2 low shelf, 3 high shelf
    int type;  // band type of the annotation
};
inline constexpr Band kBands[5] = {{4.0, 80.0, 0.7, 2, 1},
                                   {-5.0, 250.0, 1.4, 1, 0},
                                   {6.0, 1200.0, 2.0, 1, 0},
                                   {-3.5, 4000.0, 3.0, 1, 0},
                                   {3.0, 10000.0, 0.7, 3, 2}};
inline constexpr int kSelected = 2;

// Draws the scene into the plot: the engine's total, its handles, the
// selected band's annotation and area. Returns nothing; the plot holds it.
inline void Draw(dsp::Plot& plot, LMyFFTDrawPhase& fft, bool phase)
{
    plot.SetPhaseMode(phase);
    fft.SetNumHorzGrid(phase ? 7 : 11);
    fft.SetYLabel(phase ? "" : "dB");
    fft.SetYLabelScale(phase ? 10 : 1);
    for (int b = 0; b < 5; ++b) {
        const Band& band = kBands[b];
        dsp::SetSection(plot.Section(b), band.gain, band.freq, band.q, band.kind);
        plot.DrawBandHandle(b, static_cast<float>(band.gain), 1);
    }
    dsp::BuildCrossoverCurve(plot, true, 10, 35.0, 10);   // "LK -24dB"
    dsp::BuildCrossoverCurve(plot, false, 3, 18000.0, 10); // "BW -12dB"
    plot.SumSections(0);
    const Band& sel = kBands[kSelected];
    plot.ShowSelectedBand(sel.type, kSelected, static_cast<float>(sel.gain), static_cast<float>(sel.q), true);
    fft.UpdateCurvePage();
}

} // namespace scene

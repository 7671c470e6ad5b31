#pragma once
// The summed curve of an equaliser or crossover window in the colour its
// drawing asks for. The plot keeps the colour a curve key was first drawn
// with; the windows draw the sum in the channel's colour after a band
// change and in colour 0 otherwise, so the colour is set on every drawing.

#include "dsp/Plot.h"
#include "dsp/PlotColors.h"
#include "controls/LMyFFTDrawPhase.h"

// The total curve already summed takes the colour of `colourIndex`.
inline void ColourTotalCurve(LMyFFTDrawPhase& draw, int colourIndex) {
    const bool known = colourIndex >= 0 && colourIndex < static_cast<int>(dsp::ChannelColors.size());
    draw.SetPlotColor(dsp::ChannelColors[known ? colourIndex : 0], dsp::Plot::kTotalKey);
}

inline void SumTotalCurve(dsp::Plot& plot, LMyFFTDrawPhase& draw, int colourIndex) {
    plot.SumSections(colourIndex);
    ColourTotalCurve(draw, colourIndex);
}

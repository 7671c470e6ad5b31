#pragma once
// The response plot the equaliser and the crossover windows show alike: the
// ±18 dB and 20 Hz .. 20 kHz axes and grid, 4096-point curves at 96 kHz,
// and handles dragged through the window's own mouse handlers. A window
// adds its fonts and size.

#include "controls/LMyFFTDrawPhase.h"

namespace responseplot {

template <class Window>
LMyFFTDrawPhase::Props Props(Window* w) {
    return {.Color = clBlack, .AxisColor = RGBColor(88, 88, 88), .GridColor = RGBColor(44, 44, 44), .XMin = 966,
            .XMax = 3940, .YMin = -18, .YMax = 18, .YLabelScale = 1.0, .XAutoScale = false, .YAutoScale = false,
            .YLabelPrecision = 5, .VertTickLength = 0, .HorzTickLength = 0, .NumVertGrid = 10, .NumHorzGrid = 11,
            .YLabel = "dB", .FFTNuimber = LMyFFTDrawPhase::n4096, .SampleRate = LMyFFTDrawPhase::n96000,
            .OnMouseDown = Method(w, &Window::fftDrawMouseDown),
            .OnMouseMove = Method(w, &Window::fftDrawMouseMove),
            .OnMouseUp = Method(w, &Window::fftDrawMouseUp),
            // Another window took the mouse before the release: the drag ends
            // as a release ends it, or later moves would go on changing the unit.
            .OnCaptureLost = [w](TObject*) { w->FDragIndex = -1; }};
}

// Adds the plot to `parent`. The windows drag handles with the mouse; the
// plot's own panning and zooming would move the axes under them.
inline LMyFFTDrawPhase* Add(TWinControl* parent, TPlace at, const LMyFFTDrawPhase::Props& props) {
    LMyFFTDrawPhase* plot = parent->Add<LMyFFTDrawPhase>("fftDraw", at, props);
    plot->MouseControl = false;
    return plot;
}

} // namespace responseplot

#pragma once
// Where the pointer stands on a response plot, as the equaliser and
// crossover windows read it to catch a handle and to drag one. The pointer
// is taken relative to the plot area where the control draws it (PlotRect),
// so a handle is caught where it shows and does not jump when grabbed.

class LMyFFTDrawPhase;

namespace plotpointer {

// Whether the pointer at (X, Y) catches the handle of `slot`, drawn at
// `handleDb`: its column within 4 pixels of the handle's (both scaled by
// `columnScale` first) and its row within the handle's level band.
bool HitsHandle(const LMyFFTDrawPhase& draw, int slot, double handleDb, int X, int Y, double columnScale = 1.0);

// The column scale of the hover test: at 96 dpi the cross shows a little
// nearer a handle than a press catches it.
double HoverScale();

// The frequency of the 1/30-octave grid under column X, held to
// 19.7 .. 20160 Hz, also beyond the plot's edges.
double GridFrequencyAt(const LMyFFTDrawPhase& draw, int X);

} // namespace plotpointer

#pragma once
// Where the pointer stands on a response plot, as the equaliser and
// crossover windows read it to catch a handle and to drag one. The pointer
// is taken relative to the plot area where the control draws it (PlotRect),
// so a handle is caught where it shows and does not jump when grabbed.

#include <functional>

class LMyFFTDrawPhase;

namespace plotpointer {

// Where the pointer last moved over a plot: a move to the same place again
// changes nothing.
class LastMove {
public:
    // True when (X, Y) is not where the last move was; then it is.
    bool IsNew(int X, int Y) {
        if (X == FX && Y == FY) return false;
        FX = X;
        FY = Y;
        return true;
    }

private:
    int FX = 0;
    int FY = 0;
};

// Whether the pointer at (X, Y) catches the handle of `slot`, drawn at
// `handleDb`: its column within 4 pixels of the handle's (both scaled by
// `columnScale` first) and its row within the handle's level band.
bool HitsHandle(const LMyFFTDrawPhase& draw, int slot, double handleDb, int X, int Y, double columnScale = 1.0);

// The cross over the plot while the pointer is over one of the handles
// `hits` finds for a column scale, the arrow elsewhere. At 96 dpi the cross
// shows a little nearer a handle than a press catches it.
void ShowHoverCursor(LMyFFTDrawPhase& draw, const std::function<bool(double columnScale)>& hits);

// The frequency of the 1/30-octave grid under column X, held to
// 19.7 .. 20160 Hz, also beyond the plot's edges.
double GridFrequencyAt(const LMyFFTDrawPhase& draw, int X);

} // namespace plotpointer

#pragma once

#include <cstdint>

namespace dsp {

// 0x00BBGGRR, the colour layout of the window system the plot control draws with.
using Color = std::uint32_t;

// What the response engine needs of a response plot. The plot control of the
// user interface implements it; the engine holds it without owning it and
// never repaints: the windows copy the plot page to the screen themselves.
class PlotTarget {
public:
    virtual ~PlotTarget() = default;

    // Curve of n points at x = 0 .. n-1, replacing any earlier curve with the
    // same key. Returns true when a curve was replaced.
    virtual bool FFTDraw(const double* y, int n, int key, Color colour, int style) = 0;

    // Places handle `index` at grid position x and level y (dB).
    // Shapes: 0 square, 1 band circle, 2 "LPF", 3 "HPF".
    virtual void DrawBlock(double y, double x, Color colour, int index, bool hidden,
                           int shape) = 0;

    // The values shown next to handle `index`; returns the index.
    virtual int SetBlockParameter(int index, double freq, double gain, double q, int kind) = 0;

    // Annotation of the selected filter.
    virtual void DrawParam(int type, double gain, double x, float freq, double q,
                           Color colour) = 0;

    // Translucent area under the selected filter's curve (n at most 4096).
    virtual void DrawCurveFill(int type, const double* curve, int n) = 0;

    // Shows or hides the selected filter's annotation and area; returns `on`.
    virtual bool SetCurveDisplay(bool on) = 0;
};

} // namespace dsp

#pragma once
// Where a user points on an equaliser window's plot, in the plot control's
// pixels: a handle as the plot draws it, the row that a drag reads as a gain
// code, the column that it reads as a frequency index.

#include "app/FMain.h"
#include "app/Globals.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace eqtest {

inline TPoint handleAt(const TPeqWindow& w, int slot) {
    const TRect area = w.fftDraw->PlotRect();
    const TPoint p = w.fftDraw->GetBlockPos(slot);
    return {area.Left + p.X, area.Top + p.Y};
}

// The row whose level, as a drag reads it for a band at 0 dB or above,
// gives the gain code.
inline std::optional<int> rowForGainCode(const TPeqWindow& w, int code) {
    const TRect area = w.fftDraw->PlotRect();
    const int H = w.fftDraw->GetPlotHeight();
    for (int y = area.Top - 40; y < area.Top + H + 40; ++y) {
        const double d = std::clamp(-18.0 + double(y - area.Top) / H * 36.0, -12.0, 12.0);
        if (120 + static_cast<int>(std::trunc(-d * 10)) == code) return y;
    }
    return std::nullopt;
}

// The first column a drag reads as the frequency index.
inline std::optional<int> columnForIndex(const TPeqWindow& w, int index) {
    const TRect area = w.fftDraw->PlotRect();
    const int W = w.fftDraw->GetPlotWidth();
    for (int x = area.Left; x < area.Left + W; ++x) {
        const double v = 966 + double(x - area.Left) / W * (3940 - 966);
        if (fmMain->FreqToIndex(std::pow(10.0, v * std::log10(48000.0) / 4096)) == index) return x;
    }
    return std::nullopt;
}

// The plot's keys, given as the user gives them: a press and a release,
// with no move between, on band `band`'s handle (the plot selects the band
// it catches there, and sends nothing). False when the plot does not hold
// the keys after it: the handle lies off the plot, or a corner's handle
// over it took the press.
inline bool clickBandHandle(TPeqWindow& w, int band) {
    const TRect area = w.fftDraw->PlotRect();
    const TPoint at = handleAt(w, band);
    if (at.X < area.Left || at.X >= area.Right || at.Y < area.Top || at.Y >= area.Bottom) return false;
    TestDriver::MouseDown(w.fftDraw, at.X, at.Y);
    TestDriver::MouseUp(w.fftDraw, at.X, at.Y);
    return w.edFocus->Focused();
}

// Band 1's handle pressed, moved 30 pixels past the plot's top-left corner,
// then past its bottom-right one, and released there: on the way the fields
// show the ends of the frequency and gain ranges.
inline void dragBandOnePastTheCorners(TPeqWindow& w) {
    const TRect area = w.fftDraw->PlotRect();
    const int W = w.fftDraw->GetPlotWidth(), H = w.fftDraw->GetPlotHeight();
    TestDriver::MouseDown(w.fftDraw, handleAt(w, 0).X, handleAt(w, 0).Y);
    TestDriver::MouseMove(w.fftDraw, area.Left - 30, area.Top - 30);
    EXPECT_EQ(w.edPeqFrequency->Text(), "19.7");
    EXPECT_EQ(w.edPeqGain->Text(), "+12.0");
    TestDriver::MouseMove(w.fftDraw, area.Left + W + 30, area.Top + H + 30);
    EXPECT_EQ(w.edPeqFrequency->Text(), "20.16K");
    EXPECT_EQ(w.edPeqGain->Text(), "-12.0");
    TestDriver::MouseUp(w.fftDraw, area.Left + W + 30, area.Top + H + 30);
}

} // namespace eqtest

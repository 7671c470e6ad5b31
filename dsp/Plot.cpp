#include "dsp/Plot.h"

#include "dsp/CurveSum.h"
#include "dsp/PlotColors.h"

#include <cmath>

namespace dsp {

Plot::Plot(PlotTarget* draw) : FDraw(draw) {}

FilterSection& Plot::At(int slot) const
{
    std::unique_ptr<FilterSection>& section = FSections[slot];
    if (!section) {
        section = std::make_unique<FilterSection>();
        SetSection(*section, 0.0, 1000.0, 0.4, kHighShelf);
        section->PhaseMode = FPhaseMode;
        section->Direct = FDirect;
    }
    return *section;
}

void Plot::SetPhaseMode(bool phase)
{
    FPhaseMode = phase;
    for (auto& section : FSections)
        if (section)
            section->PhaseMode = phase;
}

void Plot::SetDirectEvaluation(bool direct)
{
    FDirect = direct;
    for (auto& section : FSections)
        if (section)
            section->Direct = direct;
}

void Plot::DrawBandHandle(int slot, float level, int shape)
{
    if (slot < 0 || slot >= kSlotCount || !FDraw)
        return;
    const FilterSection& s = At(slot);
    FDraw->DrawBlock(BoundedCurveValue(level), GridX(s.Freq), BandColors[slot], slot, false, shape);
    FDraw->SetBlockParameter(slot, BoundedCurveValue(s.Freq), BoundedCurveValue(s.Gain), BoundedCurveValue(s.Q), s.Kind);
}

void Plot::SumSections(int colourIndex)
{
    std::array<double, kGridPoints>& total = At(kTotalSlot).Curve;
    FSections[kTotalSlot]->ComputedFrom.reset();
    if (FDirect)
        SumSectionsDirect();
    else
        SumSectionsFast();
    if (!FDraw)
        return;
    const bool known = colourIndex >= 0 && colourIndex < static_cast<int>(ChannelColors.size());
    FDraw->FFTDraw(total.data(), kGridPoints, kTotalKey, ChannelColors[known ? colourIndex : 0], 0);
}

void Plot::SumSectionsFast()
{
    // A flat curve adds nothing, and most slots are flat.
    std::array<const double*, kLastSummedSlot + 1> curves;
    std::size_t count = 0;
    for (int slot = 0; slot <= kLastSummedSlot; ++slot)
        if (FSections[slot] && !FSections[slot]->Flat)
            curves[count++] = FSections[slot]->Curve.data();
    SumCurves(std::span(curves.data(), count), At(kTotalSlot).Curve.data(), FPhaseMode);
}

void Plot::SumSectionsDirect()
{
    std::array<double, kGridPoints>& total = At(kTotalSlot).Curve;
    total.fill(0.0);
    for (int slot = 0; slot <= kLastSummedSlot; ++slot) {
        const FilterSection& s = At(slot);
        for (int i = 0; i < kGridPoints; ++i)
            total[i] += s.Curve[i];
    }
    if (FPhaseMode) {
        // Two steps at most: a sum beyond +-90 (tens of degrees) stays outside
        // the axis, as the plot has always shown it.
        for (double& t : total) {
            if (t > 18) {
                t -= 36;
                if (t > 18)
                    t -= 36;
            } else if (t < -18) {
                t += 36;
                if (t < -18)
                    t += 36;
            }
        }
    }
}

void Plot::ShowSelectedBand(int type, int slot, float gain, float q, bool show)
{
    if (!FDraw)
        return;
    if (!show) {
        FDraw->SetCurveDisplay(false);
        return;
    }
    if (slot < 0)
        slot = 0;
    if (slot >= kSlotCount)
        return;
    const FilterSection& s = At(slot);
    FDraw->DrawParam(type, BoundedCurveValue(gain), GridX(s.Freq), static_cast<float>(BoundedCurveValue(s.Freq)),
                     BoundedCurveValue(q), kYellow);
    FDraw->DrawCurveFill(type, s.Curve.data(), kGridPoints);
    FDraw->SetCurveDisplay(true);
}

} // namespace dsp

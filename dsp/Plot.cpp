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

void Plot::ForgetSums()
{
    FSumKnown = false;
    FLoneChange = -1;
    FOthersSlot = -1;
}

void Plot::SetPhaseMode(bool phase)
{
    ForgetSums();
    FPhaseMode = phase;
    for (auto& section : FSections)
        if (section)
            section->PhaseMode = phase;
}

void Plot::SetDirectEvaluation(bool direct)
{
    ForgetSums();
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
    FDraw->SetBlockParameter(slot, BoundedFrequency(s.Freq), BoundedCurveValue(s.Gain), BoundedCurveValue(s.Q), s.Kind);
}

void Plot::SumSections(int colourIndex)
{
    std::array<double, kGridPoints>& total = At(kTotalSlot).Curve;
    if (FDirect)
        SumSectionsDirect();
    else
        SumSectionsFast();
    if (!FDraw)
        return;
    const bool known = colourIndex >= 0 && colourIndex < static_cast<int>(ChannelColors.size());
    FDraw->FFTDraw(total.data(), kGridPoints, kTotalKey, ChannelColors[known ? colourIndex : 0], 0);
}

Plot::SummedStamps Plot::StampsToSum() const
{
    SummedStamps stamps{};
    for (int slot = 0; slot <= kLastSummedSlot; ++slot)
        if (FSections[slot] && !FSections[slot]->Flat)
            stamps[slot] = FSections[slot]->Stamp;
    return stamps;
}

// Curves are added in slot order, ((c0 + c1) + c2) ..., skipping flat ones,
// except while one band is dragged: from its second step on, the total is
// the sum of the other curves, made once and kept, plus the band. Rounding
// cannot build up that way (each total is one addition away from exact sums
// of the curves as they are); the two orders differ in the last bits only.
// Any other change, and the first step of a drag, sums in slot order again.
void Plot::SumSectionsFast()
{
    FilterSection& total = At(kTotalSlot);
    const SummedStamps stamps = StampsToSum();
    const bool known = FSumKnown && total.Stamp == FTotalStamp;
    int changed = -1;
    int changes = 0;
    for (int slot = 0; slot <= kLastSummedSlot && known; ++slot) {
        if (stamps[slot] != FSummedStamps[slot]) {
            changed = slot;
            ++changes;
        }
    }
    if (known && changes == 0)
        return; // the total is still what the curves add up to

    std::array<const double*, kLastSummedSlot + 1> curves;
    std::size_t count = 0;
    if (known && changes == 1 && changed == FLoneChange) {
        bool othersKept = FOthersSlot == changed;
        for (int slot = 0; slot <= kLastSummedSlot && othersKept; ++slot)
            othersKept = slot == changed || stamps[slot] == FOthersStamps[slot];
        if (!othersKept) {
            if (!FOthers)
                FOthers = std::make_unique<GridCurve>();
            for (int slot = 0; slot <= kLastSummedSlot; ++slot)
                if (slot != changed && stamps[slot] != 0)
                    curves[count++] = FSections[slot]->Curve.data();
            SumCurves(std::span(curves.data(), count), FOthers->values.data(), false);
            FOthersSlot = changed;
            FOthersStamps = stamps;
            count = 0;
        }
        curves[count++] = FOthers->values.data();
        if (stamps[changed] != 0)
            curves[count++] = FSections[changed]->Curve.data();
    } else {
        for (int slot = 0; slot <= kLastSummedSlot; ++slot)
            if (stamps[slot] != 0)
                curves[count++] = FSections[slot]->Curve.data();
    }
    SumCurves(std::span(curves.data(), count), total.Curve.data(), FPhaseMode);
    CurveWritten(total);
    FSumKnown = true;
    FSummedStamps = stamps;
    FTotalStamp = total.Stamp;
    FLoneChange = known && changes == 1 ? changed : -1;
}

void Plot::SumSectionsDirect()
{
    ForgetSums();
    CurveWritten(At(kTotalSlot));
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
    FDraw->DrawParam(type, BoundedCurveValue(gain), GridX(s.Freq), static_cast<float>(BoundedFrequency(s.Freq)),
                     BoundedCurveValue(q), kYellow);
    FDraw->DrawCurveFill(type, s.Curve.data(), kGridPoints);
    FDraw->SetCurveDisplay(true);
}

} // namespace dsp

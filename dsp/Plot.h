#pragma once

#include "dsp/FilterSection.h"
#include "dsp/PlotTarget.h"

#include <array>
#include <cstdint>
#include <memory>

namespace dsp {

// The response of one channel's filters: one section per slot, each with its
// own curve, summed into the total and handed to the channel's plot.
//
// Slots: 0-4 equaliser bands, 10 high-pass total, 11 low-pass total,
// 12 the sum of slots 0-11, 13-17 crossover stages; the rest stay flat.
class Plot {
public:
    static constexpr int kSlotCount = 36;
    static constexpr int kHighPassSlot = 10;
    static constexpr int kLowPassSlot = 11;
    static constexpr int kTotalSlot = 12;
    static constexpr int kLastSummedSlot = 11;
    static constexpr int kTotalKey = 12;

    explicit Plot(PlotTarget* draw);
    Plot(const Plot&) = delete;
    Plot& operator=(const Plot&) = delete;

    // Switches every section's mode; recomputes nothing: the caller redesigns
    // what it shows and sums again.
    void SetPhaseMode(bool phase);
    bool GetPhaseMode() const { return FPhaseMode; }

    // Handle of the section in `slot` at height `level` dB (shape 1 band,
    // 2 low-pass, 3 high-pass). A slot outside the engine is ignored.
    void DrawBandHandle(int slot, float level, int shape);

    // Sums slots 0-11 into slot 12 and draws it with the colour of the given
    // channel index (an unknown index takes the colour of channel 0).
    void SumSections(int colourIndex);

    // Annotates the selected filter and fills the area of its curve, or with
    // show false only hides both. A negative slot means slot 0.
    void ShowSelectedBand(int type, int slot, float gain, float q, bool show);

    // Reference mode: every section is evaluated point by point and every
    // slot summed, as the curves are defined. For checking and measuring the
    // fast path only.
    void SetDirectEvaluation(bool direct);
    bool GetDirectEvaluation() const { return FDirect; }

    FilterSection& Section(int slot) { return At(slot); }
    const FilterSection& Section(int slot) const { return At(slot); }

    int FCount = kSlotCount;

private:
    // A section is made when it is first used: most slots of most windows'
    // plots never are, and every section carries a whole curve. One made late
    // is the flat section the plot starts with, in the plot's modes.
    FilterSection& At(int slot) const;
    using SummedStamps = std::array<std::uint64_t, kLastSummedSlot + 1>;
    SummedStamps StampsToSum() const;
    void SumSectionsFast();
    void SumSectionsDirect();
    void ForgetSums();

    bool FPhaseMode = false;
    bool FDirect = false;
    PlotTarget* FDraw = nullptr;
    mutable std::array<std::unique_ptr<FilterSection>, kSlotCount> FSections;

    // What the total was summed from (the stamps of the summed slots, 0 for
    // a flat one) and the total's own stamp then; valid while FSumKnown.
    bool FSumKnown = false;
    SummedStamps FSummedStamps{};
    std::uint64_t FTotalStamp = 0;
    // The slot that alone had changed at the last sum, or -1.
    int FLoneChange = -1;
    // The sum of every summed slot but FOthersSlot, from the curves with
    // FOthersStamps: a drag changes one band again and again, and the total
    // is then that sum plus the band.
    struct alignas(64) GridCurve {
        std::array<double, kGridPoints> values;
    };
    std::unique_ptr<GridCurve> FOthers;
    int FOthersSlot = -1;
    SummedStamps FOthersStamps{};
};

} // namespace dsp

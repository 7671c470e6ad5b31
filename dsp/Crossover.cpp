/*
 * Builds high-pass and low-pass crossover curves as cascades of first- and second-order stages. A
 * slope type is mapped to a design row, DesignRow turns the row into up to five stages from the
 * Butterworth and Bessel tables, and BuildCrossoverCurve designs each stage in its own plot slot
 * and adds their curves into the total. The Recalc functions narrow the frequency to single
 * precision, build one direction and then sum the plot, since building alone does not.
 */
#include "dsp/Crossover.h"

#include "dsp/CurveSum.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace dsp {

// Indexed directly by filter order. A is 1 / Q of its stage: row 4 holds 0.7654 and 1.8478, which
// are Qs of about 1.307 and 0.541.
const std::array<std::array<float, 5>, 9> ButterworthTable = {{
    {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, // row 0 is the flat bypass
    {1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.4142f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.7654f, 1.8478f, 0.0f, 0.0f},
    {1.0f, 0.618f, 1.618f, 0.0f, 0.0f},
    {0.0f, 0.5176f, 1.4142f, 1.9319f, 0.0f},
    {1.0f, 0.445f, 1.247f, 1.8019f, 0.0f},
    {0.0f, 0.3902f, 1.1111f, 1.6629f, 1.9616f},
}};

// Order n sits at index n - 1, one lower than in ButterworthTable, because there is no flat row
// here.
const std::array<std::array<BesselPair, 5>, 8> BesselTable = {{
    {{{1.0f, 0.0f}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {{{0.0f, 0.0f}, {1.3617f, 0.618f}, {0, 0}, {0, 0}, {0, 0}}},
    {{{0.756f, 0.0f}, {0.9996f, 0.4772f}, {0, 0}, {0, 0}, {0, 0}}},
    {{{0.0f, 0.0f}, {1.3397f, 0.4889f}, {0.7743f, 0.389f}, {0, 0}, {0, 0}}},
    {{{0.6656f, 0.0f}, {1.1402f, 0.4128f}, {0.6216f, 0.3245f}, {0, 0}, {0, 0}}},
    {{{0.0f, 0.0f}, {1.2217f, 0.3887f}, {0.9686f, 0.3505f}, {0.5131f, 0.2756f}, {0, 0}}},
    {{{0.5937f, 0.0f}, {1.0944f, 0.3395f}, {0.8304f, 0.3011f}, {0.4332f, 0.2381f}, {0, 0}}},
    {{{0.0f, 0.0f},
      {1.1112f, 0.3126f},
      {0.9754f, 0.2979f},
      {0.7202f, 0.2621f},
      {0.3728f, 0.2087f}}},
}};

// Must stay in step with CrossoverRowMap: type 5 is "LK -12dB" here and row 17 there.
const std::array<const char*, kCrossoverTypeCount> CrossoverTypeNames = {
    " Bypass",  "BW -6dB",  "BL -6dB",  "BW -12dB", "BL -12dB", "LK -12dB", "BW -18dB",
    "BL -18dB", "BW -24dB", "BL -24dB", "LK -24dB", "BW -30dB", "BL -30dB", "BW -36dB",
    "BL -36dB", "LK -36dB", "BW -42dB", "BL -42dB", "BW -48dB", "BL -48dB", "LK -48dB"};

namespace {

// Order 8 needs four second-order stages and the odd orders one first-order stage, which has entry
// 0 to itself in the table rows; hence five.
constexpr int kStageCount = 5;
constexpr double kStageQ = 0.05; // ignored by the prototype kinds

struct Stage {
    int kind = kUnity;
    float a = 0.0f;
    float b = 0.0f;
};

// The section kinds of one direction, so that DesignRow need not know whether it builds a
// high-pass or a low-pass.
struct Kinds {
    int firstOrder;
    int butterworth;
    int bessel;
};

// Stages of a design row in the order they are designed; flat stages keep kind 10.
struct Design {
    std::array<Stage, kStageCount> stages;
    std::array<int, kStageCount> order = {0, 1, 2, 3, 4};
};

// Table entries of zero leave their stage flat: row 7 gives a first-order stage, then A = 0.445,
// 1.247 and 1.8019, and stage 4 stays flat. A row outside 2 to 20 gives five flat stages.
Design DesignRow(int row, const Kinds& k)
{
    Design d;
    auto& st = d.stages;
    if (row >= 2 && row <= 8) {
        const auto& bw = ButterworthTable[row];
        if (bw[0] == 1.0f)
            st[0] = {k.firstOrder, 1.0f, 0.0f};
        for (int i = 1; i < kStageCount; ++i)
            if (bw[i] != 0.0f)
                st[i] = {k.butterworth, bw[i], 0.0f};
    } else if (row >= 9 && row <= 16) {
        const auto& bl = BesselTable[row - 9];
        if (bl[0].A != 0.0f)
            st[0] = {k.firstOrder, bl[0].A, 0.0f};
        for (int i = 1; i < kStageCount; ++i)
            if (bl[i].A != 0.0f)
                st[i] = {k.bessel, bl[i].A, bl[i].B};
    } else if (row >= 17 && row <= 20) {
        // Two equal Butterworth halves.
        d.order = {0, 2, 1, 3, 4};
        // Stages 0 and 2 form one half and stages 1 and 3 the other, so the order above designs
        // the first half before its repeat. Row 19 is two third-order halves: 18 + 18 = 36 dB per
        // octave.
        switch (row) {
        case 17:
            st[0] = st[1] = {k.firstOrder, 1.0f, 0.0f};
            break;
        case 18:
            st[0] = st[1] = {k.butterworth, ButterworthTable[2][1], 0.0f};
            break;
        case 19:
            st[0] = st[1] = {k.firstOrder, 1.0f, 0.0f};
            st[2] = st[3] = {k.butterworth, ButterworthTable[3][1], 0.0f};
            break;
        case 20:
            st[0] = st[1] = {k.butterworth, ButterworthTable[4][2], 0.0f};
            st[2] = st[3] = {k.butterworth, ButterworthTable[4][1], 0.0f};
            break;
        }
    }
    return d;
}

} // namespace

void BuildCrossoverCurve(Plot& plot, bool highPass, int crossoverType, double frequencyHz,
                         int slotBase)
{
    // The highest slot used is slotBase + 7, so slotBase + 8 may equal the slot count but not
    // exceed it.
    if (slotBase < 0 || slotBase + 3 + kStageCount > Plot::kSlotCount)
        return;
    const int totalSlot = highPass ? slotBase : slotBase + 1;
    const int firstStage = slotBase + 3;
    const int shape = highPass ? 3 : 2;
    const Kinds kinds = highPass ? Kinds{kProtoHighPass1, kProtoHighPass2, kProtoHighPass2General}
                                 : Kinds{kProtoLowPass1, kProtoLowPass2, kProtoLowPass2General};
    FilterSection& total = plot.Section(totalSlot);

    const bool known = crossoverType >= 0 && crossoverType < kCrossoverTypeCount;
    const int row = known ? CrossoverRowMap[crossoverType] : 0;
    // Flat and first-order Butterworth need only one section, so the total is designed directly
    // and the stage slots are not touched.
    if (row == 0 || row == 1) {
        const int kind = row == 0 ? kUnity : kinds.firstOrder;
        const float a = row == 0 ? 0.0f : 1.0f;
        SetPrototypeSection(total, 0.0, frequencyHz, kStageQ, kind, a, 0.0f);
        plot.DrawBandHandle(totalSlot, 0.0f, shape);
        return;
    }

    const Design design = DesignRow(row, kinds);
    const bool direct = plot.GetDirectEvaluation();
    // Last in design order, which for the Linkwitz-Riley rows is not index order; row 17 ends with
    // stage 1.
    int lastDesigned = -1;
    for (int k = 0; k < kStageCount; ++k) {
        const int stage = design.order[k];
        FilterSection& s = plot.Section(firstStage + stage);
        const Stage& st = design.stages[stage];
        if (st.kind == kUnity) {
            // Unused stages are reset on each build; otherwise a stage left from a steeper slope
            // would still be added to the total.
            SetPrototypeSection(s, 0.0, 1000.0, kStageQ, kUnity, 0.0f, 0.0f);
            continue;
        }
        lastDesigned = stage;
        // The Linkwitz-Riley rows design each Butterworth stage twice; the
        // second is the first one's curve, bit for bit, so it is copied.
        const int* twin = std::find_if(design.order.data(), design.order.data() + k, [&](int e) {
            const Stage& o = design.stages[e];
            return o.kind == st.kind && o.a == st.a && o.b == st.b;
        });
        // The search covers only stages already designed in this pass, so the slot copied from is
        // up to date. Direct evaluation designs every stage itself.
        if (!direct && twin != design.order.data() + k)
            s = plot.Section(firstStage + *twin);
        else
            SetPrototypeSection(s, 0.0, frequencyHz, kStageQ, st.kind, st.a, st.b);
    }

    // The total carries the parameters of its last stage for the plot's
    // annotation; its curve is the sum of the stages.
    const Stage& last = design.stages[lastDesigned < 0 ? 0 : lastDesigned];
    total.A = last.a;
    total.B = last.b;
    total.Gain = 0.0;
    total.Freq = frequencyHz;
    total.Q = kStageQ;
    total.Kind = last.kind;
    total.ComputedFrom.reset(); // its curve is not its own design's
    if (direct) {
        ComputeSectionCurve(total); // replaced below, as the plain path does
        total.Curve.fill(0.0);
        for (int stage = 0; stage < kStageCount; ++stage) {
            const FilterSection& s = plot.Section(firstStage + stage);
            for (int i = 0; i < kGridPoints; ++i)
                total.Curve[i] += s.Curve[i];
        }
        total.Flat = false;
    } else {
        std::array<const double*, kStageCount> curves;
        std::size_t count = 0;
        // Flat stages are left out of the sum; only the first count pointers are set, so the span
        // must stop there. If no stage is left, the total is marked flat.
        for (int stage = 0; stage < kStageCount; ++stage)
            if (!plot.Section(firstStage + stage).Flat)
                curves[count++] = plot.Section(firstStage + stage).Curve.data();
        SumCurves(std::span(curves.data(), count), total.Curve.data(), false);
        total.Flat = count == 0;
    }
    // Comes after both branches, once Curve and Flat have their final values.
    CurveWritten(total);
    plot.DrawBandHandle(totalSlot, 0.0f, shape);
}

namespace {

// The windows hand the frequency over in single precision; a value beyond
// its range must not be narrowed (undefined), it becomes an infinity, which
// the engine treats as outside the design.
double ThroughSingle(double hz)
{
    // 1e39 becomes an infinity here. NaN and infinities skip this branch, as their conversion to
    // float is defined.
    if (std::isfinite(hz) && std::fabs(hz) > FLT_MAX)
        return hz > 0 ? HUGE_VAL : -HUGE_VAL;
    // Rounds to the nearest float, so 1000.1 becomes about 1000.09998.
    return static_cast<float>(hz);
}

} // namespace

// The total lands in kHighPassSlot itself and the stages in the slots 3 to 7 above it. The build
// must come before the sum, which would otherwise use the old curve.
void RecalcHighPass(Plot& plot, const CrossoverSetting& setting, int colourIndex)
{
    BuildCrossoverCurve(plot, true, setting.highPassType,
                        ThroughSingle(setting.highPassHz), Plot::kHighPassSlot);
    plot.SumSections(colourIndex);
}

// The low-pass total goes to slotBase + 1, so the base passed is one below kLowPassSlot.
void RecalcLowPass(Plot& plot, const CrossoverSetting& setting, int colourIndex)
{
    BuildCrossoverCurve(plot, false, setting.lowPassType, ThroughSingle(setting.lowPassHz),
                        Plot::kLowPassSlot - 1);
    plot.SumSections(colourIndex);
}

} // namespace dsp

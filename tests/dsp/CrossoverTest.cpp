/*
 * Checks how crossover high-pass and low-pass curves are built, from corner levels and slopes to
 * phase, bypass and out-of-range types. A test gives a Plot a RecordingPlot as its target, runs
 * BuildCrossoverCurve, then reads the summed stages from slot 10 (high-pass) or 11 (low-pass) and
 * the handle from the target's blocks. A drawn curve reaches the target once SumSections runs,
 * which the Recalc functions do themselves. The phase mode has to be set before building, since
 * the curve is computed during the build.
 */
#include "dsp/Crossover.h"
#include "dsp/PlotColors.h"
#include "tests/dsp/RecordingPlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace dsp;

namespace {

constexpr int kCornerPoint = 2625; // 1000.15 Hz

// Returns a copy, so the values outlive the Plot and stay as they were when a later build
// overwrites the slot.
std::vector<double> Total(Plot& plot, bool highPass)
{
    const auto& c = plot.Section(highPass ? Plot::kHighPassSlot : Plot::kLowPassSlot).Curve;
    return {c.begin(), c.end()};
}

std::vector<double> Build(bool highPass, int type, double freq, bool phase = false)
{
    // Declared before the plot that points to it, so it is destroyed after it.
    RecordingPlot target;
    Plot plot(&target);
    plot.SetPhaseMode(phase);
    BuildCrossoverCurve(plot, highPass, type, freq, 10);
    return Total(plot, highPass);
}

// The curve at any frequency, read between the two nearest grid points.
double At(const std::vector<double>& curve, double freq)
{
    // The frequency must lie below the last grid point (about 47.87 kHz), or i + 1 runs past the
    // curve. GridX is never negative, so the cast rounds down. For 1000 Hz, x is 2624.94: i is
    // 2624 and the result takes 6 % of that point and 94 % of the next.
    const double x = GridX(freq);
    const int i = static_cast<int>(x);
    const double t = x - i;
    return curve[i] * (1 - t) + curve[i + 1] * t;
}

int OrderOf(int type)
{
    const char* name = CrossoverTypeNames[type];
    // Skips the family letters, the space and the minus sign: "LK -24dB" leaves "24dB", atoi stops
    // at the "d", and 24 / 6 gives order 4.
    return std::atoi(name + 4) / 6;
}

bool IsLinkwitzRiley(int type)
{
    return CrossoverTypeNames[type][0] == 'L';
}

} // namespace

TEST(Crossover, TypeTable)
{
    EXPECT_STREQ(CrossoverTypeNames[0], " Bypass");
    EXPECT_STREQ(CrossoverTypeNames[10], "LK -24dB");
    EXPECT_STREQ(CrossoverTypeNames[20], "LK -48dB");
    // Indexed by type. The values 0 to 20 occur once each, so no two types share a row.
    const int rows[21] = {0, 1, 9, 2, 10, 17, 3, 11, 4, 12, 18, 5, 13, 6, 14, 19, 7, 15, 8, 16, 20};
    for (int t = 0; t < 21; ++t)
        EXPECT_EQ(CrossoverRowMap[t], rows[t]);
}

// Butterworth and Bessel 3.01 dB down at their frequency (the eighth-order
// Bessel table 3.02), Linkwitz-Riley 6.02 dB, both directions.
TEST(Crossover, CornerLevels)
{
    // Taking the corner from the grid itself lets the level be read at one point, with no
    // interpolation error.
    const double corner = Grid().freq[kCornerPoint];
    for (int type = 1; type < kCrossoverTypeCount; ++type) {
        const double expected = IsLinkwitzRiley(type) ? -6.02 : (type == 19 ? -3.02 : -3.01);
        for (bool highPass : {true, false}) {
            const std::vector<double> curve = Build(highPass, type, corner);
            EXPECT_NEAR(curve[kCornerPoint], expected, 0.005)
                << CrossoverTypeNames[type] << (highPass ? " high-pass" : " low-pass");
        }
    }
}

// Far from the corner every slope falls by 6.02 dB per octave and order
// (Linkwitz-Riley counted by its total order); the low-pass is measured well
// below Nyquist, where the bilinear transform has not yet steepened it.
TEST(Crossover, SlopesPerOctave)
{
    for (int type = 1; type < kCrossoverTypeCount; ++type) {
        // For a 24 dB type this is 4 * 6.0206 = 24.08 dB.
        const double perOctave = 6.0206 * OrderOf(type);
        // The corners sit far from the measured octaves: 2000 Hz is 100 times the upper high-pass
        // reading, and 50 Hz is a twentieth of the lower low-pass one.
        const std::vector<double> hp = Build(true, type, 2000.0);
        const std::vector<double> lp = Build(false, type, 50.0);
        EXPECT_NEAR(At(hp, 20.0) - At(hp, 10.0), perOctave, 0.01 * OrderOf(type))
            << CrossoverTypeNames[type] << " high-pass";
        EXPECT_NEAR(At(lp, 1000.0) - At(lp, 2000.0), perOctave, 0.02 * OrderOf(type))
            << CrossoverTypeNames[type] << " low-pass";
    }
}

TEST(Crossover, FourthOrderButterworthDecadeFigures)
{
    // Type 8 is fourth order, so one decade from the corner it is down 4 * 20 = 80 dB.
    const std::vector<double> hp = Build(true, 8, 1000.0);
    const std::vector<double> lp = Build(false, 8, 1000.0);
    EXPECT_NEAR(At(hp, 100.0), -80.0, 0.05);
    // The bilinear transform steepens the low-pass towards Nyquist.
    EXPECT_NEAR(At(lp, 10000.0), -81.3, 0.05);
}

TEST(Crossover, BypassIsFlatWithItsHandleAtZeroDecibels)
{
    for (bool phase : {false, true}) {
        for (bool highPass : {true, false}) {
            RecordingPlot target;
            Plot plot(&target);
            plot.SetPhaseMode(phase);
            BuildCrossoverCurve(plot, highPass, 0, 250.0, 10);
            const int slot = highPass ? 10 : 11;
            for (double v : plot.Section(slot).Curve)
                ASSERT_EQ(v, 0.0);
            EXPECT_EQ(plot.Section(slot).Kind, kUnity);
            // An assertion that ends the test here, because the lines below index the first block.
            ASSERT_EQ(target.blocks.size(), 1u);
            EXPECT_EQ(target.blocks[0].y, 0.0);
            EXPECT_NEAR(target.blocks[0].x, GridX(250.0), 1e-12);
            EXPECT_EQ(target.blocks[0].index, slot);
            EXPECT_EQ(target.blocks[0].shape, highPass ? 3 : 2);
            EXPECT_EQ(target.blocks[0].colour, highPass ? 0xF0FBFFu : 0x008080u);
            EXPECT_TRUE(target.curves.empty()) << "the builder does not sum";
        }
    }
}

// A first-order filter has a single real pole and no damping to choose, so both families reduce to
// the same design and the curves must match bit for bit.
TEST(Crossover, FirstOrderButterworthAndBesselAgree)
{
    for (bool phase : {false, true})
        for (bool highPass : {true, false})
            EXPECT_EQ(Build(highPass, 1, 700.0, phase), Build(highPass, 2, 700.0, phase));
}

TEST(Crossover, TotalCarriesItsLastStage)
{
    RecordingPlot target;
    Plot plot(&target);
    BuildCrossoverCurve(plot, true, 8, 1000.0, 10);
    const FilterSection& hp = plot.Section(10);
    EXPECT_EQ(hp.Kind, kProtoHighPass2);
    EXPECT_EQ(hp.Freq, 1000.0);
    EXPECT_EQ(hp.Q, 0.05);
    // The field is single precision, so the literal needs its f suffix; the double 1.8478 would
    // not compare equal.
    EXPECT_EQ(hp.A, 1.8478f);
    EXPECT_EQ(target.parameters.at(0).kind, kProtoHighPass2);

    BuildCrossoverCurve(plot, false, 19, 5000.0, 10);
    const FilterSection& lp = plot.Section(11);
    EXPECT_EQ(lp.Kind, kProtoLowPass2General);
    EXPECT_EQ(lp.A, 0.3728f);
    EXPECT_EQ(lp.B, 0.2087f);

    BuildCrossoverCurve(plot, false, 15, 5000.0, 10); // LK -36: stage 3 is designed last
    EXPECT_EQ(plot.Section(11).Kind, kProtoLowPass2);
    EXPECT_EQ(plot.Section(11).A, 1.0f);
}

// The stages are shared work slots: a build must not pick up what an
// earlier, longer build of the other direction left in them.
TEST(Crossover, StagesLeftByTheOtherDirectionDoNotLeak)
{
    for (bool phase : {false, true}) {
        for (int shortType : {5, 10}) {
            for (int longType : {18, 19}) {
                RecordingPlot target;
                Plot plot(&target);
                plot.SetPhaseMode(phase);
                BuildCrossoverCurve(plot, true, longType, 3000.0, 10);
                // Taken before the low-pass build, as the reference for the last check.
                const std::vector<double> hpFirst = Total(plot, true);
                BuildCrossoverCurve(plot, false, shortType, 300.0, 10);
                // Build uses a fresh Plot, so its curve shows what the short type gives with no
                // earlier stages present.
                EXPECT_EQ(Total(plot, false), Build(false, shortType, 300.0, phase));
                EXPECT_EQ(Total(plot, true), hpFirst) << "the high-pass total keeps its curve";
            }
        }
    }
}

// Both builds use the same work stages, so the summed curve must not depend on which direction
// came first; the comparison is exact.
TEST(Crossover, EitherDirectionFirst)
{
    RecordingPlot a;
    Plot first(&a);
    BuildCrossoverCurve(first, true, 13, 120.0, 10);
    BuildCrossoverCurve(first, false, 17, 9000.0, 10);
    first.SumSections(0);
    RecordingPlot b;
    Plot second(&b);
    BuildCrossoverCurve(second, false, 17, 9000.0, 10);
    BuildCrossoverCurve(second, true, 13, 120.0, 10);
    second.SumSections(0);
    EXPECT_EQ(a.curves.at(0).y, b.curves.at(0).y);
}

TEST(Crossover, PhaseOfFourthOrderHighPassIsTheSumOfItsStages)
{
    RecordingPlot target;
    Plot plot(&target);
    plot.SetPhaseMode(true);
    BuildCrossoverCurve(plot, true, 8, 1000.0, 10);
    // Two second-order high-pass stages: 18 each at the bottom, summed
    // without wrapping in the total.
    EXPECT_NEAR(plot.Section(10).Curve[0], 36.0, 0.05);
    // Phase is in tens of degrees, so 36 is a full turn. The sum drawn on the plot is wrapped,
    // which brings that point back to 0.
    plot.SumSections(0);
    EXPECT_NEAR(target.curves.at(0).y[0], 0.0, 0.05);
}

TEST(Crossover, UnknownTypeBuildsTheFlatTotal)
{
    for (int type : {-1, 21, 1000}) {
        RecordingPlot target;
        Plot plot(&target);
        // Fills the slot with a real curve first, so the zeros below prove that an unknown type
        // overwrites it and does not merely leave it alone.
        BuildCrossoverCurve(plot, true, 8, 1000.0, 10);
        BuildCrossoverCurve(plot, true, type, 1000.0, 10);
        for (double v : plot.Section(10).Curve)
            ASSERT_EQ(v, 0.0) << type;
        EXPECT_EQ(plot.Section(10).Kind, kUnity);
    }
}

TEST(Crossover, RecalcReadsTheSettingAndSums)
{
    RecordingPlot target;
    Plot plot(&target);
    CrossoverSetting setting;
    setting.highPassType = 3;
    setting.highPassHz = 19.686;
    setting.lowPassType = 10;
    setting.lowPassHz = 20158.74;
    RecalcHighPass(plot, setting, 0);
    RecalcLowPass(plot, setting, 27);
    // The setting is narrowed to single precision on its way to the section. 19.686 has no exact
    // float, so comparing with the plain double would fail.
    EXPECT_EQ(plot.Section(10).Freq, double(float(19.686)));
    EXPECT_EQ(plot.Section(11).Freq, double(float(20158.74)));
    ASSERT_EQ(target.curves.size(), 2u);
    EXPECT_EQ(target.curves[0].colour, ChannelColors[0]);
    EXPECT_EQ(target.curves[1].colour, ChannelColors[27]);
    EXPECT_EQ(target.blocks.at(0).shape, 3);
    EXPECT_EQ(target.blocks.at(1).shape, 2);

    // A frequency beyond single precision is not narrowed; it leaves the
    // design and the total stays flat and finite.
    setting.highPassHz = 1e300;
    RecalcHighPass(plot, setting, 0);
    for (double v : plot.Section(10).Curve)
        ASSERT_EQ(v, 0.0);
    EXPECT_TRUE(std::isfinite(target.blocks.back().x));
}

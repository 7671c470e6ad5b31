#include "dsp/Crossover.h"
#include "dsp/Plot.h"
#include "dsp/PlotColors.h"
#include "tests/dsp/EveryPath.h"
#include "tests/dsp/RecordingPlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace dsp;

namespace {

void SetCurve(Plot& plot, int slot, double value)
{
    FilterSection& s = plot.Section(slot);
    s.Curve.fill(value);
    s.Flat = value == 0.0;
    CurveWritten(s);
}

} // namespace

TEST(Plot, StartsFlatInMagnitudeMode)
{
    RecordingPlot target;
    Plot plot(&target);
    EXPECT_FALSE(plot.GetPhaseMode());
    EXPECT_EQ(plot.FCount, 36);
    for (int slot = 0; slot < Plot::kSlotCount; ++slot) {
        const FilterSection& s = plot.Section(slot);
        EXPECT_EQ(s.Kind, kHighShelf);
        EXPECT_EQ(s.Freq, 1000.0);
        EXPECT_EQ(s.Q, 0.4);
        EXPECT_EQ(s.Gain, 0.0);
        for (double v : s.Curve)
            ASSERT_EQ(v, 0.0);
    }
    EXPECT_TRUE(target.calls.empty());
}

TEST(Plot, PhaseSumWrapsAtMostTwice)
{
    struct Case {
        double sum;
        double shown;
    };
    const Case cases[] = {{18, 18},  {-18, -18}, {20, -16}, {-20, 16},  {60, -12},
                          {-60, 12}, {100, 28},  {-100, -28}, {17.5, 17.5}, {0, 0}};
    for (const Case& c : cases) {
        RecordingPlot target;
        Plot plot(&target);
        plot.SetPhaseMode(true);
        // Split over two slots so the wrap sees a sum, not one section.
        SetCurve(plot, 0, c.sum / 2);
        SetCurve(plot, 11, c.sum / 2);
        plot.SumSections(0);
        EXPECT_DOUBLE_EQ(plot.Section(Plot::kTotalSlot).Curve[100], c.shown) << c.sum;
        ASSERT_EQ(target.curves.size(), 1u);
        EXPECT_DOUBLE_EQ(target.curves[0].y[100], c.shown) << c.sum;
    }
}

TEST(Plot, MagnitudeSumIsNotWrapped)
{
    RecordingPlot target;
    Plot plot(&target);
    SetCurve(plot, 0, 60.0);
    SetCurve(plot, 4, 40.0);
    plot.SumSections(0);
    EXPECT_EQ(plot.Section(Plot::kTotalSlot).Curve[7], 100.0);
}

TEST(Plot, SumTakesSlotsZeroToElevenOnly)
{
    RecordingPlot target;
    Plot plot(&target);
    for (int slot = 0; slot < Plot::kSlotCount; ++slot)
        if (slot != Plot::kTotalSlot)
            SetCurve(plot, slot, slot < 12 ? 1.0 : 1000.0);
    plot.Section(Plot::kTotalSlot).Kind = kPeak;
    plot.SumSections(25);
    EXPECT_EQ(plot.Section(Plot::kTotalSlot).Curve[0], 12.0);
    EXPECT_EQ(plot.Section(Plot::kTotalSlot).Kind, kPeak);
    ASSERT_EQ(target.curves.size(), 1u);
    EXPECT_EQ(target.curves[0].key, 12);
    EXPECT_EQ(target.curves[0].style, 0);
    EXPECT_EQ(target.curves[0].y.size(), 4096u);
    EXPECT_EQ(target.curves[0].colour, ChannelColors[25]);
}

TEST(Plot, ChannelAndBandColours)
{
    EXPECT_EQ(ChannelColors[0], kMaroon);
    EXPECT_EQ(ChannelColors[6], 0xA56E3Au);
    EXPECT_EQ(ChannelColors[8], kRed);
    EXPECT_EQ(ChannelColors[16], kPurple);
    EXPECT_EQ(ChannelColors[17], kTeal);
    EXPECT_EQ(ChannelColors[18], kRed);
    EXPECT_EQ(ChannelColors[25], kCream);
    EXPECT_EQ(ChannelColors[26], kMaroon);
    EXPECT_EQ(ChannelColors[33], kGray);
    const Color bands[5] = {kRed, kYellow, kFuchsia, kAqua, kLime};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(BandColors[i], bands[i]);
    EXPECT_EQ(BandColors[10], kCream);
    EXPECT_EQ(BandColors[11], kOlive);
    EXPECT_EQ(BandColors[14], kRed);
    EXPECT_EQ(BandColors[41], kNavy);

    // An unknown colour index draws with channel 0's colour.
    for (int index : {-1, 34, 1000}) {
        RecordingPlot target;
        Plot plot(&target);
        plot.SumSections(index);
        EXPECT_EQ(target.curves.at(0).colour, ChannelColors[0]);
    }
}

TEST(Plot, BandHandleCarriesTheSectionsParameters)
{
    RecordingPlot target;
    Plot plot(&target);
    SetSection(plot.Section(2), -4.5, 1000.0, 2.2, kLowShelf);
    plot.DrawBandHandle(2, -4.5f, 1);
    ASSERT_EQ(target.blocks.size(), 1u);
    const auto& b = target.blocks[0];
    EXPECT_EQ(b.y, -4.5);
    EXPECT_NEAR(b.x, 2624.94, 0.005);
    EXPECT_EQ(b.colour, kFuchsia);
    EXPECT_EQ(b.index, 2);
    EXPECT_FALSE(b.hidden);
    EXPECT_EQ(b.shape, 1);
    ASSERT_EQ(target.parameters.size(), 1u);
    const auto& p = target.parameters[0];
    EXPECT_EQ(p.index, 2);
    EXPECT_EQ(p.freq, 1000.0);
    EXPECT_EQ(p.gain, -4.5);
    EXPECT_EQ(p.q, 2.2);
    EXPECT_EQ(p.kind, kLowShelf);
    EXPECT_EQ(target.calls, (std::vector<const char*>{"DrawBlock", "SetBlockParameter"}));
}

// NaN and infinity must not reach a pixel position on the plot.
TEST(Plot, HandlesAndAnnotationsGetFiniteNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double freq : {0.0, -10.0, nan, inf, -inf}) {
        for (float level : {float(nan), float(inf), float(-inf), 3.0f}) {
            RecordingPlot target;
            Plot plot(&target);
            FilterSection& s = plot.Section(1);
            s.Freq = freq;
            s.Gain = level;
            s.Q = nan;
            plot.DrawBandHandle(1, level, 1);
            plot.ShowSelectedBand(0, 1, level, float(inf), true);
            const auto& b = target.blocks.at(0);
            EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.y)) << freq << " " << level;
            const auto& p = target.parameters.at(0);
            EXPECT_TRUE(std::isfinite(p.freq) && std::isfinite(p.gain) && std::isfinite(p.q));
            const auto& a = target.params.at(0);
            EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.gain) && std::isfinite(a.freq) &&
                        std::isfinite(a.q));
        }
    }
}

// The annotations write the band's own frequency, whatever its range; only
// what is no frequency is made one.
TEST(Plot, AnnotationsCarryTheBandsOwnFrequency)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double section, annotated;
    } cases[] = {
        {19.686266, 19.686266}, {999.9, 999.9},    {1000.0, 1000.0},   {9849.155, 9849.155},
        {10079.368, 10079.368}, {13610.675, 13610.675}, {20158.737, 20158.737},
        {nan, 0.0},             {-10.0, 0.0},      {-inf, 0.0},        {inf, 48000.0}, {60000.0, 48000.0},
    };
    for (const auto& c : cases) {
        RecordingPlot target;
        Plot plot(&target);
        plot.Section(2).Freq = c.section;
        plot.DrawBandHandle(2, 3.0f, 1);
        plot.ShowSelectedBand(0, 2, 3.0f, 1.0f, true);
        EXPECT_EQ(target.parameters.at(0).freq, c.annotated) << c.section;
        EXPECT_EQ(target.params.at(0).freq, static_cast<float>(c.annotated)) << c.section;
    }
}

TEST(Plot, HandleOutsideTheSlotsIsIgnored)
{
    RecordingPlot target;
    Plot plot(&target);
    plot.DrawBandHandle(-1, 0, 1);
    plot.DrawBandHandle(36, 0, 1);
    plot.ShowSelectedBand(0, 36, 0, 1, true);
    EXPECT_TRUE(target.calls.empty());
}

TEST(Plot, ShowSelectedBand)
{
    RecordingPlot target;
    Plot plot(&target);
    SetSection(plot.Section(0), 5.0, 250.0, 1.4, kPeak);
    SetSection(plot.Section(3), 6.0, 1000.0, 1.41, kPeak);

    plot.ShowSelectedBand(0, 3, 6.0f, 1.41f, true);
    EXPECT_EQ(target.calls,
              (std::vector<const char*>{"DrawParam", "DrawCurveFill", "SetCurveDisplay"}));
    const auto& a = target.params.at(0);
    EXPECT_EQ(a.type, 0);
    EXPECT_EQ(a.gain, 6.0);
    EXPECT_NEAR(a.x, 2624.94, 0.005);
    EXPECT_EQ(a.freq, 1000.0f);
    EXPECT_NEAR(a.q, 1.41, 1e-6);
    EXPECT_EQ(a.colour, kYellow);
    EXPECT_EQ(target.fills.at(0).type, 0);
    EXPECT_EQ(target.fills.at(0).curve,
              std::vector<double>(plot.Section(3).Curve.begin(), plot.Section(3).Curve.end()));
    EXPECT_TRUE(target.displays.at(0));

    // A negative slot means the first band.
    plot.ShowSelectedBand(1, -5, 5.0f, 1.4f, true);
    EXPECT_EQ(target.params.at(1).freq, 250.0f);

    // Hiding touches nothing but the display switch.
    target.calls.clear();
    plot.ShowSelectedBand(0, 3, 0, 0, false);
    EXPECT_EQ(target.calls, (std::vector<const char*>{"SetCurveDisplay"}));
    EXPECT_FALSE(target.displays.back());
}

TEST(Plot, PhaseModeSwitchRecomputesNothing)
{
    RecordingPlot target;
    Plot plot(&target);
    SetSection(plot.Section(0), 6.0, 1000.0, 1.41, kPeak);
    const double before = plot.Section(0).Curve[2625];
    plot.SetPhaseMode(true);
    EXPECT_TRUE(plot.GetPhaseMode());
    for (int slot = 0; slot < Plot::kSlotCount; ++slot)
        EXPECT_TRUE(plot.Section(slot).PhaseMode);
    EXPECT_EQ(plot.Section(0).Curve[2625], before);
    SetSection(plot.Section(0), 6.0, 1000.0, 1.41, kPeak);
    EXPECT_NEAR(plot.Section(0).Curve[2625], 0.0, 0.01);
}

// Sections are made when first used; one first used after both switches
// is still the flat start section, in the plot's modes.
TEST(Plot, SectionFirstUsedLateTakesThePlotsModes)
{
    Plot plot(nullptr);
    plot.SetPhaseMode(true);
    plot.SetDirectEvaluation(true);
    const FilterSection& late = plot.Section(13);
    EXPECT_TRUE(late.PhaseMode);
    EXPECT_TRUE(late.Direct);
    EXPECT_TRUE(late.Flat);
    EXPECT_EQ(late.Kind, kHighShelf);
    for (double v : late.Curve)
        ASSERT_EQ(v, 0.0);
    SetSection(plot.Section(13), 6.0, 1000.0, 1.41, kPeak);
    EXPECT_FALSE(plot.Section(13).ComputedFrom.has_value()) << "the plain evaluation keeps no inputs";
}

// A whole output channel, built once with the grid loops of each path and
// once with the plain evaluation, in both views: the phase totals agree within
// 1e-9 (tens of degrees), the magnitude totals within the plain evaluation's
// own rounding (MagnitudeTolerance).
TEST(Plot, FastChannelEqualsPlainChannel)
{
    struct Band {
        double gain, freq, q;
        int type;
        bool bypassed;
    };
    const Band bands[5] = {{4.5, 63, 0.71, 1, false},  {-3, 250, 2, 0, false},
                           {0, 1000, 1.41, 0, false},   {-6, 4000, 4.5, 6, false},
                           {3, 10000, 0.71, 2, true}};
    OnEveryPath([&](CurvePath) {
    for (bool phase : {false, true}) {
        for (int hp : {0, 3, 8, 10, 19}) {
            std::vector<double> totals[2];
            for (bool direct : {false, true}) {
                RecordingPlot target;
                Plot plot(&target);
                plot.SetDirectEvaluation(direct);
                plot.SetPhaseMode(phase);
                for (int i = 0; i < 5; ++i) {
                    const Band& b = bands[i];
                    SetSection(plot.Section(i), b.bypassed ? 0 : b.gain, b.freq, b.q,
                               BandSectionKind(b.type, b.bypassed));
                    plot.DrawBandHandle(i, float(b.gain), 1);
                }
                BuildCrossoverCurve(plot, true, hp, 80.0, 10);
                BuildCrossoverCurve(plot, false, 20 - hp, 12000.0, 10);
                plot.SumSections(20);
                totals[direct] = target.curves.at(0).y;
            }
            for (int i = 0; i < kGridPoints; ++i) {
                const double plainValue = totals[1][i];
                ASSERT_LE(std::fabs(totals[0][i] - plainValue),
                          phase ? 1e-9 : MagnitudeTolerance(plainValue))
                    << (phase ? "phase" : "magnitude") << " high-pass " << hp << ", point " << i;
            }
        }
    }
    });
}

namespace {

void FollowPlainEngineThroughEdits()
{
    struct Band {
        double gain, freq, q;
        int type;
        bool bypassed;
    };
    // A band sits right on a grid point with a high Q, one near each end of
    // the unit's range.
    Band bands[5] = {{4.5, 19.69, 0.71, 1, false},
                     {-3, 250, 2, 0, false},
                     {12, Grid().freq[2625], 60, 0, false},
                     {-6, 4000, 4.5, 6, false},
                     {3, 20159, 0.71, 2, false}};
    const double crossoverHz[4] = {80.0, 1200.0, 19.69, 20159.0};

    RecordingPlot fastTarget;
    RecordingPlot plainTarget;
    Plot fast(&fastTarget);
    Plot plain(&plainTarget);
    plain.SetDirectEvaluation(true);
    bool phase = false;

    const auto setBands = [&](Plot& plot) {
        for (int i = 0; i < 5; ++i) {
            const Band& b = bands[i];
            SetSection(plot.Section(i), b.bypassed ? 0 : b.gain, b.freq, b.q,
                       BandSectionKind(b.type, b.bypassed));
            plot.DrawBandHandle(i, float(b.gain), 1);
        }
    };
    // Build n of a direction: slope t, the other slope, t again, the other
    // again, then t + 1 ..., the frequency changing with t.
    const auto build = [&](Plot& plot, bool highPass, int n) {
        const int t = (n / 4) % 21;
        const int type = n % 2 ? (highPass ? 8 : 10) : (highPass ? t : 20 - t);
        BuildCrossoverCurve(plot, highPass, type, crossoverHz[t % 4], 10);
        return type;
    };

    int highPassBuilds = 0;
    int lowPassBuilds = 0;
    for (int step = 0; step < 176; ++step) {
        std::string what;
        if (step % 25 == 0) {
            // View switch: new mode, every section designed again.
            phase = !phase;
            for (Plot* plot : {&fast, &plain}) {
                plot->SetPhaseMode(phase);
                setBands(*plot);
                build(*plot, true, highPassBuilds);
                build(*plot, false, lowPassBuilds);
            }
            what = "view switch";
        } else {
            Band& b = bands[step % 5];
            if (step % 4 == 2) {
                b.type = (b.type + 1) % 8; // 7 is a type the unit got wrong
                b.bypassed = step % 20 == 2;
            } else {
                b.gain = -b.gain + 0.5;
            }
            const bool highPass = step % 2 == 0;
            int& builds = highPass ? highPassBuilds : lowPassBuilds;
            int type = 0;
            for (Plot* plot : {&fast, &plain}) {
                setBands(*plot);
                type = build(*plot, highPass, builds);
            }
            ++builds;
            what = "band " + std::to_string(step % 5) + (highPass ? ", high-pass " : ", low-pass ") +
                   std::to_string(type);
        }
        fast.SumSections(0);
        plain.SumSections(0);
        for (int slot = 0; slot <= 17; ++slot) {
            const auto& f = fast.Section(slot).Curve;
            const auto& p = plain.Section(slot).Curve;
            for (int i = 0; i < kGridPoints; ++i)
                ASSERT_LE(std::fabs(f[i] - p[i]), phase ? 1e-9 : MagnitudeTolerance(p[i]))
                    << "step " << step << " (" << what << "), slot " << slot
                    << (phase ? ", phase" : ", magnitude") << ", point " << i;
        }
        ASSERT_EQ(fastTarget.curves.back().y, std::vector<double>(fast.Section(12).Curve.begin(),
                                                                  fast.Section(12).Curve.end()));
    }
    EXPECT_GE(highPassBuilds, 84) << "every slope twice in each direction";
    EXPECT_GE(lowPassBuilds, 84);
}

} // namespace

// What the windows do to an engine over a while: bands dragged one at a
// time while all five are set again, band types changed (bypassed and a type
// the unit got wrong among them), both crossovers rebuilt in turn with every
// slope, each slope twice with another one between at the same frequency,
// and view switches. A fast and a plain engine take the same steps; after
// each, every curve the engine holds agrees: phase within 1e-9 tens of
// degrees, magnitude within the plain evaluation's own rounding
// (MagnitudeTolerance).
TEST(Plot, FastEngineFollowsPlainEngineThroughEdits)
{
    OnEveryPath([](CurvePath) { FollowPlainEngineThroughEdits(); });
}

namespace {

// The total as the plain engine adds it: slots 0 to 11 in order, then the
// phase wrap.
std::vector<double> SlotOrderSum(Plot& plot)
{
    std::vector<double> total(kGridPoints, 0.0);
    for (int slot = 0; slot <= Plot::kLastSummedSlot; ++slot)
        for (int i = 0; i < kGridPoints; ++i)
            total[i] += plot.Section(slot).Curve[i];
    if (plot.GetPhaseMode()) {
        for (double& t : total) {
            if (t > 18)
                t = t - 36 > 18 ? t - 72 : t - 36;
            else if (t < -18)
                t = t + 36 < -18 ? t + 72 : t + 36;
        }
    }
    return total;
}

} // namespace

// A drag sets one band again and again; the engine may then add the band to
// a kept sum of the others. Through a script of drags broken by every other
// kind of change, the total must stay what the curves add up to (within a
// rounding: 1e-11), and wherever the total is not a drag's second step or
// later, be the slot-order sum to the last bit (the windows compare totals
// across a reload that sums again).
TEST(Plot, TotalFollowsDragsAndEveryOtherChange)
{
    OnEveryPath([](CurvePath) {
        RecordingPlot target;
        Plot plot(&target);
        const auto band = [&](int i, double gain, bool bypassed = false) {
            SetSection(plot.Section(i), bypassed ? 0.0 : gain, 125.0 * (i + 1), 1.5,
                       BandSectionKind(0, bypassed));
        };
        for (int i = 0; i < 5; ++i)
            band(i, 3.0 - i);
        BuildCrossoverCurve(plot, true, 8, 80.0, 10);
        BuildCrossoverCurve(plot, false, 10, 16000.0, 10);
        plot.SumSections(0);

        struct Step {
            const char* what;
            int repeat;
            bool slotOrder; // the last of the repeats sums in slot order
            void (*apply)(Plot&, int n, const decltype(band)&);
        };
        const Step script[] = {
            {"drag band 2", 3000, false, [](Plot&, int n, const auto& b) { b(2, 0.01 * (n % 400)); }},
            {"set band 4 once", 1, true, [](Plot&, int, const auto& b) { b(4, -7.5); }},
            {"drag band 2 on", 3, false, [](Plot&, int n, const auto& b) { b(2, -0.3 * n); }},
            {"rebuild the high-pass", 1, true,
             [](Plot& p, int, const auto&) { BuildCrossoverCurve(p, true, 3, 120.0, 10); }},
            {"drag band 2 on", 3, false, [](Plot&, int n, const auto& b) { b(2, 0.7 * n); }},
            {"bypass band 2 while dragging", 1, false, [](Plot&, int, const auto& b) { b(2, 0.0, true); }},
            {"drag band 2 back in", 2, false, [](Plot&, int n, const auto& b) { b(2, 1.0 + n); }},
            {"write a curve directly", 1, true, [](Plot& p, int, const auto&) { SetCurve(p, 7, 0.25); }},
            {"drag band 0", 4, false, [](Plot&, int n, const auto& b) { b(0, 2.0 - n); }},
            {"write the total directly", 1, true,
             [](Plot& p, int, const auto&) { SetCurve(p, Plot::kTotalSlot, 99.0); }},
            {"nothing", 2, true, [](Plot&, int, const auto&) {}},
            {"drag band 0 on", 3, false, [](Plot&, int n, const auto& b) { b(0, -1.0 * n); }},
            {"set every band again, none changed", 1, false,
             [](Plot&, int, const auto& b) { b(1, 2.0); b(2, 2.0); b(3, 0.0); b(4, -7.5); }},
            {"switch to phase, all designed again", 1, true,
             [](Plot& p, int, const auto& b) {
                 p.SetPhaseMode(true);
                 for (int i = 0; i < 5; ++i) b(i, 6.0 + i);
                 BuildCrossoverCurve(p, true, 3, 120.0, 10);
                 BuildCrossoverCurve(p, false, 10, 16000.0, 10);
             }},
            {"drag band 3 in phase", 40, false, [](Plot&, int n, const auto& b) { b(3, 15.0 - n); }},
        };
        for (const Step& step : script) {
            for (int n = 0; n < step.repeat; ++n) {
                step.apply(plot, n, band);
                plot.SumSections(0);
                const std::vector<double> expected = SlotOrderSum(plot);
                const auto& total = plot.Section(Plot::kTotalSlot).Curve;
                for (int i = 0; i < kGridPoints; ++i)
                    ASSERT_NEAR(total[i], expected[i], 1e-11) << step.what << " " << n << ", point " << i;
                if (step.slotOrder && n == step.repeat - 1) {
                    ASSERT_EQ(std::vector<double>(total.begin(), total.end()), expected) << step.what;
                }
                ASSERT_EQ(target.curves.back().y, std::vector<double>(total.begin(), total.end()))
                    << step.what << " " << n;
            }
        }
    });
}

#include "dsp/CurveKernelsScalar.h"
#include "dsp/FilterSection.h"
#include "tests/dsp/EveryPath.h"
#include "tests/dsp/ExtendedEvaluation.h"
#include "tests/dsp/Prototype.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace dsp;

namespace {

double AtanOf(double x)
{
    return AtanRatio<Scalar>(x, 1.0);
}

// Where the bilinear transform places 1 kHz on the grid.
constexpr int kPointAt1k = 2625;

// With `plain`, by the plain evaluation instead of the grid loops.
FilterSection Designed(const proto::Params& p, bool phase, bool plain = false)
{
    FilterSection s;
    s.PhaseMode = phase;
    s.Direct = plain;
    SetPrototypeSection(s, p.gain, p.freq, p.q, p.kind, static_cast<float>(p.a),
                        static_cast<float>(p.b));
    return s;
}

// The phase each kind is meant to show: the true angle where the kind's
// corrections bring it into view, the folded angle where the kind has none.
double ExpectedPhase(const proto::Params& p, double f)
{
    const double arg = std::arg(proto::Response(p, f)) * 18.0 / std::numbers::pi;
    switch (p.kind) {
    case 1: case 6: case 8: case 9: case 10: case 11: case 14:
        return proto::FoldedPhase(p, f);
    case 7:
        return arg - 18.0;
    default:
        return arg;
    }
}

std::string Describe(const proto::Params& p)
{
    return "kind " + std::to_string(p.kind) + " at " + std::to_string(p.freq) + " Hz, gain " +
           std::to_string(p.gain) + ", Q " + std::to_string(p.q) + ", A " +
           std::to_string(p.a) + ", B " + std::to_string(p.b);
}

// A few designs of every kind; A and B as the crossover tables hold them.
std::vector<proto::Params> DesignTable()
{
    std::vector<proto::Params> table;
    for (double f : {100.0, 1000.0, 12000.0}) {
        for (int kind : {1, 2, 3}) {
            for (double gain : {6.0, -9.0, 12.0, -0.5}) {
                for (double q : {0.71, 2.5})
                    table.push_back({kind, f, gain, q});
            }
        }
        for (int kind : {4, 5, 6, 17})
            for (double q : {0.4, 1.41, 8.0})
                table.push_back({kind, f, 0, q});
        for (int kind : {7, 8, 9, 10})
            table.push_back({kind, f, 0, 1});
        for (float a : {1.0f, 0.756f})
            for (int kind : {11, 14})
                table.push_back({kind, f, 0, 0.05, a});
        for (float a : {1.4142f, 0.3902f})
            for (int kind : {12, 15})
                table.push_back({kind, f, 0, 0.05, a});
        for (auto [a, b] : {std::pair{1.3617f, 0.618f}, std::pair{0.3728f, 0.2087f}})
            for (int kind : {13, 16})
                table.push_back({kind, f, 0, 0.05, a, b});
    }
    return table;
}

} // namespace

TEST(FilterSection, MagnitudeMatchesPrototypeForEveryKind)
{
    const GridTables& g = Grid();
    for (const proto::Params& p : DesignTable()) {
        const FilterSection s = Designed(p, false);
        double worst = 0;
        for (int i = 0; i < kGridPoints; i += 5) {
            const double expected = proto::MagnitudeDb(p, g.freq[i]);
            worst = std::max(worst, std::fabs(s.Curve[i] - expected));
        }
        EXPECT_LT(worst, 1e-5) << Describe(p);
    }
}

TEST(FilterSection, PhaseMatchesPrototypeForEveryKind)
{
    const GridTables& g = Grid();
    for (const proto::Params& p : DesignTable()) {
        const FilterSection s = Designed(p, true);
        double worst = 0;
        int compared = 0;
        for (int i = 0; i < kGridPoints; i += 5) {
            const double expected = ExpectedPhase(p, g.freq[i]);
            // Right at a fold or correction boundary the last bit decides
            // the side; those points say nothing about the design.
            const double a = std::fabs(expected);
            if (a < 1e-6 || std::fabs(a - 9) < 1e-6 || std::fabs(a - 18) < 1e-6)
                continue;
            worst = std::max(worst, std::fabs(s.Curve[i] - expected));
            ++compared;
        }
        if (p.kind != kUnity) {
            EXPECT_GT(compared, 700) << Describe(p);
        }
        EXPECT_LT(worst, 1e-6) << Describe(p);
    }
}

TEST(FilterSection, PeakExampleAndItsCutMirror)
{
    FilterSection boost;
    FilterSection cut;
    SetSection(boost, 6.0, 1000.0, 1.41, kPeak);
    SetSection(cut, -6.0, 1000.0, 1.41, kPeak);
    EXPECT_NEAR(boost.Curve[kPointAt1k], 6.0, 0.005);
    EXPECT_NEAR(Grid().freq[kPointAt1k], 1000.15, 0.005);
    for (int i = 0; i < kGridPoints; ++i)
        ASSERT_NEAR(boost.Curve[i] + cut.Curve[i], 0.0, 1e-9) << "point " << i;
}

TEST(FilterSection, ShelvesCancelTheirCuts)
{
    for (int kind : {kLowShelf, kHighShelf}) {
        FilterSection boost;
        FilterSection cut;
        SetSection(boost, 9.5, 3000.0, 0.7, kind);
        SetSection(cut, -9.5, 3000.0, 0.7, kind);
        for (int i = 0; i < kGridPoints; ++i)
            ASSERT_NEAR(boost.Curve[i] + cut.Curve[i], 0.0, 1e-9) << "kind " << kind;
    }
}

TEST(FilterSection, BandPassPeaksAtSixDecibels)
{
    FilterSection s;
    SetSection(s, 0.0, Grid().freq[2000], 2.0, kBandPass2);
    EXPECT_NEAR(s.Curve[2000], 20 * std::log10(2.0), 1e-9);
    EXPECT_NEAR(s.Curve[2000], 6.02, 0.001);
    for (int i = 0; i < kGridPoints; ++i)
        ASSERT_LE(s.Curve[i], s.Curve[2000] + 1e-12);
}

TEST(FilterSection, FlatDesignsAreZeroInBothModes)
{
    struct Case {
        int kind;
        double gain;
    };
    for (Case c : {Case{kUnity, 5.0}, Case{kPeak, 0.0}, Case{kLowShelf, 0.0},
                   Case{kHighShelf, 0.0}, Case{kPeak, -0.0}}) {
        for (bool phase : {false, true}) {
            FilterSection s;
            s.PhaseMode = phase;
            SetSection(s, c.gain, 1234.0, 2.0, c.kind);
            for (int i = 0; i < kGridPoints; ++i)
                ASSERT_EQ(s.Curve[i], 0.0) << "kind " << c.kind << " phase " << phase;
        }
    }
}

// The view the phase plot shows: high-pass from +18 down to 0, low-pass from
// 0 down to -18, the first-order inverted all-pass through -9 at its
// frequency, the second-order all-pass jumping from -18 to +18 across it.
TEST(FilterSection, PhaseDisplayTable)
{
    struct Row {
        int kind;
        int point;
        double expected;
        double tolerance;
    };
    const Row rows[] = {
        {kHighPass2, 0, 18.0, 0.01},       {kHighPass2, 4095, 0.0, 0.2},
        {kLowPass2, 0, 0.0, 0.01},         {kLowPass2, 4095, -18.0, 0.2},
        {kAllPass1Inverted, 0, 0.0, 0.02}, {kAllPass1Inverted, kPointAt1k, -9.0, 0.01},
        {kAllPass1Inverted, 4095, -18.0, 0.2},
        {kAllPass2, 0, 0.0, 0.02},         {kAllPass2, kPointAt1k - 1, -18.0, 0.2},
        {kAllPass2, kPointAt1k, 18.0, 0.2}, {kAllPass2, 4095, 0.0, 0.2},
    };
    for (const Row& r : rows) {
        FilterSection s;
        s.PhaseMode = true;
        SetSection(s, 0.0, 1000.0, 0.71, r.kind);
        EXPECT_NEAR(s.Curve[r.point], r.expected, r.tolerance)
            << "kind " << r.kind << " point " << r.point;
    }
    for (int kind : {kHighPass2, kAllPass1Inverted, kAllPass2}) {
        FilterSection s;
        SetSection(s, 0.0, 1000.0, 0.71, kind);
        for (int i = 0; i < kGridPoints; ++i) {
            if (kind == kHighPass2)
                ASSERT_GE(s.Curve[i], -400.0);
            else
                ASSERT_NEAR(s.Curve[i], 0.0, 1e-9) << "all-pass kind " << kind;
        }
    }
    // Within each side the phase changes smoothly: no point jumps by half a turn.
    for (int kind : {kHighPass2, kLowPass2, kAllPass1Inverted}) {
        FilterSection s;
        s.PhaseMode = true;
        SetSection(s, 0.0, 1000.0, 0.71, kind);
        for (int i = 1; i < kGridPoints; ++i)
            ASSERT_LT(std::fabs(s.Curve[i] - s.Curve[i - 1]), 1.0) << "kind " << kind;
    }
}

// Values that would leave the design or reach the plot as NaN or infinity.
TEST(FilterSection, UndesignableSectionsAreFlatAndFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        int kind;
        double gain, freq, q;
        float a, b;
    };
    const Case cases[] = {
        {"kind 0", 0, 6, 1000, 1, 0, 0},
        {"kind 18", 18, 6, 1000, 1, 0, 0},
        {"negative kind", -3, 6, 1000, 1, 0, 0},
        {"Q zero", kPeak, 6, 1000, 0, 0, 0},
        {"Q negative", kAllPass2, 0, 1000, -1, 0, 0},
        {"Q NaN", kLowPass2, 0, 1000, nan, 0, 0},
        {"Q infinite", kHighPass2, 0, 1000, inf, 0, 0},
        {"gain NaN", kLowShelf, nan, 1000, 1, 0, 0},
        {"gain infinite", kHighShelf, inf, 1000, 1, 0, 0},
        {"frequency zero", kLowPass2, 0, 0, 1, 0, 0},
        {"frequency at Nyquist", kHighPass2, 0, 48000, 1, 0, 0},
        {"frequency NaN", kPeak, 6, nan, 1, 0, 0},
        {"A zero first-order", kProtoLowPass1, 0, 1000, 0.05, 0, 0},
        {"B zero general", kProtoLowPass2General, 0, 1000, 0.05, 1, 0},
        {"A NaN", kProtoHighPass2, 0, 1000, 0.05, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        for (bool phase : {false, true}) {
            for (bool direct : {false, true}) {
                FilterSection s;
                s.PhaseMode = phase;
                s.Direct = direct;
                BiquadCoefficients coefficients;
                s.Kind = c.kind;
                s.Gain = c.gain;
                s.Freq = c.freq;
                s.Q = c.q;
                s.A = c.a;
                s.B = c.b;
                EXPECT_FALSE(DesignBiquad(s, coefficients)) << c.what;
                SetPrototypeSection(s, c.gain, c.freq, c.q, c.kind, c.a, c.b);
                for (int i = 0; i < kGridPoints; ++i)
                    ASSERT_EQ(s.Curve[i], 0.0) << c.what;
            }
        }
    }
}

TEST(FilterSection, CurvesStayFiniteNearTheDesignLimits)
{
    // A corner right under Nyquist puts the poles where the grid's top
    // points see huge values; every point must still be a finite number.
    for (int kind = 1; kind <= 17; ++kind) {
        for (double f : {47999.0, 47873.0, 0.001}) {
            for (bool phase : {false, true}) {
                FilterSection s;
                s.PhaseMode = phase;
                SetPrototypeSection(s, 15, f, 128, kind, 0.001f, 0.001f);
                for (int i = 0; i < kGridPoints; ++i)
                    ASSERT_TRUE(std::isfinite(s.Curve[i]) && std::fabs(s.Curve[i]) <= kCurveLimit)
                        << "kind " << kind << " at " << f << " point " << i;
            }
        }
    }
}

// Designs at the edges of what the fast loops handle: poles or zeros right
// at a grid point, corners at and beyond the ends of the grid, extreme Q,
// gains whose powers |N|^2 or |D|^2 leave the range of the fast logarithm
// (they go to the library one) or overflow, extreme prototype coefficients,
// and designs that are flat.
std::vector<proto::Params> EdgeDesignTable()
{
    const GridTables& g = Grid();
    std::vector<proto::Params> table;
    for (int kind = 1; kind <= 17; ++kind) {
        for (double f : {g.freq[kPointAt1k], g.freq[0], g.freq[4095], 0.5, 47999.0}) {
            for (double q : {1e-3, 1e6})
                table.push_back({kind, f, kind <= 3 ? -24.0 : 0.0, q, 0.3728, 0.2087});
        }
    }
    for (int kind : {1, 2, 3}) {
        for (double gain : {300.0, -300.0, 3000.0, -3000.0, 6000.0, -6000.0, 7000.0, -0.0})
            table.push_back({kind, 1000.0, gain, 0.71});
    }
    for (int kind = 11; kind <= 16; ++kind) {
        for (auto [a, b] : {std::pair{1e-30, 1.0}, std::pair{3e38, 1.0}, std::pair{1.0, 3e38},
                            std::pair{1.0, 1e-38}, std::pair{-1.4142, 1.0}})
            table.push_back({kind, 1000.0, 0, 0.05, a, b});
    }
    return table;
}

// The grid loops of every path against the plain evaluation, over the
// design table, designs at the ends of the unit's range and the edge
// designs. Phase: the same arithmetic, within 1e-9 (tens of degrees).
// Magnitude: within 1e-9 dB of the plain evaluation's formulas carried out
// in extended precision, which the plain evaluation itself misses by up to
// 1e-3 dB at the extremes; where the plain evaluation meets a zero or pole
// (its value held at the bound, or no value at all), exactly its value.
TEST(FilterSection, FastPathEqualsPlainEvaluation)
{
    std::vector<proto::Params> table = DesignTable();
    for (int kind = 1; kind <= 17; ++kind)
        table.push_back({kind, 19.69, -12, 128, 0.3728, 0.2087});
    for (int kind = 1; kind <= 17; ++kind)
        table.push_back({kind, 20159, 12, 0.4, 1.9616, 0.2087});
    for (const proto::Params& p : EdgeDesignTable())
        table.push_back(p);
    const GridTables& g = Grid();
    OnEveryPath([&](CurvePath path) {
        double worstMagnitude = 0;
        for (const proto::Params& p : table) {
            for (bool phase : {false, true}) {
                const FilterSection fast = Designed(p, phase);
                const FilterSection plain = Designed(p, phase, true);
                BiquadCoefficients c;
                const bool designed = DesignBiquad(plain, c);
                double worst = 0;
                for (int i = 0; i < kGridPoints; ++i) {
                    ASSERT_TRUE(std::isfinite(fast.Curve[i])) << Describe(p) << " point " << i;
                    double expected = plain.Curve[i];
                    if (!phase && designed && std::fabs(expected) < kCurveLimit) {
                        const double exact = extended::MagnitudeDb(c.b0, c.b1, c.b2, c.a0, c.a1,
                                                                   c.a2, g.omega[i]);
                        if (std::isfinite(exact))
                            expected = exact;
                    }
                    worst = std::max(worst, std::fabs(fast.Curve[i] - expected));
                }
                EXPECT_LE(worst, 1e-9) << Describe(p) << (phase ? " phase" : " magnitude");
                if (!phase)
                    worstMagnitude = std::max(worstMagnitude, worst);
            }
        }
        std::cout << "[ FIGURES  ] " << CurvePathName(path) << ", " << table.size()
                  << " designs: magnitude within " << worstMagnitude
                  << " dB of the extended-precision evaluation\n";
    });
}

// Filters as a user sets them, drawn at random within the unit's ranges: on
// every path, the magnitude stays within 1e-6 dB of the plain evaluation
// (in double precision, as the editor has always computed it) above -60 dB
// and within 1e-3 dB below, and the phase within 1e-6 degrees.
TEST(FilterSection, RandomFiltersAgreeWithThePlainEvaluation)
{
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto between = [&](double low, double high) {
        return low * std::pow(high / low, unit(random));
    };
    const float butterworth[] = {1.4142f, 0.7654f, 1.8478f, 0.5176f, 1.9319f, 0.3902f, 1.9616f};
    const std::pair<float, float> bessel[] = {{1.3617f, 0.618f}, {0.9996f, 0.4772f},
                                              {0.7743f, 0.389f}, {0.3728f, 0.2087f}};
    std::vector<proto::Params> table;
    for (int n = 0; n < 1200; ++n) {
        const int kind = 1 + n % 17;
        const auto [a, b] = bessel[n % 4];
        table.push_back({kind, between(19.6, 20200.0), -30.0 + 45.0 * unit(random),
                         between(0.4, 128.0), kind == 16 || kind == 13 ? a : butterworth[n % 7],
                         kind == 16 || kind == 13 ? b : 1.0});
    }
    OnEveryPath([&](CurvePath path) {
        double worstAbove = 0, worstBelow = 0, worstPhase = 0;
        for (const proto::Params& p : table) {
            for (bool phase : {false, true}) {
                const FilterSection fast = Designed(p, phase);
                const FilterSection plain = Designed(p, phase, true);
                for (int i = 0; i < kGridPoints; ++i) {
                    const double difference = std::fabs(fast.Curve[i] - plain.Curve[i]);
                    if (phase) {
                        // Tens of degrees.
                        ASSERT_LE(difference, 1e-7) << Describe(p) << " phase, point " << i;
                        worstPhase = std::max(worstPhase, difference);
                        continue;
                    }
                    ASSERT_LE(difference, MagnitudeTolerance(plain.Curve[i]))
                        << Describe(p) << ", point " << i << " at " << plain.Curve[i] << " dB";
                    double& worst = plain.Curve[i] > -60.0 ? worstAbove : worstBelow;
                    worst = std::max(worst, difference);
                }
            }
        }
        std::cout << "[ FIGURES  ] " << CurvePathName(path) << ", " << table.size()
                  << " random filters against the plain evaluation: magnitude within "
                  << worstAbove << " dB above -60 dB, " << worstBelow
                  << " dB below; phase within " << worstPhase * 10 << " degrees\n";
    });
}

// A section set again to what it has keeps its curve; any change of an
// input, the view mode included, computes it anew.
TEST(FilterSection, SettingAgainFollowsEveryInput)
{
    struct Change {
        const char* what;
        void (*apply)(FilterSection&);
    };
    const Change changes[] = {
        {"nothing", [](FilterSection&) {}},
        {"gain", [](FilterSection& s) { s.Gain = 6.5; }},
        {"gain to -0", [](FilterSection& s) { s.Gain = -0.0; }},
        {"frequency", [](FilterSection& s) { s.Freq = 1000.5; }},
        {"Q", [](FilterSection& s) { s.Q = 0.8; }},
        {"kind", [](FilterSection& s) { s.Kind = kHighShelf; }},
        {"A", [](FilterSection& s) { s.Kind = kProtoLowPass2General; s.A = 1.5f; }},
        {"B", [](FilterSection& s) { s.Kind = kProtoLowPass2General; s.B = 0.7f; }},
        {"mode", [](FilterSection& s) { s.PhaseMode = true; }},
    };
    for (const Change& c : changes) {
        for (int kind : {kLowShelf, kProtoLowPass2General}) {
            FilterSection s;
            SetPrototypeSection(s, 6.0, 1000.0, 0.7, kind, 1.3617f, 0.618f);
            c.apply(s);
            FilterSection fresh;
            fresh.PhaseMode = s.PhaseMode;
            SetPrototypeSection(s, s.Gain, s.Freq, s.Q, s.Kind, s.A, s.B);
            SetPrototypeSection(fresh, s.Gain, s.Freq, s.Q, s.Kind, s.A, s.B);
            EXPECT_EQ(s.Curve, fresh.Curve) << c.what << ", kind " << kind;
            EXPECT_EQ(s.Flat, fresh.Flat) << c.what << ", kind " << kind;
        }
    }
}

TEST(GridMath, ArcTangentAgreesWithTheLibrary)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> exponent(-20.0, 20.0);
    for (int i = 0; i < 200000; ++i) {
        const double sign = i % 2 ? 1.0 : -1.0;
        const double x = sign * std::pow(10.0, exponent(random));
        ASSERT_NEAR(AtanOf(x), std::atan(x), 5e-16) << x;
    }
    for (double x : {0.0, 0.66, 2.41421356237309504880, 1.0, -1.0})
        EXPECT_NEAR(AtanOf(x), std::atan(x), 3e-16) << x;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_NEAR(AtanOf(inf), std::numbers::pi / 2, 1e-16);
    EXPECT_NEAR(AtanOf(-inf), -std::numbers::pi / 2, 1e-16);
    EXPECT_TRUE(std::isnan(AtanOf(std::numeric_limits<double>::quiet_NaN())));
}

// The magnitude loops take 10 log10(n/d) from n and d apart, one division a
// point: within 1e-11 dB of the library over the range the loops give it
// (normal numbers up to 1e300), and a ratio and its inverse give exact
// opposites (a boost and its mirrored cut).
TEST(GridMath, DecibelsOfRatioAgreeWithTheLibrary)
{
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> exponent(-150.0, 150.0);
    std::uniform_real_distribution<double> near1(0.5, 2.0);
    for (int i = 0; i < 200000; ++i) {
        const double n = std::pow(10.0, exponent(random));
        // Every other denominator is close to n: mantissas of either order.
        const double d = i % 2 ? n * near1(random) : std::pow(10.0, exponent(random));
        const double db = DbOfRatio<Scalar>(n, d);
        ASSERT_NEAR(db, 10 * std::log10(n / d), 1e-11) << n << " / " << d;
        ASSERT_EQ(DbOfRatio<Scalar>(d, n), -db) << n << " / " << d;
    }
    // Mantissas exactly half a binary order apart (3 = 1.5 * 2, 0.75 =
    // 1.5 / 2, ...) lie halfway between two orders: both orders of the
    // ratio must pick the same one.
    for (auto [n, d] : {std::pair{3.0, 1.0}, std::pair{1.5, 1.0}, std::pair{0.75, 1.0},
                        std::pair{6.0, 0.5}, std::pair{1.5 * 1024, 1.0 / 64},
                        std::pair{1.75, 1.25}}) {
        const double db = DbOfRatio<Scalar>(n, d);
        EXPECT_NEAR(db, 10 * std::log10(n / d), 1e-11) << n << " / " << d;
        EXPECT_EQ(DbOfRatio<Scalar>(d, n), -db) << n << " / " << d;
    }
    EXPECT_EQ(DbOfRatio<Scalar>(3.5, 3.5), 0.0);
    EXPECT_EQ(DbOfRatio<Scalar>(DBL_MIN, DBL_MIN), 0.0);
    EXPECT_NEAR(DbOfRatio<Scalar>(1e300, DBL_MIN), 10 * (300 - std::log10(DBL_MIN)), 1e-11);
    EXPECT_NEAR(DbOfRatio<Scalar>(DBL_MIN, 1e300), -10 * (300 - std::log10(DBL_MIN)), 1e-11);
}

// The phase loops take the arc tangent of a quotient from its two parts; the
// result must be what the quotient itself would give.
TEST(GridMath, ArcTangentOfRatioAgreesWithTheQuotient)
{
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> exponent(-20.0, 20.0);
    for (int i = 0; i < 200000; ++i) {
        const double y = (i % 2 ? 1.0 : -1.0) * std::pow(10.0, exponent(random));
        const double x = (i % 3 ? 1.0 : -1.0) * std::pow(10.0, exponent(random));
        ASSERT_NEAR(AtanRatio<Scalar>(y, x), std::atan(y / x), 6e-16) << y << " / " << x;
    }
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double y, x;
    };
    // Zeros and infinities, signed: the same as the quotient they make.
    const Case cases[] = {{1, 0},    {1, -0.0}, {-1, 0},  {-1, -0.0}, {0, 5},
                          {-0.0, 5}, {0, -5},   {inf, 2}, {-inf, 2},  {3, inf},
                          {3, -inf}, {2.41421356237309504880, 1}, {0.66, 1}};
    for (const Case& c : cases) {
        const double expected = std::atan(c.y / c.x);
        const double got = AtanRatio<Scalar>(c.y, c.x);
        EXPECT_NEAR(got, expected, 3e-16) << c.y << " / " << c.x;
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << c.y << " / " << c.x;
    }
    for (const Case& c : {Case{0, 0}, Case{-0.0, 0}, Case{inf, inf}, Case{1, std::nan("")}})
        EXPECT_TRUE(std::isnan(AtanRatio<Scalar>(c.y, c.x))) << c.y << " / " << c.x;
}

TEST(FilterSection, BandTypesMapToKinds)
{
    const int expected[] = {kPeak, kLowShelf, kHighShelf, kLowPass2, kHighPass2,
                            kAllPass1Inverted, kAllPass2};
    for (int type = 0; type < 7; ++type) {
        EXPECT_EQ(BandSectionKind(type, false), expected[type]);
        EXPECT_EQ(BandSectionKind(type, true), kUnity);
    }
    // A band type the unit or a file got wrong evaluates as flat.
    for (int type : {-1, 7, 255}) {
        EXPECT_EQ(BandSectionKind(type, false), 0);
        FilterSection s;
        SetSection(s, 6, 1000, 1, BandSectionKind(type, false));
        for (double v : s.Curve)
            ASSERT_EQ(v, 0.0);
    }
}

TEST(FrequencyGrid, EndsAndHandlePositions)
{
    const GridTables& g = Grid();
    EXPECT_DOUBLE_EQ(g.freq[0], 1.0);
    EXPECT_NEAR(g.freq[4095], 47873.85, 0.005);
    EXPECT_NEAR(g.freq[1] / g.freq[0], 1.0026350, 1e-7);
    EXPECT_NEAR(GridX(1000.0), 2624.94, 0.005);
    EXPECT_NEAR(GridX(20.0), 1138.38, 0.005);
    EXPECT_NEAR(GridX(20000.0), 3763.32, 0.005);
    EXPECT_NEAR(PhaseScale, 5.7295780, 1e-7);
    EXPECT_EQ(GridX(0.0), 0.0);
    EXPECT_EQ(GridX(-5.0), 0.0);
    EXPECT_EQ(GridX(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(GridX(std::numeric_limits<double>::infinity()), 4096.0);
}

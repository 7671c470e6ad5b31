// The transfer curves as tables of points, without any window.

#include "values/NumberEntry.h"
#include "windows/common/TransferCurve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using transfer::Point;
using transfer::Points;

// A threshold in dB with the picture it must give: three curve points from the top down, then the
// dot.
struct GateCase {
    double t;
    Points expected;
};

TEST(TransferCurve, GateDropsToTheFloorAtTheThreshold) {
    // Each row runs down the diagonal from (20, 20) to (t, t), then straight down at X = t to
    // -100. The dot sits at (t + 0.2, t - 0.4), so -40 gives (-39.8, -40.4).
    const std::vector<GateCase> cases{
        {-90.0, {{{{20, 20}, {-90, -90}, {-90, -100}}}, {-89.8, -90.4}}},
        {-40.0, {{{{20, 20}, {-40, -40}, {-40, -100}}}, {-39.8, -40.4}}},
        {0.0, {{{{20, 20}, {0, 0}, {0, -100}}}, {0.2, -0.4}}},
    };
    for (const auto& c : cases) {
        const Points p = transfer::GatePoints(c.t);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(p.Curve[i].X, c.expected.Curve[i].X) << c.t << " point " << i;
            EXPECT_DOUBLE_EQ(p.Curve[i].Y, c.expected.Curve[i].Y) << c.t << " point " << i;
        }
        EXPECT_DOUBLE_EQ(p.Dot.X, c.expected.Dot.X) << c.t;
        EXPECT_DOUBLE_EQ(p.Dot.Y, c.expected.Dot.Y) << c.t;
    }
    EXPECT_EQ(transfer::GateSeed(), transfer::GatePoints(-90.0));
}

struct CompCase {
    int position;  // threshold slider, half decibels
    // An index into the ratio table, not the ratio itself: 5 stands for 2.0 and 9 for 4.0.
    int ratio;
    double y20;    // output at input +20 dB
};

TEST(TransferCurve, CompressorRisesByOneOverTheRatioAboveTheThreshold) {
    // Above the threshold t the output is t + (20 - t) / ratio. Position -180 is t = -90, and
    // index 14 (20.0) gives -90 + 110 / 20 = -84.5; "Limit" adds nothing, so y20 stays at t.
    const std::vector<CompCase> cases{
        // +20 dB: the whole diagonal for every ratio, "Limit" included.
        {40, 0, 20.0}, {40, 9, 20.0}, {40, 14, 20.0}, {40, 15, 20.0},
        // -90 dB.
        {-180, 0, 20.0}, {-180, 14, -84.5}, {-180, 15, -90.0},
        // -20 dB with 2.0, 4.0 and "Limit".
        {-40, 5, 0.0}, {-40, 9, -10.0}, {-40, 15, -20.0},
        // Ratio 1.0 keeps every threshold on y = x.
        {-1, 0, 20.0}, {-101, 0, 20.0},
        // Not on any grid: 1.3 from -10 dB.
        {-20, 2, -10.0 + 30.0 / 1.3},
    };
    for (const auto& c : cases) {
        const double t = transfer::ThresholdDb(c.position);
        const Points p = transfer::CompPoints(t, c.ratio);
        SCOPED_TRACE(::testing::Message() << "position " << c.position << " ratio " << c.ratio);
        EXPECT_DOUBLE_EQ(p.Curve[0].X, 20.0);
        EXPECT_DOUBLE_EQ(p.Curve[0].Y, c.y20);
        // Thresholds are multiples of one half, which a double holds exactly, so exact equality is
        // fair here; the dot's tenths are not, hence the tolerant comparisons.
        EXPECT_EQ(p.Curve[1], (Point{t, t}));
        EXPECT_EQ(p.Curve[2], (Point{-100.0, -100.0}));
        EXPECT_DOUBLE_EQ(p.Dot.X, t + 0.2);
        EXPECT_DOUBLE_EQ(p.Dot.Y, t - 0.4);
    }
}

TEST(TransferCurve, CompressorSeedIsTheDiagonalWithTheDotNearItsTop) {
    const Points seed = transfer::CompSeed();
    EXPECT_EQ(seed.Curve[0], (Point{20, 20}));
    EXPECT_EQ(seed.Curve[1], (Point{-10, -10}));
    EXPECT_EQ(seed.Curve[2], (Point{-100, -100}));
    // The seed's dot lies above its point, while CompPoints puts the dot 0.4 below the threshold.
    EXPECT_EQ(seed.Dot, (Point{19.8, 20.4}));
}

TEST(TransferCurve, AnIndexPastTheTableDrawsAndReadsAsLimit) {
    EXPECT_EQ(transfer::CompPoints(-20.0, 20), transfer::CompPoints(-20.0, 15));
    EXPECT_EQ(transfer::RatioText(15), "Limit");
    EXPECT_EQ(transfer::RatioText(20), "Limit");
    EXPECT_EQ(transfer::RatioText(65535), "Limit");
    EXPECT_EQ(transfer::RatioText(14), "20.0");
    EXPECT_EQ(transfer::RatioText(0), "1.0");
}

TEST(TransferCurve, EveryRatioFindsItsOwnIndexAndAboveTwentyIsLimit) {
    // This holds only while each table entry is greater than all before it, because RatioIndex
    // stops at the first entry not below x.
    for (int m = 0; m < 16; ++m) EXPECT_EQ(numentry::RatioIndex(transfer::RatioTable[m], transfer::RatioTable), m);
    // 25.0 is above every entry and gives the table's size, 16, an index past the table.
    const std::vector<std::pair<double, int>> cases{{0.0, 0}, {1.05, 1}, {3.2, 8}, {20.05, 15}, {25.0, 16}};
    for (const auto& [x, m] : cases) EXPECT_EQ(numentry::RatioIndex(x, transfer::RatioTable), m) << x;
}

} // namespace

namespace {

TEST(TransferCurve, ThresholdTextAlwaysCarriesASign) {
    // Positions are half decibels, so -21 gives -10.5. Zero takes the plus sign, and 120 is
    // written out without a clamp at +20.
    const std::vector<std::pair<int, std::string>> cases{
        {40, "+20.0"}, {1, "+0.5"}, {0, "+0.0"}, {-1, "-0.5"}, {-21, "-10.5"}, {-180, "-90.0"}, {120, "+60.0"}};
    for (const auto& [position, text] : cases) EXPECT_EQ(transfer::ThresholdText(position), text) << position;
}

} // namespace

// The level-meter mapping every window's meter uses, and the lamp rule.
#include "windows/common/LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(LevelMeter, PositionOfALevel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double dB;
        int position;
    } cases[] = {
        {-43, 0}, {-42.5, 0}, {-42, 0}, {-41, 2}, {-24, 50}, {-12, 83}, {-6, 100}, {-5.5, 100}, {nan, 0},
        {-140, 0}, {std::numeric_limits<double>::infinity(), 100}, {-std::numeric_limits<double>::infinity(), 0},
        // The scale's fraction is a float before it is scaled: these two land
        // just below a whole percentage.
        {static_cast<double>(-35.16f), 18}, {static_cast<double>(-31.92f), 28},
    };
    for (const auto& c : cases) EXPECT_EQ(meter::Position(c.dB), c.position) << c.dB;
}

TEST(LevelMeter, LampPositionIsTruncatedAndClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value;
        int position;
    } cases[] = {{100, 100}, {99.9, 99}, {250, 100}, {-3, 0}, {nan, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(meter::LampPosition(c.value), c.position) << c.value;
}

} // namespace

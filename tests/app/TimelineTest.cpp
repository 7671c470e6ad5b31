// The timeline's own rescue hands back to the test's when its action ends.

#include "platform/ui/TestDriver.h"
#include "tests/app/Timeline.h"
#include "tests/sim/SimUnit.h"
#include "tests/ui/RescueListener.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A hang later in the test than the action is still caught, at the bound
// of a whole test rather than at the action's own tight one.
TEST(TimelineRescue, TheTestsRescueIsArmedOnceTheActionHasEnded) {
    tiro::sim::SimUnit unit;
    apptest::Timeline timeline(unit, "timeline-rescue");
    timeline.Action("nothing at all", 100ms, 100ms);
    const auto duringAction = TestDriver::RescueDueIn();
    ASSERT_TRUE(duringAction.has_value());
    EXPECT_LT(*duringAction, 10s);
    timeline.Ended();
    const auto afterAction = TestDriver::RescueDueIn();
    ASSERT_TRUE(afterAction.has_value()) << "nothing rescues a hang after the action";
    EXPECT_GT(*afterAction, std::chrono::duration_cast<std::chrono::milliseconds>(testrescue::kTestBound) / 2);
    EXPECT_FALSE(timeline.rescued);
}

} // namespace

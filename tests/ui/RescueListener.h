#pragma once
// Every test of the windows gets a rescue: a test still running after a
// long while (a modal window or a hold that nothing ends) fails, naming the
// windows on screen, and its waits are ended so that the suite goes on
// instead of hanging until ctest kills it.

#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <chrono>

namespace testrescue {

// Far beyond what any test takes, on a loaded machine and under the
// sanitizers; a test that needs longer arms its own (TestDriver::ArmRescue).
inline constexpr std::chrono::seconds kTestBound{240};

// Arms the rescue of a whole test, from now on. A wait of the test's own
// that armed a tighter rescue hands it back here when it ends, so that a
// hang later in the same test is still caught.
inline void ArmForTheTest() {
    TestDriver::ArmRescue(kTestBound, [](const std::string& windows) {
        ADD_FAILURE() << "still running after " << kTestBound.count() << " s: every wait ended; on screen: " << windows;
    });
}

class RescueListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ArmForTheTest(); }
    void OnTestEnd(const ::testing::TestInfo&) override { TestDriver::DisarmRescue(); }
};

// Installs the rescue for every test of this program.
inline void Install() { ::testing::UnitTest::GetInstance()->listeners().Append(new RescueListener); }

} // namespace testrescue

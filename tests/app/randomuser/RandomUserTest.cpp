// One sequence of the random user in this process, which it ends:
//   TIRO_RANDOM_USER_SEED=N       draws the sequence from seed N;
//   TIRO_RANDOM_USER_STEPS=FILE   replays the step list in FILE (the kept
//                                 ones under found/ are replayed so by the
//                                 ordinary suite, one process each);
//   TIRO_RANDOM_USER_REPORT=FILE  writes the report there too.
// Without either it has nothing to do. tools/explore.sh runs many.

#include "tests/app/randomuser/Session.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace randomuser;

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

TEST(RandomUser, Sequence) {
    Plan plan;
    plan.report = env("TIRO_RANDOM_USER_REPORT");
    const std::string seed = env("TIRO_RANDOM_USER_SEED"), steps = env("TIRO_RANDOM_USER_STEPS");
    if (!steps.empty()) {
        const LoadedSteps loaded = LoadSteps(steps);
        ASSERT_TRUE(loaded.list) << loaded.error;
        plan.replay = loaded.list;
    } else if (!seed.empty()) {
        plan.seed = std::strtoull(seed.c_str(), nullptr, 10);
    } else {
        GTEST_SKIP() << "no seed and no step list: tools/explore.sh runs sequences";
    }
    const Verdict verdict = RunSession(plan);
    EXPECT_TRUE(verdict.ok) << verdict.rule << ": " << verdict.why;
}

} // namespace

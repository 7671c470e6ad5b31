// A unit that answers slower than the level polling asks, against the real
// editor over TCP: an edit still reaches it in one turn of the queue however
// long the editor has stood idle.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/SlowUnit.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimFailures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tiro::sim::Failure;
using tiro::sim::FailureRule;


size_t levelRequestsQueued() {
    size_t n = 0;
    for (const auto& f : fmMain->FNetProc->QueuedFrames()) n += f.size() > 5 && isLevelRequest(f[5]);
    return n;
}

// ---------------------------------------------------------------- polling

class SlowUnitPolling : public WindowFixture, public ::testing::WithParamInterface<int> {
protected:
    TForm* Shown() const override { return fmInGain; }
};

// The unit answers every request late; the editor stands idle while a number
// of level requests come and go, then In1's mute is clicked. The queue never
// holds more than one level request, the two kinds still alternate, and the
// mute reaches the unit within one answer time of the unit, not after a
// backlog that grew with the idle time.
TEST_P(SlowUnitPolling, AnEditReachesTheUnitInOneTurnWhateverTheIdleTime) {
    const auto delay = std::chrono::milliseconds(GetParam());
    auto& unit = sim.Connect();
    ASSERT_NE(fmMain->FNetProc, nullptr);
    answerLate(unit, delay);
    const auto idleFrom = Clock::now();

    constexpr size_t kIdlePolls = 10;
    size_t mostQueued = 0;
    auto polls = [&] {
        std::vector<uint8_t> codes;
        for (const auto& r : requestsSince(unit, idleFrom))
            if (isLevelRequest(r.code)) codes.push_back(r.code);
        return codes;
    };
    ASSERT_TRUE(TestDriver::WaitFor(
        [&] {
            mostQueued = std::max(mostQueued, levelRequestsQueued());
            return polls().size() >= kIdlePolls;
        },
        60000));
    EXPECT_LE(mostQueued, 1u) << "level requests piled up in the queue";
    const auto codes = polls();
    for (size_t k = 1; k < codes.size(); ++k) EXPECT_NE(codes[k], codes[k - 1]) << "level request " << k;

    GainStrip& strip = fmInGain->Strip(0);
    const auto clicked = Clock::now();
    TestDriver::Click(strip.mute);
    EXPECT_TRUE(strip.mute->Down());
    ASSERT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, mcs_code::kMute, clicked).has_value(); }, 60000));
    const auto mute = *firstSince(unit, mcs_code::kMute, clicked);
    EXPECT_EQ(mute.payload, (std::vector<uint8_t>{0, 1}));
    // At most the level request on the wire is answered first; a second on
    // top covers a loaded machine, and a backlog of the idle time is far
    // beyond it at every delay but 0.
    EXPECT_LT(mute.at - clicked, 2 * delay + 1s) << "the mute took "
                                                 << std::chrono::duration_cast<std::chrono::milliseconds>(mute.at - clicked).count()
                                                 << " ms";
    unit.ClearFailures();
}

INSTANTIATE_TEST_SUITE_P(DelayMs, SlowUnitPolling, ::testing::Values(0, 300, 600),
                         [](const auto& info) { return std::to_string(info.param); });

} // namespace

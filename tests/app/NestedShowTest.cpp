// Answers, timers and link reports that would show a window modally while
// that window's own modal show runs. A second show inside the first is
// refused by the window layer, and the test main makes a refusal a failure:
// each of these passes only if the editor does not try.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/sim/SimFailures.h"
#include "tests/app/SimConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace apptest;
using tiro::sim::Failure;
using tiro::sim::FailureRule;

// A serial unit answers the connect request, then its port fails before it
// tells its type: the link is lost while the scan's connect window is up.
// The window says so and goes on; it is not shown again inside itself.
TEST(NestedShows, ALinkLostDuringTheScanGoesOnInTheConnectWindowThatIsUp) {
    useRealLink();
    tiro::sim::SimUnit unit;
    unit.AddFailure(FailureRule::On(Failure::Disconnect, CM_MCS_READ_VERSION));
    SerialUnitOnly serial(unit);
    ASSERT_TRUE(serial.started);

    PressLinkButton();

    EXPECT_TRUE(serial.port.Closed());
    // The type is asked for only once the connect answer has counted.
    const auto asked = unit.Requests();
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const auto& r) { return r.code == CM_MCS_READ_VERSION; }))
        << "the unit's connect answer never counted";
    EXPECT_FALSE(fmNetwork->Visible());
    EXPECT_FALSE(fmNetwork->Modal()) << "a show of the connect window is still running";
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_FALSE(fmMain->IsConnected());
    // Demo ended the scan: no candidate's time limit is left to dial the next
    // port behind the user's back.
    for (TTimer* t : {fmNetwork->tmWatchDog, fmNetwork->tmConnect, fmNetwork->tmRunComConnect})
        EXPECT_FALSE(t->Enabled()) << t->Name();
}

} // namespace

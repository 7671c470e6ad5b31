// A unit refused for its version is disconnected a moment after the user
// has read why. When that link has closed sooner and the user connects
// again within the moment, the new link must not be the one closed.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace apptest;
using Clock = std::chrono::steady_clock;

using Reconnect = OnlineTest;

TEST_F(Reconnect, ALinkOpenedRightAfterAWrongVersionStaysOpen) {
    // A long moment, so that the second connection surely falls within it.
    fmMain->FTiming.disconnectMs = 1500;
    auto& unit = sim.Start();
    unit.SetIdentity("TIRO47 V011");
    WhenModal message(fmInformation, [] { TestDriver::Click(fmInformation->btnOK); });
    sim.PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return message.Done() && fmMain->tmDisconnect->Enabled(); }, 10000));
    const Clock::time_point closeDue = Clock::now() + std::chrono::milliseconds(1500);

    // The refused link closes (as the connect window closes a failed
    // attempt), which gives the link button back; the unit is updated and
    // the user connects again at once.
    fmMain->CloseLink();
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_TRUE(fmMain->rzbMenuLink->Enabled());
    unit.SetIdentity("TIRO47 V010");
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    EXPECT_FALSE(fmMain->tmDisconnect->Enabled()) << "the old link's close is still due";
    // Past the moment the refused link was to be closed.
    TestDriver::WaitFor([&] { return Clock::now() > closeDue + std::chrono::milliseconds(300); }, 10000);
    EXPECT_TRUE(fmMain->AnyLinkOpen());
    EXPECT_TRUE(fmMain->IsConnected());
    EXPECT_EQ(fmMain->rzbMenuLink->Caption(), "OnLine");
}

} // namespace

// The simulated unit a sequence runs against, plugged in by USB, as the
// rules read it: a link to it opens and closes with the editor's USB link,
// after the last frame that link wrote, as a TCP connection does; a unit
// dropped off the bus is a link lost for good; and a unit that fails
// inside an operation fails at the frame the random user counts it at.
// Each test runs in a process of its own, the editor as it starts.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/randomuser/Cuts.h"
#include "tests/app/randomuser/Seam.h"
#include "tests/app/randomuser/SimulatedUnit.h"

#include <gtest/gtest.h>

namespace {

using namespace randomuser;

bool readDone() {
    return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible() && fmMain->tmInLevelDet->Enabled();
}

TEST(RandomUserUnit, AUsbLinkIsOpenWhileTheEditorsIs) {
    SimulatedUnit unit;
    unit.Start({.usb = true, .stored = 1}, PresetFileFrames());
    apptest::PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor(readDone, 30000));
    EXPECT_EQ(fmMain->lbLinkPort->Caption(), "Connected Port => USB");
    EXPECT_TRUE(TestDriver::WaitFor([&] { return unit.OpenConnections() == 1; }, 10000));
    const auto read = unit.Received();
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.front().code, CM_MCS_CONNECT);
    // Every request of the read was answered, and the unit says when.
    const auto last = std::find_if(read.begin(), read.end(), [](const Frame& f) {
        return f.code == CM_MCS_READ_BLOCK && !f.payload.empty() && f.payload[0] == 44;
    });
    ASSERT_NE(last, read.end());
    for (auto f = read.begin(); f <= last; ++f) EXPECT_TRUE(f->answered && *f->answered >= f->at) << FrameText(*f);
    EXPECT_TRUE(unit.Closures().empty());

    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !fmMain->AnyLinkOpen() && unit.Unconnected(); }, 20000));
    const auto all = unit.Received();
    ASSERT_EQ(unit.Closures().size(), 1u);
    EXPECT_EQ(all.back().code, CM_MCS_DISCONNECT);
    EXPECT_GE(unit.Closures().front(), all.back().at) << "closed before the unit took the link's last frame";
    EXPECT_TRUE(unit.Drops().empty());
    EXPECT_TRUE(fmMain->HasHidDevice()) << "the unit stays plugged in";
}

// A unit drawn linked holds link groups from the start, and the editor
// reads them with the rest: inputs 1-2 and 3-4, outputs 1-2.
TEST(RandomUserUnit, ALinkedUnitIsReadWithItsGroups) {
    SimulatedUnit unit;
    unit.Start({.linked = true}, PresetFileFrames());
    apptest::PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor(readDone, 30000));
    const LUnitControl& model = apptest::Model();
    EXPECT_EQ(model.GetLinkMask(0), 0x03);
    EXPECT_EQ(model.GetLinkMask(1), 0x03);
    EXPECT_EQ(model.GetLinkMask(2), 0x0C);
    EXPECT_EQ(model.GetLinkMask(3), 0x0C);
    EXPECT_EQ(model.GetLinkMask(4), 0x10) << "a channel alone holds its own bit only";
    EXPECT_EQ(model.GetLinkMask(18), 0x03);
    EXPECT_EQ(model.GetLinkMask(20), 0x04);
}

TEST(RandomUserUnit, AUsbUnitThatDropsTheLinkIsGoneFromTheBus) {
    SimulatedUnit unit;
    unit.Start({.usb = true, .lostAt = 30}, PresetFileFrames());
    apptest::LinkLossWatch watch;
    apptest::PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return watch.connectWindowBack && !fmNetwork->Visible(); }, 30000));
    ASSERT_TRUE(TestDriver::WaitFor([&] { return unit.Unconnected(); }, 10000));
    const auto received = unit.Received();
    ASSERT_EQ(received.size(), 31u) << "nothing reaches a unit off the bus";
    ASSERT_EQ(unit.Drops().size(), 1u);
    ASSERT_EQ(unit.Closures().size(), 1u);
    EXPECT_GE(unit.Drops().front(), received.back().at);
    EXPECT_GE(unit.Closures().front(), unit.Drops().front());
    EXPECT_FALSE(fmMain->HasHidDevice());
    EXPECT_FALSE(fmMain->AnyLinkOpen());
}

// A read-back after a copy, cut where the random user counts the cut: the
// unit drops off the bus at that frame, and nothing comes after it.
TEST(RandomUserUnit, AUsbUnitCutInsideAnOperationFailsAtTheFrameCountedForIt) {
    const Cut cut{Cut::How::Lost, OpKind::ReadBack, 4};
    SimulatedUnit unit;
    unit.Start({.usb = true, .cuts = {cut}}, PresetFileFrames());
    apptest::PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor(readDone, 30000));
    apptest::LinkLossWatch watch;
    apptest::CopyInputThroughTheMenu(0, 2);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return watch.connectWindowBack && !fmNetwork->Visible(); }, 30000));
    const auto received = unit.Received();
    const auto at = CutRequest(cut, CutCounting(cut.op, PresetFileFrames()), received);
    ASSERT_TRUE(at);
    EXPECT_EQ(*at + 1, received.size());
    // The copy, the flags, the preset number, then the address over USB.
    EXPECT_EQ(received[*at].code, CM_MCS_READ_IP);
    EXPECT_EQ(unit.Drops().size(), 1u);
}

} // namespace

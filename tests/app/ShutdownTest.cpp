/*
 * Takes the main window's close through both answers of its quit dialog: Cancel keeps the program
 * running and able to ask again, while OK hides the window, ends the application and sends a
 * single frame. The recorder is attached before the first close, so a frame sent too early would
 * show.
 */
#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace apptest;


// Runs in a program of its own (tests/app/CMakeLists.txt): the quit
// dialog's OK ends the program.
TEST(Shutdown, CloseAsksFirstThenOkSendsDisconnectAndEnds) {
    ShowMainWindow();
    LinkRecorder link;
    link.Attach();
    TestDriver::CloseBox(fmMain);
    EXPECT_TRUE(fmExit->Visible());
    EXPECT_TRUE(fmMain->Visible());
    EXPECT_EQ(fmExit->lbExit->Caption(), "Are you sure to quit ?");
    EXPECT_TRUE(link.frames.empty());

    TestDriver::Click(fmExit->btnCancel);
    EXPECT_FALSE(fmExit->Visible());
    EXPECT_EQ(fmMain->FExitConfirmed, 0);
    TestDriver::CloseBox(fmMain);  // asks again
    EXPECT_TRUE(fmExit->Visible());
    EXPECT_TRUE(fmMain->Visible());
    EXPECT_FALSE(Application->Terminated());

    TestDriver::Click(fmExit->btnOK);
    EXPECT_EQ(fmMain->FExitConfirmed, 1);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(fmMain->Visible());
    ASSERT_EQ(link.frames.size(), 1u);
    // The last byte is the XOR of those before it, here 0x10; the 0x00 is left out because it
    // changes nothing.
    EXPECT_EQ(link.frames[0], (std::vector<uint8_t>{0x10, 0x02, 0x00, 0x01, 0x01, 0x11, 0x10, 0x03,
                                                    static_cast<uint8_t>(0x10 ^ 0x02 ^ 0x01 ^ 0x01 ^ 0x11 ^ 0x10 ^ 0x03)}));
}

} // namespace

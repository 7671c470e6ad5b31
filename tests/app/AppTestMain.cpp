// Creates the application and every window once, as the program does, for
// all tests of this executable.
#include "app/Globals.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/ui/RescueListener.h"
#include "tests/sim/SimHidBackend.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app;
    app.Initialize(argc, argv);
    app.SetTitle(product::kApplicationTitle);
    DialogSeam::SetHeadless(true);
    // A window the editor tried to show over a held one, or modally a
    // second time, is a fault of the test it happened in.
    SetModalRefusalHandler([](const std::string& what) { ADD_FAILURE() << "refused: " << what; });
    // A user's action that did not reach what the test aimed it at (a modal
    // window blocks it, another window or control took it) is a fault of
    // the test, unless the test expects it (TestDriver::MissesExpected).
    testrescue::Install();
    TestDriver::SetMissHandler([](const std::string& what) { ADD_FAILURE() << "driver: " << what; });
    CreateAllForms(app);
    // The splash goes when the main window first shows; tests that never
    // show the main window would have it stand over every window.
    fmMain->asScreen->Hide();
    // No test reaches the system's HID devices: the controller sees an
    // empty bus, and the USB tests give it buses of their own.
    static tiro::sim::SimHidBus noDevices;
    fmMain->HidCtl->SetBackend(noDevices.Backend());
    return RUN_ALL_TESTS();
}

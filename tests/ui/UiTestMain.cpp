// The window system's application must exist before any form; one per process.
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/ui/RescueListener.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app;
    app.Initialize(argc, argv);
    app.SetTitle("ui tests");
    DialogSeam::SetHeadless(true);
    // A refused window operation is a fault of the test it happened in,
    // unless the test catches it (RefusalCatcher in FormTest.cpp).
    SetModalRefusalHandler([](const std::string& what) { ADD_FAILURE() << "refused: " << what; });
    // A user's action that did not reach what the test aimed it at (a modal
    // window blocks it, another window or control took it) is a fault of
    // the test, unless the test expects it (TestDriver::MissesExpected).
    testrescue::Install();
    TestDriver::SetMissHandler([](const std::string& what) { ADD_FAILURE() << "driver: " << what; });
    return RUN_ALL_TESTS();
}

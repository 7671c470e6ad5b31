// The window system's application must exist before any control; one per process.
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app;
    app.Initialize(argc, argv);
    app.SetTitle("controls tests");
    DialogSeam::SetHeadless(true);
    // A user's action that did not reach what the test aimed it at (a modal
    // window blocks it, another window or control took it) is a fault of
    // the test, unless the test expects it (TestDriver::MissesExpected).
    TestDriver::SetMissHandler([](const std::string& what) { ADD_FAILURE() << "driver: " << what; });
    return RUN_ALL_TESTS();
}

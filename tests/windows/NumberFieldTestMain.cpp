// The editor's application as on an engineer's desktop that writes decimal
// commas: the locale is in the environment before the window system starts,
// as a desktop session puts it there. One application per process.
#include "tests/windows/DecimalCommaLocale.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::string comma = testlocale::DecimalCommaLocale();
    if (!comma.empty()) setenv("LC_ALL", comma.c_str(), 1);
    TApplication app;
    app.Initialize(argc, argv);
    app.SetTitle("number field tests");
    DialogSeam::SetHeadless(true);
    // A user's action that did not reach what the test aimed it at (a modal
    // window blocks it, another window or control took it) is a fault of
    // the test, unless the test expects it (TestDriver::MissesExpected).
    TestDriver::SetMissHandler([](const std::string& what) { ADD_FAILURE() << "driver: " << what; });
    return RUN_ALL_TESTS();
}

// Creates the application and every window once, as the program does, for
// all tests of this executable.
#include "app/Globals.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app;
    app.Initialize(argc, argv);
    app.SetTitle(product::kApplicationTitle);
    DialogSeam::SetHeadless(true);
    CreateAllForms(app);
    return RUN_ALL_TESTS();
}

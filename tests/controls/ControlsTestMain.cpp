// The window system's application must exist before any control; one per process.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app;
    app.Initialize(argc, argv);
    app.SetTitle("controls tests");
    DialogSeam::SetHeadless(true);
    return RUN_ALL_TESTS();
}

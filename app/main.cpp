// Tiro47 DSP Processor Editor: program entry.

#include "app/Globals.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Forms.h"

#include <exception>

int main(int argc, char** argv) {
    Automation::ProgramStarted();
    TApplication app;
    // Covers start-up as well as the event loop, so an exception while the forms are created is
    // also shown.
    try {
        app.Initialize(argc, argv);
        app.MainFormOnTaskBar = true;
        app.SetTitle(product::kApplicationTitle);
        CreateAllForms(app);
        Automation::Mark("forms-created");
        Automation::Start();
        app.Run();
    } catch (const std::exception& e) {
        app.ShowException(e.what());
    } catch (...) {
        app.ShowException("");
    }
    // Reached after a caught exception too, so the exit code is 0 then as well.
    return 0;
}

#pragma once
// A processing window that fills its controls from the device model. Every
// such window is created once at start-up, hidden, and reloaded by the main
// window in a fixed order; the busy flag keeps its change handlers quiet while
// it sets its own controls. It reaches the main window only through the
// services it is handed when created.

#include "platform/ui/Forms.h"

#include <string>

class LUnitControl;
class MainServices;

class TModelWindow : public TForm {
public:
    TModelWindow(TComponent* owner, MainServices& main) : TForm(owner), fmMain(&main) {}

    // How many times the window was filled from the model (start-up refresh,
    // reads, files); the diagnostics window and tests read it.
    int LoadCount() const { return FLoadCount; }

    // The main window, as far as this window and the parts it holds may know it.
    MainServices* const fmMain = nullptr;

protected:
    // Sets the window's form as one design of fixed size, shown over the main window.
    void SetupForm(const std::string& caption, int clientWidth, int clientHeight,
                   TPosition position = poMainFormCenter);
    void CountLoad() { ++FLoadCount; }
    int FBusy = 0;

private:
    int FLoadCount = 0;
};

// Channel letters as the control names use them: A.. for the channels of a kind.
inline std::string Letter(int k) { return std::string(1, static_cast<char>('A' + k)); }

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

    // Fills the window's controls from the model.
    virtual void LoadParams(LUnitControl* model) = 0;

    // The main window's refresh of this window. A shown window is loaded at
    // once. A hidden one whose load reaches nothing but its own controls does
    // only the rest of its load now and fills its controls from the model as
    // it comes on screen: the sixty windows' refresh after a read is mostly
    // controls nobody sees. A window whose load stores into the model or
    // flags other windows is loaded at once, shown or not.
    void Refresh(LUnitControl* model);

    // How many times the window was filled from the model (start-up refresh,
    // reads, files); the diagnostics window and tests read it. A refresh
    // while hidden counts here, its fill on screen does not.
    int LoadCount() const { return FLoadCount; }
    // A fill waiting from a refresh runs before the window is seen or
    // takes the keys.
    void DoShow() override;
    void Activate() override;

    // The main window, as far as this window and the parts it holds may know it.
    MainServices* const fmMain = nullptr;

protected:
    // Sets the window's form as one design of fixed size, shown over the main window.
    void SetupForm(const std::string& caption, int clientWidth, int clientHeight,
                   TPosition position = poMainFormCenter);
    // Every load calls it; a load also ends a fill that was waiting.
    void CountLoad() {
        ++FLoadCount;
        FFillPending = false;
    }
    // What a load does besides setting the window's controls, for a refresh
    // while the window is hidden; returns false (the default) when the load
    // must run in full even then.
    virtual bool LoadHidden() { return false; }
    int FBusy = 0;

private:
    void FillNow();
    int FLoadCount = 0;
    bool FFillPending = false;
};

// Channel letters as the control names use them: A.. for the channels of a kind.
inline std::string Letter(int k) { return std::string(1, static_cast<char>('A' + k)); }

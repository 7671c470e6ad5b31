#pragma once
// What the tests of the real windows share: acting on a modal window from
// inside its loop, and catching the frames the main window hands to a link.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace apptest {

inline std::string outputPath(const std::string& name) {
    const char* dir = std::getenv("TIRO_TEST_OUTPUT");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// Acts on a modal window from inside its modal loop: polls until `form` is
// shown modally, then runs `act` once.
class WhenModal {
public:
    WhenModal(TForm* form, std::function<void()> act) : FForm(form), FAct(std::move(act)), FOwner(nullptr) {
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = true, .Interval = 5, .OnTimer = [this](TObject*) {
                           if (FForm->Modal() && FForm->Visible()) {
                               FTimer->SetEnabled(false);
                               FAct();
                               FDone = true;
                           }
                       }});
    }
    bool Done() const { return FDone; }

private:
    TForm* FForm;
    std::function<void()> FAct;
    TComponent FOwner;
    TTimer* FTimer;
    bool FDone = false;
};

// Frames the main window hands to a link, as a link would receive them.
struct LinkRecorder {
    std::vector<std::vector<uint8_t>> frames;
    void Attach() {
        fmMain->FLinkWrite = [this](const std::vector<uint8_t>& f, SendMode) { frames.push_back(f); };
    }
    ~LinkRecorder() { fmMain->FLinkWrite = nullptr; }
};

} // namespace apptest

#pragma once
// What the tests of one processing window or dialog share: the model at its
// defaults before and after each test, the window shown while it runs, the
// simulated unit for the tests that connect, and the user's typing into a
// number field.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"

#include <gtest/gtest.h>

#include <string>

namespace apptest {

inline LUnitControl& Model() { return *fmMain->FUnitControl; }

// Changes the model as a file or the unit would (nothing is sent), then
// refreshes every window from it.
template <class F>
void RefreshWith(F change) {
    fmMain->SetLoading(1);
    change(Model());
    fmMain->SetLoading(0);
    fmMain->RefreshAllFromModel(&Model());
}
inline void RefreshDefaults() { RefreshWith([](LUnitControl& m) { m.LoadDefaults(); }); }

// Selects the field's text, types over it and commits by Enter or by Tab.
inline void TypeAndCommit(TEdit* ed, const std::string& text, bool byTab = false) {
    TestDriver::Focus(ed);
    TestDriver::KeyDown(ed, 'A', ssCtrl);
    TestDriver::TypeText(ed, text);
    if (byTab) TestDriver::Tab(ed);
    else TestDriver::KeyDown(ed, VK_RETURN);
}

// Waits until the unit's parameter image equals the model's.
inline bool WaitImagesAgree(tiro::sim::SimUnit& unit, int ms = 3000) {
    return TestDriver::WaitFor(
        [&] {
            const auto image = unit.CurrentImage();
            const auto model = Model().GetImageBytes();
            return std::equal(model.begin() + 2, model.end(), image.begin() + 2);
        },
        ms);
}

class WindowFixture : public ::testing::Test {
protected:
    // The window shown while each test runs, if any.
    virtual TForm* Shown() const { return nullptr; }
    void SetUp() override {
        useRealLink();
        RefreshDefaults();
        if (TForm* f = Shown()) TestDriver::ShowForm(f);
    }
    void TearDown() override {
        if (TForm* f = Shown()) f->Hide();
        backOffline();
        sim.Stop();
        RefreshDefaults();
    }

    SimConnection sim;
};

} // namespace apptest

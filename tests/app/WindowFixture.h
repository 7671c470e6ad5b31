#pragma once
// The fixtures of the tests of the real windows: the editor as the user finds
// it, put back when each test ends; one processing window or dialog shown
// while its tests run; the simulated unit for the tests that connect; a unit
// that only seems connected; and the user's typing into a number field.

#include "app/Globals.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace apptest {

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

// A test of the real windows: the main window on screen and active as the
// user finds it, message boxes recorded instead of shown; when the test
// ends, the editor is put back as the test found it (PutEditorBack). A
// fixture that changes more puts that back in its own TearDown, before this
// one's.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShowMainWindow();
        if (!fmMain->Active()) TestDriver::ShowForm(fmMain);
        FAtStart = NoteEditorAtStart();
        NoteFocus(fmMain);
        DialogSeam::Reset();
        DialogSeam::SetHeadless(true);
    }
    void TearDown() override { PutEditorBack(FAtStart); }
    // Every tap is set through a guard that puts it back when its scope
    // ends, the fixture's own ones included: one still set here outlived
    // its test.
    ~EditorTest() override {
        EXPECT_FALSE(fmMain->FLinkWrite) << "a link-write tap outlived its test";
        EXPECT_FALSE(fmMain->FLinkTimeout) << "a time-out tap outlived its test";
        EXPECT_FALSE(fmMain->FSendWatch) << "a send watch outlived its test";
    }

private:
    EditorAtStart FAtStart;
};

// A test against the simulated unit through the editor's own link; the
// unit is stopped when the test ends.
class OnlineTest : public EditorTest {
protected:
    void TearDown() override {
        EditorTest::TearDown();
        sim.Stop();
    }
    SimConnection sim;
};

// A unit that seems connected: the main window takes its link as up, and
// every frame it sends is caught.
class SeeminglyConnected : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        link.Attach();
        fmMain->FConnected = 1;
        fmMain->FLinkUp = 1;
    }
    // No link to close: the main window is told it has none before the
    // editor is put back.
    void TearDown() override {
        fmMain->FConnected = 0;
        fmMain->FLinkUp = 0;
        EditorTest::TearDown();
    }
    LinkRecorder link;
};

// The tests of one window: it is shown while each test runs.
class WindowFixture : public OnlineTest {
protected:
    // The window shown while each test runs, if any.
    virtual TForm* Shown() const { return nullptr; }
    void SetUp() override {
        OnlineTest::SetUp();
        if (TForm* f = Shown()) ShowWindow(f);
    }
};

} // namespace apptest

#pragma once
// Fixtures the tests of the real windows share.

#include "platform/ui/Dialogs.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"

#include <gtest/gtest.h>

namespace apptest {

// A test against the simulated unit through the editor's own link, with the
// message boxes recorded instead of shown; back off-line with the unit
// stopped afterwards.
class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        useRealLink();
        DialogSeam::Reset();
        DialogSeam::SetHeadless(true);
    }
    void TearDown() override {
        backOffline();
        sim.Stop();
    }
    SimConnection sim;
};

// A unit that seems connected: the main window takes its link as up, and
// every frame it sends is caught.
class SeeminglyConnected : public ::testing::Test {
protected:
    void SetUp() override {
        link.Attach();
        fmMain->FConnected = 1;
        fmMain->FLinkUp = 1;
    }
    void TearDown() override {
        fmMain->SetLoading(0);
        fmMain->FConnected = 0;
        fmMain->FLinkUp = 0;
    }
    LinkRecorder link;
};

} // namespace apptest

// The gate window on its own: built against a small fake of the main
// window's services, with no main window in the program. What the user does
// in it reaches the main window only as calls of those services, and what it
// shows comes from the model the services hold.

#include "device/DeviceHost.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "windows/common/MainServices.h"
#include "windows/dynamics/GateWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Writes down every service call a window makes, in order; the model sends
// through it as through the main window.
class FakeMain : public MainServices, public LDeviceHost {
public:
    // Shows up as the first number of a recorded SendCommand, so a frame built with a different
    // unit ID would not match the expected text.
    static constexpr std::uint8_t kUnitId = 7;

    // The model gets this object as its host. A command it sends therefore arrives in SendCommand
    // below and joins the same list as the window's service calls, in the order they happened.
    FakeMain() { FUnitControl = std::make_unique<LUnitControl>(this); }

    std::uint8_t GetUnitId() const override { return kUnitId; }
    bool IsLoading() const override { return false; }
    // Written as unit ID, command code, a colon, then the payload bytes in decimal. The send mode
    // is left out of the text, so these tests do not check it.
    void SendCommand(const LCmd& cmd, SendMode) override {
        std::string text = "SendCommand " + std::to_string(cmd.GetUnitId()) + " " + std::to_string(cmd.GetCode()) + ":";
        for (std::uint8_t b : cmd.GetPayload()) text += " " + std::to_string(b);
        calls.push_back(text);
    }
    bool RefusedWhileLinkEnds() override { return false; }
    bool IsConnected() const override { return false; }
    bool RefusedOnceLinkEnded(bool) override { return false; }
    void SetPresetRow(PresetList, int, const std::string&) override {}

    std::string GetLangText(const std::string& key) const override { return key; }
    void SetCompParam(int ch, int which, int value) override { note("SetCompParam", {ch, which, value}); }
    // The call is written down and the model stays as it was, so nothing a test sees in the window
    // afterwards was stored by this function.
    void SetGateParam(int ch, int which, int value) override { note("SetGateParam", {ch, which, value}); }
    // The mask holds the channel's own bit and no other: channel 1 gives 2.
    int GetLinkMask(int ch) const override { return 1 << ch; }
    int GetLinkGroup(int ch) const override { return 1 << ch; }
    void SetLinkMask(int ch, int mask) override { note("SetLinkMask", {ch, mask}); }
    void ReloadLinkedPeqIn(int ch) override { note("ReloadLinkedPeqIn", {ch}); }
    void ReloadLinkedPeqOut(int ch) override { note("ReloadLinkedPeqOut", {ch}); }
    void ReloadLinkedGate(int ch) override { note("ReloadLinkedGate", {ch}); }
    void ReloadLinkedFbq(int ch) override { note("ReloadLinkedFbq", {ch}); }
    void ReloadLinkedComp(int ch) override { note("ReloadLinkedComp", {ch}); }
    void CopyChannel(int src, int dst, bool, CopyReach) override { note("CopyChannel", {src, dst}); }
    void ApplyLinks() override { note("ApplyLinks", {}); }
    std::span<std::uint8_t> GetChannelName(int) override { return {}; }
    void SetChannelName(int ch, const std::uint8_t*) override { note("SetChannelName", {ch}); }
    int GetDantePresent() const override { return 1; }
    void DrawRouting() override { note("DrawRouting", {}); }

    std::vector<std::string> calls;

private:
    // Joins the name and the arguments with spaces, so SetGateParam(1, 1, 11) becomes
    // "SetGateParam 1 1 11". The expected lists in the tests must use this exact form.
    void note(const std::string& name, std::initializer_list<int> args) {
        std::string text = name;
        for (int a : args) text += " " + std::to_string(a);
        calls.push_back(text);
    }
};

class GateWindowSeam : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument is the channel, which returns as the first number in the expected
        // calls.
        window = owner.Own<TfmGateIn>(&owner, main, 1);
        window->DoCreate();
        TestDriver::ShowForm(window);
        // Comes after the window is created and shown, so that calls made while it fills itself do
        // not count towards a test.
        main.calls.clear();
    }
    void TearDown() override { window->Hide(); }

    // Ctrl+A selects the old text so that typing replaces it, and Enter commits the entry. Without
    // the selection the new digits would be added to the number already there.
    static void typeAndEnter(TEdit* edit, const std::string& text) {
        TestDriver::Focus(edit);
        TestDriver::KeyDown(edit, 'A', ssCtrl);
        TestDriver::TypeText(edit, text);
        TestDriver::KeyDown(edit, VK_RETURN);
    }

    // Declared before owner and so destroyed after it: the window that owner holds keeps using
    // these services.
    FakeMain main;
    TComponent owner{nullptr};
    TfmGateIn* window = nullptr;
};

TEST_F(GateWindowSeam, EditsReachTheMainWindowOnlyThroughItsServices) {
    struct Case {
        const char* what;
        std::function<void(TfmGateIn*)> act;
        std::vector<std::string> calls;
        std::function<std::string(TfmGateIn*)> shown;
        const char* expectShown;
    };
    // The payload is channel 1 followed by the chosen level, 2.
    const std::string fbqFrame = "SendCommand 7 " + std::to_string(CM_MCS_FBQ_LEVEL) + ": 1 2";
    // The second number of SetGateParam picks the parameter: 0 threshold, 1 attack, 3 hold. Times
    // are passed one below the milliseconds shown, 12 as 11, and the threshold in half decibels,
    // -40 as -80.
    const Case cases[] = {
        {"attack typed",
         [](TfmGateIn* w) { typeAndEnter(w->edGateAttack, "12"); },
         {"SetGateParam 1 1 11", "ReloadLinkedGate 1"},
         [](TfmGateIn* w) { return w->edGateAttack->Text(); }, "12"},
        {"threshold typed",
         [](TfmGateIn* w) { typeAndEnter(w->edGateThreshold, "-40"); },
         {"SetGateParam 1 0 -80", "ReloadLinkedGate 1"},
         [](TfmGateIn* w) { return w->edGateThreshold->Text(); }, "-40.0"},
        {"hold a step down",
         [](TfmGateIn* w) { TestDriver::ClickUpDown(w->udGateHoldtime, -1); },
         {"SetGateParam 1 3 98", "ReloadLinkedGate 1"},
         [](TfmGateIn* w) { return w->edGateHoldtime->Text(); }, "99"},
        // The FBQ level goes through the services' model, which sends it with
        // the services' unit ID.
        {"FBQ level chosen",
         [](TfmGateIn* w) { EXPECT_TRUE(TestDriver::ChooseItem(w->cbFbqLevel, 2)); },
         {fbqFrame, "ReloadLinkedFbq 1"},
         [](TfmGateIn* w) { return w->cbFbqLevel->Text(); }, "Level 2"},
    };
    // The cases share one window and run in order, so each starts from the state the one before it
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.calls.clear();
        c.act(window);
        // Compares the whole list, so an extra call or a changed order fails just as a missing
        // call does.
        EXPECT_EQ(main.calls, c.calls);
        EXPECT_EQ(c.shown(window), c.expectShown);
    }
    EXPECT_EQ(main.FUnitControl->GetFbqLevel(1), 2);
}

TEST_F(GateWindowSeam, AFlaggedWindowShowsTheServicesModelWhenActivated) {
    // Written straight into the model, so the controls still show old values until a reload. Times
    // are again one below the text, 24 for "25". Threshold 100 is the -40.0 dB that SetGateParam
    // carries as -80, so the two scales start from different zeros.
    main.FUnitControl->SetGate(1, GateParams{.Attack = 24, .Release = 499, .Hold = 9, .Threshold = 100});
    main.FUnitControl->SetFbqLevel(1, 3);
    // Hidden first so that showing the window again activates it with the reload flag set.
    window->Hide();
    window->FNeedReload = 1;
    TestDriver::ShowForm(window);
    // The reload clears the flag, possibly after ShowForm has returned, so the test waits for that
    // before it reads the controls.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return window->FNeedReload == 0; }, 10000));
    EXPECT_EQ(window->edGateAttack->Text(), "25");
    EXPECT_EQ(window->edGateRelease->Text(), "500");
    EXPECT_EQ(window->edGateHoldtime->Text(), "10");
    EXPECT_EQ(window->edGateThreshold->Text(), "-40.0");
    EXPECT_EQ(window->cbFbqLevel->ItemIndex(), 3);
}

} // namespace

#pragma once
// What the gate and compressor window tests share: typing into a field as
// the user does, watching the End key a refused entry sends, and reading the
// frames the main window hands to its link.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/XYPlot.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimImage.h"
#include "windows/common/TransferCurve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace apptest {

using Bytes = std::vector<std::uint8_t>;

// The model and every window back to the built-in defaults, flags cleared.
inline void resetDynamics() {
    RefreshDefaults();
    for (auto* w : fmGateIn) w->FNeedReload = 0;
    for (auto* w : fmCompOut) w->FNeedReload = 0;
    fmCompAux->FNeedReload = 0;
}

// Replaces the field's text as the user does and commits it with Enter, or
// with Tab to the next control: what the keyboard can type is typed, anything
// else (an empty field, a blank or a letter in a digits-only field) pasted.
inline void typeAndCommit(TEdit* edit, const std::string& text, bool byTab = false) {
    bool typeable = !text.empty();
    if (edit->NumbersOnly())
        for (char c : text) typeable = typeable && c >= '0' && c <= '9';
    if (typeable) {
        TypeAndCommit(edit, text, byTab);
        return;
    }
    TestDriver::Focus(edit);
    edit->SetText(text);
    if (byTab) TestDriver::Tab(edit);
    else TestDriver::KeyDown(edit, VK_RETURN);
}
inline void typeAndEnter(TEdit* edit, const std::string& text) { typeAndCommit(edit, text); }

// Counts the End keys that reach a field's own key handler, where a refused
// entry's caret move passes.
class EndKeys {
public:
    explicit EndKeys(TEdit* edit) : FEdit(edit), FHandler(edit->OnKeyDown) {
        edit->OnKeyDown = [this](TObject* sender, std::uint16_t& key, TShiftState shift) {
            if (key == VK_END) ++FCount;
            if (FHandler) FHandler(sender, key, shift);
        };
    }
    ~EndKeys() { FEdit->OnKeyDown = FHandler; }
    EndKeys(const EndKeys&) = delete;
    EndKeys& operator=(const EndKeys&) = delete;
    int Count() const { return FCount; }

private:
    TEdit* FEdit;
    TKeyEvent FHandler;
    int FCount = 0;
};

// The payload of a caught frame: after start, address, length and code.
inline Bytes payloadOf(const Bytes& frame) {
    if (frame.size() < 6) return {};
    const std::size_t length = frame[4];
    if (length == 0 || frame.size() < 5 + length) return {};
    return Bytes(frame.begin() + 6, frame.begin() + 5 + static_cast<std::ptrdiff_t>(length));
}

// Payloads of the caught frames with one command code, in order.
inline std::vector<Bytes> payloadsWith(const LinkRecorder& link, std::uint8_t code) {
    std::vector<Bytes> out;
    for (const Bytes& f : link.frames)
        if (f.size() > 5 && f[5] == code) out.push_back(payloadOf(f));
    return out;
}

// The points a plot channel holds, in order.
inline std::vector<transfer::Point> pointsOf(TiXYPlot* plot, int channel) {
    std::vector<transfer::Point> out;
    for (int i = 0; i < plot->Channel(channel)->Count(); ++i)
        out.push_back({plot->Channel(channel)->Point(i).X, plot->Channel(channel)->Point(i).Y});
    return out;
}

// The curve's points and then the dot, as a plot shows them.
inline std::vector<transfer::Point> plotPoints(TiXYPlot* plot) {
    auto out = pointsOf(plot, 0);
    for (const auto& p : pointsOf(plot, 1)) out.push_back(p);
    return out;
}

// The editor reads its model from a simulated unit holding `image`.
class ReadFromUnit : public ::testing::Test {
protected:
    void SetUp() override { useRealLink(); }
    void TearDown() override {
        backOffline();
        sim.Stop();
        resetDynamics();
    }
    tiro::sim::SimUnit& Read(const tiro::sim::Image& image) {
        auto& unit = sim.Start();
        unit.SetCurrentImage(image);
        sim.PressLinkButton();
        EXPECT_TRUE(SimConnection::WaitReadComplete());
        EXPECT_TRUE(sim.WaitEverythingSent());
        return unit;
    }
    SimConnection sim;
};

} // namespace apptest

#pragma once
// What the equaliser-window tests share: the model back at its defaults, a
// send entry that records each frame with its send mode (and, when a unit
// is connected, passes it on to the link as the editor would), and the
// windows by channel.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace eqtest {

using Bytes = std::vector<uint8_t>;

inline TPeqWindow* window(int channel) {
    if (channel == 16) return fmPeqAux;
    if (channel == 17) return fmPeqEff;
    return channel >= 18 ? fmPeqOut[channel - 18] : fmPeqIn[channel];
}

inline LUnitControl& model() { return *fmMain->FUnitControl; }

// The model, every window and the reload flags as after start-up.
inline void resetModel() {
    fmMain->SetLoading(1);
    model().LoadDefaults();
    fmMain->SetLoading(0);
    fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());
    for (auto* w : fmPeqIn) w->FNeedReload = 0;
    for (auto* w : fmPeqOut) w->FNeedReload = 0;
    fmPeqAux->FNeedReload = 0;
    fmPeqEff->FNeedReload = 0;
}

// A frame as the send entry got it.
struct Sent {
    Bytes frame;
    SendMode mode;
    uint8_t code() const { return frame.size() > 5 ? frame[5] : 0; }
    Bytes payload() const { return frame.size() >= 9 ? Bytes(frame.begin() + 6, frame.end() - 3) : Bytes{}; }
};

// A frame as a failed check prints it: its bytes in hex, as a unit's log shows them.
inline std::string hex(const Bytes& bytes) {
    std::string out;
    char two[4];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%s%02X", out.empty() ? "" : " ", b);
        out += two;
    }
    return out;
}
inline void PrintTo(const Sent& s, std::ostream* os) {
    *os << hex(s.frame) << (s.mode == SendMode::Forced ? " (forced)" : "");
}

class SendRecorder {
public:
    void Attach() {
        FHook.emplace(fmMain->FLinkWrite, [this](const Bytes& f, SendMode mode) {
            // The meters' polling goes on while a unit is connected; it is
            // not what these tests count.
            const Sent s{f, mode};
            if (s.code() != CM_MCS_READ_IN_LEVEL && s.code() != CM_MCS_READ_OUT_LEVEL) sent.push_back(s);
            // Passed on to an open link as the send entry does.
            const bool force = mode == SendMode::Forced;
            if (fmMain->FNetProc) fmMain->FNetProc->Send(f, force);
        });
    }
    void Detach() { FHook.reset(); }

    std::vector<Sent> Of(uint8_t code) const {
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.code() == code) out.push_back(s);
        return out;
    }
    void Clear() { sent.clear(); }
    // Nothing recorded; a failure lists what was, frame by frame.
    ::testing::AssertionResult NothingSent() const {
        if (sent.empty()) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure();
        failure << sent.size() << " frame(s) sent:";
        for (const auto& s : sent) failure << "\n  " << ::testing::PrintToString(s);
        return failure;
    }

    std::vector<Sent> sent;

private:
    std::optional<apptest::ScopedHook<decltype(TfmMain::FLinkWrite)>> FHook;
};

// Waits until the window's curve timers have run: its curves and handles
// show the last change.
inline bool curvesShown(TPeqWindow* w) {
    return TestDriver::WaitFor([w] { return !w->tmMouseEqCurve->Enabled() && !w->tmHpLpCurve->Enabled(); }, 10000);
}

// Band b of a channel in the model, with the bypass bit written for its group.
inline void storeBand(int ch, int b, PeqBandParams p, bool bypass = false) {
    fmMain->SetLoading(1);
    model().SetPeqBand(static_cast<ChannelIndex>(ch), b, p, bypass ? 1 : 0);
    fmMain->SetLoading(0);
}

inline void storeCrossover(int ch, CrossoverParams c) {
    fmMain->SetLoading(1);
    model().SetHighPass(static_cast<ChannelIndex>(ch), c);
    model().SetLowPass(static_cast<ChannelIndex>(ch), c);
    fmMain->SetLoading(0);
}

inline std::vector<uint8_t> imageBytes() {
    auto b = model().GetImageBytes();
    return {b.begin(), b.end()};
}

// A test of the equaliser windows: the model at its defaults before and
// after, the send entry recording, every window hidden afterwards.
class PeqWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetModel();
        rec.Attach();
    }
    void TearDown() override {
        for (auto* x : fmPeqIn) x->Hide();
        for (auto* x : fmPeqOut) x->Hide();
        fmMain->FLinkWrite = nullptr;
        resetModel();
    }
    // The window of a channel loaded and shown, with band `band` selected.
    TPeqWindow* open(int ch, int band = 0) {
        w = window(ch);
        w->LoadParams(fmMain->FUnitControl.get());
        TestDriver::ShowForm(w);
        // A field left with the focus in it commits when the focus moves on:
        // the keyboard sink takes it first, before what the test counts.
        TestDriver::Focus(w->edFocus);
        if (band != 0) { EXPECT_TRUE(TestDriver::ChooseItem(w->cbPeqBand, band)); }
        rec.Clear();
        return w;
    }
    // Replaces the field's text by typing and commits it with Enter.
    static void typeAndEnter(TEdit* field, const std::string& text) {
        TestDriver::Focus(field);
        field->SetText("");
        TestDriver::TypeText(field, text);
        TestDriver::KeyDown(field, VK_RETURN);
    }
    // A press at `from` on the plot of the open window, one move and the release.
    void drag(TPoint from, TPoint to) {
        TestDriver::MouseDown(w->fftDraw, from.X, from.Y);
        TestDriver::MouseMove(w->fftDraw, to.X, to.Y);
        TestDriver::MouseUp(w->fftDraw, to.X, to.Y);
    }
    // "EQ Reset" of a window, answered in the confirmation with `button`.
    static void resetThrough(TPeqWindow* window, TRzBmpButton* button) {
        apptest::WhenModal answer(fmPeqRst, [button] { TestDriver::Click(button); });
        TestDriver::Click(window->vrbEqReset);
        EXPECT_TRUE(answer.Done());
    }
    SendRecorder rec;
    TPeqWindow* w = nullptr;
};

// The control pixel of a plot's handle slot, as the plot draws it.
inline TPoint handlePixel(const LMyFFTDrawPhase* draw, int slot) {
    const TRect area = draw->PlotRect();
    const TPoint p = draw->GetBlockPos(slot);
    return {area.Left + p.X, area.Top + p.Y};
}

// The first control column of a plot whose frequency falls on FreqIndex `index`.
inline std::optional<int> columnForIndex(const LMyFFTDrawPhase* draw, int index) {
    const TRect area = draw->PlotRect();
    const int W = draw->GetPlotWidth();
    for (int x = area.Left; x < area.Left + W; ++x) {
        const double v = 966 + double(x - area.Left) / W * (3940 - 966);
        if (fmMain->FreqToIndex(std::pow(10.0, v * std::log10(48000.0) / 4096)) == index) return x;
    }
    return std::nullopt;
}

} // namespace eqtest

#pragma once
// What the equaliser-window tests share: the fixture that puts back what a
// test changed, a send entry that records each frame with its send mode
// (and, when a unit is connected, passes it on to the link as the editor
// would), and the windows by channel.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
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

// The windows a test shows, put back as the test found them when it ends
// or hides one.
//
// The focus: a window shown again gives its focus back to the control that
// held it when it was hidden, and a number field that gets it back commits
// its text the next time the focus moves, so a field left focused by one
// test would send in the next. The focus goes back to the control the
// window chose when it was first shown in this run, the first of its tab
// order, wherever an earlier test may have left it, as the program puts it
// (the equalisers' first, the plot's keyboard sink, lies out of a click's
// reach). Putting it back passes it through the field that has it, which
// commits once more, after whatever the test checked.
//
// The pointer over the plot: the window takes a move to where the last one
// went as no move at all, so a drag the next test makes to the same place
// would do nothing. A drag left under way ends, and the pointer goes back
// to where the window starts.
class ShownWindows {
public:
    ShownWindows() = default;
    ShownWindows(const ShownWindows&) = delete;
    ShownWindows& operator=(const ShownWindows&) = delete;
    ~ShownWindows() { HideAll(); }

    // Shows the form as the window system does when the user opens it.
    void Show(TForm* form) {
        TestDriver::ShowForm(form);
        if (Shown* s = Find(form)) s->putBack = false;
        else FShown.push_back({form, FirstFocus(form), false});
    }
    // The form put back, then hidden.
    void Hide(TForm* form) {
        if (Shown* s = Find(form); s && form->Visible()) PutBack(*s);
        form->Hide();
    }
    // Every form the test showed, put back and hidden. A form hidden some
    // other way (its close box, the editor) is shown once more to find out
    // where its focus stayed.
    void HideAll() {
        for (Shown& s : FShown) {
            if (s.putBack && !s.form->Visible()) continue;
            if (!s.form->Visible()) TestDriver::ShowForm(s.form);
            PutBack(s);
            s.form->Hide();
        }
        FShown.clear();
    }

private:
    struct Shown {
        TForm* form;
        TWinControl* focus;
        // Hidden through Hide: nothing left to put back.
        bool putBack;
    };
    Shown* Find(TForm* form) {
        for (Shown& s : FShown)
            if (s.form == form) return &s;
        return nullptr;
    }
    // Where the form put the focus when it was first shown, waited for:
    // the window system gives it as the form becomes active.
    static TWinControl* FirstFocus(TForm* form) {
        static std::map<TForm*, TWinControl*> first;
        TWinControl*& focus = first[form];
        if (!focus && TestDriver::WaitFor([form] { return apptest::FocusedControl(form) != nullptr; }, 10000))
            focus = apptest::FocusedControl(form);
        EXPECT_NE(focus, nullptr) << "no focus in " << form->Caption();
        return focus;
    }
    static LMyFFTDrawPhase* PlotOf(TForm* form) {
        if (auto* peq = dynamic_cast<TPeqWindow*>(form)) return peq->fftDraw;
        if (auto* dante = dynamic_cast<TDanteCrossoverWindow*>(form)) return dante->fftDraw;
        return nullptr;
    }
    static void PutBack(Shown& s) {
        if (s.focus && !s.focus->Focused()) s.focus->SetFocus();
        EXPECT_TRUE(s.focus && (s.focus->Focused() || !s.form->Active())) << "focus not put back in " << s.form->Caption();
        if (LMyFFTDrawPhase* plot = PlotOf(s.form)) {
            TestDriver::MouseUp(plot, 0, 0);
            TestDriver::MouseMoveWith(plot, 0, 0, 0);
        }
        s.putBack = true;
    }
    std::vector<Shown> FShown;
};

// What every test of the equaliser and crossover windows leaves as it found
// it: the model at its defaults, the send entry's hook, the windows hidden
// with their focus back, no dialog open, the editor off-line with the
// simulated unit stopped, the screen's own resolution. The redraws a test
// left pending are dropped by the reset, which loads the hidden windows.
class EqWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetModel();
        rec.Attach();
    }
    void TearDown() override {
        // The recorder first, so that the disconnect reaches the unit, and
        // what putting the focus back commits reaches nothing.
        rec.Detach();
        apptest::backOffline();
        sim.Stop();
        shown.HideAll();
        for (TForm* dialog : std::initializer_list<TForm*>{fmPeqRst, fmStoreName, fmRecallPreset, fmNetwork, fmProcess})
            if (dialog->Visible()) {
                ADD_FAILURE() << "left open: " << dialog->Caption();
                dialog->Hide();
            }
        for (TForm* f : everyWindow())
            if (f->Visible()) {
                ADD_FAILURE() << "shown without show(): " << f->Caption();
                f->Hide();
            }
        TestDriver::SetPixelsPerInch(0);
        resetModel();
    }
    void show(TForm* form) { shown.Show(form); }
    void close(TForm* form) { shown.Hide(form); }
    // The editor connected to the simulated unit through its own link, the
    // recorder passing what it records on to that link.
    tiro::sim::SimUnit& connect() {
        rec.Detach();
        tiro::sim::SimUnit& unit = sim.Connect();
        rec.Attach();
        return unit;
    }
    static std::vector<TForm*> everyWindow() {
        std::vector<TForm*> all{fmPeqAux, fmPeqEff};
        all.insert(all.end(), fmPeqIn.begin(), fmPeqIn.end());
        all.insert(all.end(), fmPeqOut.begin(), fmPeqOut.end());
        all.insert(all.end(), fmPeqOutDante.begin(), fmPeqOutDante.end());
        return all;
    }
    SendRecorder rec;
    ShownWindows shown;
    apptest::SimConnection sim;
};

// A test of the equaliser windows, opened and used as the user does.
class PeqWindowTest : public EqWindowTest {
protected:
    // The window of a channel loaded and shown, with band `band` chosen in
    // its list when not the first. What showing and choosing send is left in
    // the record.
    TPeqWindow* open(int ch, int band = 0) {
        w = window(ch);
        w->LoadParams(fmMain->FUnitControl.get());
        show(w);
        if (band != 0) { EXPECT_TRUE(TestDriver::ChooseItem(w->cbPeqBand, band)); }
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

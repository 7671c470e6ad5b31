// Text typed into a field and not committed, then a click elsewhere in the
// window, as the user makes them: what the simulated unit receives and what
// the field shows afterwards, over every window with a plot or steppers. A
// press on a plot handle, on blank plot area or on blank group-box space
// sends nothing for the typed text; a stepper sends one frame stepped from
// the stored value; a drawn button sends only what it stands for.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"
#include "tests/eq/PeqTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<std::uint8_t>;

// A point of a container, in the window's client area, that no control of
// the container covers.
TPoint blankPointOf(TForm* form, TWinControl* box) {
    auto covered = [&](int x, int y) {
        for (const auto& c : form->Components()) {
            auto* child = dynamic_cast<TControl*>(c.get());
            if (!child || child->Parent() != box || !child->Visible()) continue;
            if (x >= child->Left() - 2 && x < child->Left() + child->Width() + 2 && y >= child->Top() - 2 &&
                y < child->Top() + child->Height() + 2)
                return true;
        }
        return false;
    };
    const TPoint origin = box->ClientOrigin();
    for (int y = 4; y < box->Height() - 4; y += 4)
        for (int x = 6; x < box->Width() - 6; x += 4)
            if (!covered(x, y)) return {origin.X + x, origin.Y + y};
    ADD_FAILURE() << box->Name() << " has no blank space";
    return origin;
}

void clickBlankOf(TForm* form, TWinControl* box) {
    const TPoint p = blankPointOf(form, box);
    TestDriver::ClickInWindow(form, p.X, p.Y);
}

// The clicks of the table, on controls found by their names.
std::function<void(TForm*)> Step(const char* name, int half) {
    return [name, half](TForm* form) { TestDriver::ClickUpDown(form->Find<TUpDown>(name), half); };
}
std::function<void(TForm*)> Press(const char* name) {
    return [name](TForm* form) { TestDriver::Click(form->Find<TControl>(name)); };
}
std::function<void(TForm*)> BlankOf(const char* box) {
    return [box](TForm* form) { clickBlankOf(form, form->Find<TWinControl>(box)); };
}
// A press and release on a handle of the response plot.
std::function<void(TForm*)> PressHandle(int slot) {
    return [slot](TForm* form) {
        auto* draw = form->Find<LMyFFTDrawPhase>("fftDraw");
        const TPoint h = eqtest::handlePixel(draw, slot);
        TestDriver::ClickAt(draw, h.X, h.Y);
    };
}
// The same at the top left of the plot area, where no handle lies.
std::function<void(TForm*)> PressBlankPlot() {
    return [](TForm* form) {
        auto* draw = form->Find<LMyFFTDrawPhase>("fftDraw");
        TestDriver::ClickAt(draw, draw->PlotRect().Left + 6, draw->PlotRect().Top + 6);
    };
}

// One row of the table: a window, the field typed into, what was typed, the
// click, and what must follow.
struct Case {
    std::string name;
    TForm* window;
    std::string field;
    std::string typed;
    std::function<void(TForm*)> click;
    std::vector<UnitFrame> received;
    std::string shown;
    std::function<void(LUnitControl&)> before = nullptr;  // the model before the row
};

class UncommittedEntry : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        sim.Connect();
        // The send entry hands every frame on to the link, as it does, and
        // notes it: the table waits for the last one to reach the unit.
        hook.emplace(fmMain->FLinkWrite, [this](const Bytes& f, SendMode mode) {
            if (f.size() > 5 && !IsPolling(f[5])) handed.push_back(f);
            if (fmMain->FNetProc) fmMain->FNetProc->Send(f, mode == SendMode::Forced);
        });
    }
    void TearDown() override {
        hook.reset();
        OnlineTest::TearDown();
    }

    // The link has written every frame handed to it and has its answers.
    bool Settled() const {
        auto* link = fmMain->FNetProc.get();
        return link && !link->IsBusy() && link->QueuedCount() == 0;
    }

    void Run(const Case& c) {
        SCOPED_TRACE(c.name);
        if (c.before) RefreshWith(c.before);
        else RefreshDefaults();
        TForm* w = c.window;
        ShowWindow(w);
        auto* field = w->Find<TEdit>(c.field);
        ASSERT_TRUE(field);
        TestDriver::Focus(field);
        TestDriver::KeyDown(field, 'A', ssCtrl);
        TestDriver::TypeText(field, c.typed);
        // Whatever the focus moving into the field sent is on its way
        // before the row starts counting.
        ASSERT_TRUE(TestDriver::WaitFor([&] { return Settled(); }, 10000));
        const std::size_t mark = sim.unit->Requests().size();
        handed.clear();

        c.click(w);

        // Everything the click handed to the link has reached the unit: the
        // link is idle and the last frame handed is the last one received.
        const bool arrived = TestDriver::WaitFor(
            [&] {
                if (!Settled()) return false;
                if (handed.empty()) return true;
                const auto got = sim.FramesSince(mark);
                const Bytes& last = handed.back();
                return !got.empty() && got.back() == UnitFrame{last[5], Bytes(last.begin() + 6, last.end() - 3)};
            },
            10000);
        EXPECT_TRUE(arrived);
        EXPECT_EQ(sim.FramesSince(mark), c.received);
        EXPECT_EQ(field->Text(), c.shown);
        TestDriver::RenderToPng(w, outputPath("uncommitted-" + c.name + ".png"));
        w->Hide();
    }

    std::vector<Bytes> handed;
    std::optional<apptest::ScopedHook<decltype(TfmMain::FLinkWrite)>> hook;
};

// ---- the equaliser windows

TEST_F(UncommittedEntry, EqualiserWindows) {
    TPeqWindow* out2 = fmPeqOut[1];
    TPeqWindow* in1 = fmPeqIn[0];
    TPeqWindow* eff = fmPeqEff;
    const auto pressBlankPlot = PressBlankPlot();
    const auto blankBox = BlankOf("rzgFft");
    // A band as CM_MCS_PEQ carries it: channel, band, gain code, frequency
    // index, Q code, type (Peak), bypass.
    auto band = [](int ch, int b, int gain, int freq, int q, int bypass) {
        Bytes p{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(b)};
        for (auto x : WordBytes({gain, freq})) p.push_back(x);
        p.push_back(static_cast<std::uint8_t>(q));
        p.push_back(0);  // Peak
        p.push_back(static_cast<std::uint8_t>(bypass));
        return UnitFrame{mcs_code::kPeq, p};
    };

    const Case cases[] = {
        // Band 1 current, "5k" typed: the press selects band 3 and rewrites the
        // fields; the field's exit commit finds the drag under way.
        {"out2-band3-handle", out2, "edPeqFrequency", "5k", PressHandle(2), {}, "601.5"},
        {"out2-blank-plot", out2, "edPeqFrequency", "5k", pressBlankPlot, {}, "5k"},
        // The keyboard sink keeps the keys after a press on blank plot area.
        {"out2-handle-blank-then-right-arrow", out2, "edPeqFrequency", "5k",
         [&](TForm* form) {
             PressHandle(2)(form);
             pressBlankPlot(form);
             TWinControl* keys = FocusedControl(form);
             ASSERT_EQ(keys, out2->edFocus);
             TestDriver::KeyDown(keys, VK_RIGHT);
         },
         {band(19, 2, 120, 149, 25, 0)}, "615.6"},
        {"out2-frequency-up", out2, "edPeqFrequency", "5k", Step("udPeqFrequency", +1), {band(19, 0, 120, 42, 25, 0)}, "52.0"},
        {"out2-gain-up", out2, "edPeqFrequency", "5k", Step("udPeqGain", +1), {band(19, 0, 121, 41, 25, 0)}, "5k"},
        {"out2-blank-group-box", out2, "edPeqFrequency", "5k", blankBox, {}, "5k"},
        {"out2-band-bypass", out2, "edPeqFrequency", "5k", Press("rzbBypass"), {band(19, 0, 120, 41, 25, 1)}, "5k"},
        {"out2-eq-bypass", out2, "edPeqFrequency", "5k", Press("vrbEqBypass"), {{CM_MCS_EQ_BYPASS, {19, 1}}}, "5k"},
        {"out2-show-parameters", out2, "edPeqFrequency", "5k", Press("vrbEqShowAll"), {}, "5k"},
        {"out2-eq-reset-cancelled", out2, "edPeqFrequency", "5k",
         [](TForm* form) {
             WhenModal cancel(fmPeqRst, [] { TestDriver::Click(fmPeqRst->btnCancel); });
             TestDriver::Click(form->Find<TControl>("vrbEqReset"));
             EXPECT_TRUE(cancel.Done());
         },
         {}, "5k"},
        // "Mag" and "Phase" are the window system's own buttons: they take
        // the focus, so the field is left and commits what it holds.
        {"out2-phase-view", out2, "edPeqFrequency", "5k", Press("rbShowPhase"), {band(19, 0, 120, 240, 25, 0)}, "5.04K"},
        {"in1-band3-handle", in1, "edPeqGain", "6", PressHandle(2), {}, "+0.0"},
        // A band press gives the keyboard to the plot: a field outside the
        // band column is left, and commits what it holds.
        {"in1-band3-handle-after-high-pass-typing", in1, "edLowFrequency", "100", PressHandle(2),
         {{mcs_code::kHighPass, {0, 70, 0, 0}}}, "99.2"},
        // A corner press neither selects a band nor moves the focus.
        {"in1-high-pass-handle", in1, "edLowFrequency", "100", PressHandle(10), {}, "100"},
        {"in1-high-pass-up", in1, "edLowFrequency", "100", Step("udLowFrequency", +1), {{mcs_code::kHighPass, {0, 1, 0, 0}}},
         " 20.1"},
        {"in1-blank-group-box", in1, "edPeqQ", "4", blankBox, {}, "4"},
        {"eff-band3-handle", eff, "edPeqFrequency", "5k", PressHandle(2), {}, "601.5"},
        {"eff-q-down", eff, "edPeqQ", "4", Step("udPeqQ", -1), {band(17, 0, 120, 41, 24, 0)}, "1.60"},
        {"eff-blank-plot", eff, "edPeqQ", "4", pressBlankPlot, {}, "4"},
    };
    for (const Case& c : cases) Run(c);
    // The magnitude view again, as the other tests find the window.
    ShowWindow(out2);
    TestDriver::Click(out2->rbShowGain);
    out2->Hide();
}

// ---- the other windows with a plot or steppers

TEST_F(UncommittedEntry, CrossoverGateAndCompressorWindows) {
    TForm* dout1 = fmPeqOutDante[0];
    const GateParams gate = Model().GetGate(0);
    auto gateFrame = [](const GateParams& g) {
        return UnitFrame{mcs_code::kGate, ChannelFirst(0, WordBytes({g.Attack, g.Release, g.Hold, g.Threshold}))};
    };
    GateParams attackUp = gate, holdUp = gate;
    ++attackUp.Attack;
    ++holdUp.Hold;
    // Out1's compressor with the ratio at "5.0" (index 10).
    CompParams comp = Model().GetCompressor(18);
    comp.Ratio = 10;
    auto atRatio10 = [comp](LUnitControl& m) { m.SetCompressor(18, comp); };
    auto compFrame = [](const CompParams& c) {
        return UnitFrame{mcs_code::kComp, ChannelFirst(18, WordBytes({c.Ratio, c.Attack, c.Release, c.Threshold}))};
    };
    CompParams ratioUp = comp, attackStep = comp;
    ++ratioUp.Ratio;
    ++attackStep.Attack;

    const Case cases[] = {
        {"dout1-high-pass-handle", dout1, "edLowFrequency", "100", PressHandle(10), {}, "100"},
        {"dout1-low-pass-handle", dout1, "edLowFrequency", "100", PressHandle(11), {}, "100"},
        {"dout1-high-pass-up", dout1, "edLowFrequency", "100", Step("udLowFrequency", +1),
         {{mcs_code::kHighPass, {26, 1, 0, 0}}}, " 20.1"},
        {"dout1-low-pass-down", dout1, "edLowFrequency", "100", Step("udUpFrequency", -1),
         {{mcs_code::kLowPass, {26, 0x2B, 0x01, 0}}}, "100"},
        {"dout1-blank-plot", dout1, "edLowFrequency", "100", PressBlankPlot(), {}, "100"},
        {"dout1-blank-group-box", dout1, "edLowFrequency", "100", BlankOf("rzgFft"), {}, "100"},

        {"gate-attack-up", fmGateIn[0], "edGateAttack", "250", Step("udGateAttack", +1), {gateFrame(attackUp)},
         std::to_string(attackUp.Attack + 1)},
        {"gate-hold-up", fmGateIn[0], "edGateThreshold", "-20", Step("udGateHoldtime", +1), {gateFrame(holdUp)}, "-20"},
        {"gate-blank-plot", fmGateIn[0], "edGateAttack", "250", Press("ipGate"), {}, "250"},
        {"gate-blank-group-box", fmGateIn[0], "edGateAttack", "250", BlankOf("rzgGate"), {}, "250"},

        {"compressor-ratio-up", fmCompOut[0], "edCompRatio", "4", Step("udCompRatio", +1), {compFrame(ratioUp)}, "6.0",
         atRatio10},
        {"compressor-attack-up", fmCompOut[0], "edCompAttack", "250", Step("udCompAttack", +1), {compFrame(attackStep)},
         std::to_string(attackStep.Attack + 1), atRatio10},
        {"compressor-blank-plot", fmCompOut[0], "edCompRatio", "4", Press("ipComp"), {}, "4", atRatio10},
        {"compressor-blank-group-box", fmCompOut[0], "edCompAttack", "250", BlankOf("rzgComp"), {}, "250", atRatio10},
    };
    for (const Case& c : cases) Run(c);
}

TEST_F(UncommittedEntry, GainAuxAndMatrixWindows) {
    // In 7 at microphone level with mic gain 20 (line/mic value 21).
    auto mic20 = [](LUnitControl& m) { m.SetLineMic(6, 21); };
    const MixGateParams mix = Model().GetAutoMixGate();
    auto mixFrame = [](const MixGateParams& g) {
        return UnitFrame{mcs_code::kMixGate, ChannelFirst(16, WordBytes({g.Attack, g.Release, g.Threshold, g.EnableMask, g.On}))};
    };
    MixGateParams attackUp = mix, on = mix;
    ++attackUp.Attack;
    on.On = 1;
    const int crosspoint = Model().GetMixGain(18, 0);
    const RouteMask out1 = Model().GetMatrix(18) ^ 1u;
    auto low3 = [](RouteMask m) {
        return Bytes{static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(m >> 8), static_cast<std::uint8_t>(m >> 16)};
    };

    const Case cases[] = {
        {"in7-mic-gain-up", fmInGain, "edGainInG", "5", Step("udLineInG", +1), {{CM_MCS_LINE_MIC, {6, 22}}}, "5", mic20},
        {"in7-mute", fmInGain, "edGainInG", "5", Press("rzbMuteInG"), {{mcs_code::kMute, {6, 1}}}, "5", mic20},
        {"in7-polarity", fmInGain, "edGainInG", "5", Press("rzbPhaseInG"), {{mcs_code::kPolarity, {6, 1}}}, "5", mic20},
        {"in7-line", fmInGain, "edGainInG", "5", Press("rzbLineInG"), {{CM_MCS_LINE_MIC, {6, 0}}}, "5", mic20},
        {"in7-blank-group-box", fmInGain, "edGainInG", "5", BlankOf("rzgGainInG"), {}, "5", mic20},

        {"aux-attack-up", fmAux, "edMixAttack", "250", Step("udMixAttack", +1), {mixFrame(attackUp)},
         std::to_string(attackUp.Attack + 1)},
        {"aux-automix-on", fmAux, "edMixAttack", "250", Press("rzbMixOn"), {mixFrame(on)}, "250"},
        {"aux-mute", fmAux, "edMixAttack", "250", Press("rzbMuteAux"), {{mcs_code::kMute, {16, 1}}}, "250"},
        {"aux-input-select", fmAux, "edMixAttack", "250", Press("rzbAMatrixAux"), {{mcs_code::kMatrix, {16, 1, 0, 0}}},
         "250"},
        {"aux-blank-group-box", fmAux, "edMixAttack", "250", BlankOf("rzgAuxAutoMix"), {}, "250"},

        {"matrix-crosspoint-down", fmMatrix, "edAMatrixOutA", "-10", Step("udAMatrixOutA", -1),
         {{mcs_code::kMix, {18, 0, static_cast<std::uint8_t>((crosspoint - 1) & 0xFF), static_cast<std::uint8_t>((crosspoint - 1) >> 8)}}}, "-0.1dB"},
        {"matrix-source-switch", fmMatrix, "edAMatrixOutA", "-10", Press("vrAMatrixOutA"),
         {{mcs_code::kMatrix, ChannelFirst(18, low3(out1))}}, "-10"},
        {"matrix-blank-group-box", fmMatrix, "edAMatrixOutA", "-10", BlankOf("rzgMatrixOutA"), {}, "-10"},
    };
    for (const Case& c : cases) Run(c);
}

} // namespace

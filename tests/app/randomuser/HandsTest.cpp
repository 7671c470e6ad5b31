// The random user's hands on the real windows: what it takes for a field to
// type into, and a slider's thumb taken hold of.

#include "app/Globals.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TestScreen.h"
#include "platform/ui/Vendor.h"
#include "tests/app/randomuser/Draw.h"
#include "tests/app/randomuser/Hands.h"
#include "tests/app/randomuser/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace randomuser;

// Of the gain windows' gain texts only the input window's seventh strip
// takes a typed gain; the others are shown read-only, and a user does not
// type into them.
TEST(RandomUserHands, OnlyAFieldThatTakesTypingIsTypedInto) {
    for (TForm* w : {static_cast<TForm*>(fmInGain), static_cast<TForm*>(fmOutGain), static_cast<TForm*>(fmDanteInGain),
                     static_cast<TForm*>(fmDanteOutGain)})
        w->Show();
    const struct {
        TForm* window;
        const char* field;
        bool typed;
    } cases[] = {
        {fmInGain, "edGainInG", true},        {fmInGain, "edGainInA", false},       {fmInGain, "edGainInH", false},
        {fmOutGain, "edGainOutA", false},     {fmDanteInGain, "edGainInI", false}, {fmDanteOutGain, "edGainOutP", false},
    };
    for (const auto& c : cases) {
        TControl* field = ControlNamed(c.window, c.field);
        ASSERT_NE(field, nullptr) << c.field;
        EXPECT_EQ(KindOf(field) == ControlKind::Field, c.typed) << c.field;
    }
    // Whatever is drawn on the windows' controls, a number is typed only
    // into the one that takes it.
    Rng rng(7);
    int typed = 0;
    for (TForm* w : {static_cast<TForm*>(fmInGain), static_cast<TForm*>(fmOutGain), static_cast<TForm*>(fmDanteInGain),
                     static_cast<TForm*>(fmDanteOutGain)})
        for (TControl* c : UsableControls(w))
            for (int k = 0; k < 5; ++k) {
                const Step s = StepOnControl(rng, w, c, false);
                if (s.kind != Step::Kind::Type) continue;
                ++typed;
                EXPECT_EQ(s.form + "." + s.control, "fmInGain.edGainInG");
            }
    EXPECT_GT(typed, 0) << "the field that takes typing was never typed into";
}

// A hand that takes hold of a slider's thumb carries it with the pointer:
// dragged a quarter of the slider's length, the gain moves by far more than
// the page a press beside the thumb moves it.
TEST(RandomUserHands, ADragFromTheThumbCarriesIt) {
    fmOutGain->Show();
    auto* slider = dynamic_cast<TTrackBar*>(ControlNamed(fmOutGain, "isGainOutB"));
    ASSERT_NE(slider, nullptr);
    for (int start : {slider->Min() + slider->PageSize() * 10, slider->Max() - slider->PageSize() * 10}) {
        slider->SetPosition(start);
        ASSERT_EQ(slider->Position(), start);
        const TestScreen::Point thumb = TestScreen::SliderThumb(slider);
        ASSERT_TRUE(thumb.x >= 0 && thumb.x < slider->Width() && thumb.y >= 0 && thumb.y < slider->Height())
            << thumb.x << "," << thumb.y;
        // Towards the far end of the slider from where the thumb is.
        const int dy = (thumb.y < slider->Height() / 2 ? 1 : -1) * slider->Height() / 4;
        ASSERT_EQ(TestDriver::HandDrag(slider, thumb.x, thumb.y, thumb.x, thumb.y + dy, 20), TestDriver::Reach::Target);
        EXPECT_GT(std::abs(slider->Position() - start), 3 * slider->PageSize()) << "from " << start;
    }
}

// The matrix window shows one page of its output columns over the others:
// what the user sees of it takes a click where it shows, and what the page
// shown covers is not among what the user reaches for.
TEST(RandomUserHands, WhatAnotherControlCoversIsNotReachedFor) {
    fmMatrix->Show();
    const std::vector<TControl*> usable = UsableControls(fmMatrix);
    auto listed = [&](const char* name) {
        return std::find(usable.begin(), usable.end(), ControlNamed(fmMatrix, name)) != usable.end();
    };
    EXPECT_TRUE(listed("edAMatrixOutA"));
    EXPECT_FALSE(listed("edAMatrixOutE")) << "under the first page's column";
    int fields = 0;
    for (TControl* c : usable) {
        if (KindOf(c) != ControlKind::Field && KindOf(c) != ControlKind::Stepper) continue;
        ++fields;
        Step click{.kind = Step::Kind::Click, .form = "fmMatrix", .control = c->Name(), .x = c->Width() / 2, .y = c->Height() / 2};
        EXPECT_EQ(Perform(click), TestDriver::Reach::Target) << c->Name();
    }
    EXPECT_GT(fields, 0);
    fmMatrix->Hide();
}

// A window left half off the screen: a hand aiming at a toggle beyond the
// edge drags the window back first, and the click then lands on the toggle.
TEST(RandomUserHands, AControlBeyondTheScreensEdgeIsBroughtOntoItFirst) {
    fmOutGain->Show();
    auto* mute = dynamic_cast<TRzBmpButton*>(ControlNamed(fmOutGain, "rzbMuteOutH"));
    ASSERT_NE(mute, nullptr);
    const TestScreen::Box screen = TestScreen::ScreenArea();
    ASSERT_GT(screen.width, 0);
    const bool wasDown = mute->Down();
    for (const auto& [dx, dy] : {std::pair{screen.width, 0}, std::pair{0, screen.height}, std::pair{-3 * screen.width, -screen.height}}) {
        TestScreen::DragWindowBy(fmOutGain, dx, dy);
        const TestScreen::Point before = TestScreen::OnScreen(mute, mute->Width() / 2, mute->Height() / 2);
        ASSERT_FALSE(before.x >= screen.left && before.x < screen.left + screen.width && before.y >= screen.top &&
                     before.y < screen.top + screen.height)
            << "the toggle was left on screen";
        Step click{.kind = Step::Kind::Click, .form = "fmOutGain", .control = "rzbMuteOutH", .x = mute->Width() / 2,
                   .y = mute->Height() / 2};
        EXPECT_EQ(Perform(click), TestDriver::Reach::Target);
        const TestScreen::Point after = TestScreen::OnScreen(mute, mute->Width() / 2, mute->Height() / 2);
        EXPECT_TRUE(after.x >= screen.left && after.x < screen.left + screen.width && after.y >= screen.top &&
                    after.y < screen.top + screen.height)
            << after.x << "," << after.y;
    }
    EXPECT_NE(mute->Down(), wasDown) << "three clicks on the toggle";
}

} // namespace

/*
 * Turns one step into driver actions and reports where they landed. Perform sends menu, close,
 * key, answer and window-move steps straight to their handlers; the remaining kinds that act go
 * through onControl, which finds the control, drags a covering window away, brings the point onto
 * the screen and only then acts. A missing window, or a control of the wrong type for the step,
 * comes back as Hidden.
 */
#include "tests/app/randomuser/Hands.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestScreen.h"
#include "tests/app/randomuser/Screen.h"

namespace randomuser {

namespace {

using TestDriver::Reach;

// What a step's target is on screen, or nothing.
TControl* controlOf(const Step& s) {
    TForm* form = FormNamed(s.form);
    return form && form->Visible() ? ControlNamed(form, s.control) : nullptr;
}

// The menu bar is the main window's, the first window created.
TForm* menuWindow() { return LiveForms().empty() ? nullptr : LiveForms().front(); }

Reach menu(Step& s, const MenuChoice& choice) {
    TForm* form = menuWindow();
    if (!form || s.menu.empty() || !TestDriver::ClickMenuBar(form, s.menu[0])) return Reach::Blocked;
    // An entry that opens no menu is finished with the click alone: neither callback runs and the
    // step's path stays as it was.
    if (!TestDriver::MenuOpen()) return Reach::Target;
    const auto rows = TestDriver::OpenMenuRows();
    int row = -1;
    if (choice.chooseRow) {
        row = choice.chooseRow(rows);
    } else if (s.menu.size() > 1) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].separator && rows[i].caption == s.menu[1]) row = static_cast<int>(i);
    }
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        TestDriver::CloseMenus();
        return Reach::Hidden;
    }
    // Added to a path of one entry, the caption becomes menu[1], by which the same step finds its
    // row again without chooseRow.
    if (choice.chooseRow) s.menu.push_back(rows[static_cast<std::size_t>(row)].caption);
    if (choice.beforeRow) choice.beforeRow();
    const bool clicked = TestDriver::ClickOpenMenuRow(row);
    // A disabled row leaves its menu open, which would take every click.
    if (TestDriver::MenuOpen()) TestDriver::CloseMenus();
    return clicked ? Reach::Target : Reach::Blocked;
}

Reach type(TWinControl* field, const std::string& text) {
    // "12.5 Return": the number, then the key that ends it.
    const size_t space = text.find(' ');
    // With no space, find gives npos and substr keeps the whole text: "7" is typed and ended with
    // Return.
    const std::string number = text.substr(0, space);
    const std::string end = space == std::string::npos ? "Return" : text.substr(space + 1);
    if (TestDriver::Click(field) != Reach::Target) return Reach::Blocked;
    TestDriver::KeyDown(field, VK_END);
    // From the end of the text, ten backspaces clear up to ten old characters before the new
    // number is typed.
    for (int k = 0; k < 10; ++k) TestDriver::KeyDown(field, VK_BACK);
    TestDriver::TypeText(field, number);
    return end == "Tab" ? TestDriver::Tab(field) : TestDriver::KeyDown(field, VK_RETURN);
}

// How long a hand holds: as the step says, or as a hand usually does.
int holdOf(const Step& s) { return s.holdMs > 0 ? s.holdMs : 100; }

Reach drag(TControl* c, const Step& s) {
    if (s.held) return TestDriver::HandDrag(c, s.x, s.y, s.x2, s.y2, holdOf(s));
    // The moves stop at a quarter, half and three quarters of the way: from x 0 to 40 they are 10,
    // 20 and 30, and the release is at 40. A press that did not land is followed by no moves.
    const Reach pressed = TestDriver::MouseDown(c, s.x, s.y);
    if (pressed == Reach::Target)
        for (int k = 1; k <= 3; ++k)
            TestDriver::MouseMove(c, s.x + (s.x2 - s.x) * k / 4, s.y + (s.y2 - s.y) * k / 4);
    // Released wherever the press went: the hand lets go.
    TestDriver::MouseUp(c, s.x2, s.y2);
    return pressed;
}

Reach onControl(Step& s) {
    TControl* c = controlOf(s);
    if (!c) return Reach::Hidden;
    Uncover(c);
    // Only these kinds aim at the step's own point; for the others the control's middle is brought
    // onto the screen.
    const bool pointed = s.kind == Step::Kind::Click || s.kind == Step::Kind::Drag || s.kind == Step::Kind::Wheel;
    Reveal(c, pointed ? s.x : c->Width() / 2, pointed ? s.y : c->Height() / 2);
    switch (s.kind) {
    case Step::Kind::Click: return s.held ? TestDriver::HandClick(c, s.x, s.y, holdOf(s)) : TestDriver::ClickAt(c, s.x, s.y);
    case Step::Kind::Type:
        if (auto* w = dynamic_cast<TWinControl*>(c)) return type(w, s.text);
        return Reach::Hidden;
    case Step::Kind::Drag: return drag(c, s);
    case Step::Kind::Wheel: return TestDriver::Wheel(c, s.x, s.y, s.x2);
    case Step::Kind::Choose:
        if (auto* list = dynamic_cast<TComboBox*>(c)) return TestDriver::ChooseItem(list, s.item) ? Reach::Target : Reach::Blocked;
        return Reach::Hidden;
    case Step::Kind::UpDown:
        if (auto* updown = dynamic_cast<TUpDown*>(c)) return TestDriver::ClickUpDown(updown, s.item);
        return Reach::Hidden;
    default: return Reach::Hidden;
    }
}

} // namespace

bool Uncover(TControl* control) {
    TForm* over = TestScreen::KeptOnTopOver(control);
    TForm* own = dynamic_cast<TForm*>(control->Owner());
    if (!over || !own) return false;
    const TestScreen::Box target = TestScreen::WindowBox(own), cover = TestScreen::WindowBox(over);
    // Only the vertical place changes: a target at top 100 and 300 high ends at 400, so a cover at
    // top 150 moves down by 270 to 420, 20 below it.
    return TestScreen::DragWindowBy(over, 0, target.top + target.height + 20 - cover.top) == Reach::Target;
}

bool Reveal(TControl* control, int x, int y) {
    constexpr int kMargin = 8;
    TForm* own = dynamic_cast<TForm*>(control->Owner());
    const TestScreen::Box screen = TestScreen::ScreenArea();
    if (!own || screen.width <= 0) return false;
    const TestScreen::Point at = TestScreen::OnScreen(control, x, y);
    // Gives the smallest shift into the range, 0 when already inside. On a screen 1000 wide from
    // left 0 the range is 8 to 991: x 1200 shifts by -209, x -50 by 58.
    auto into = [](int v, int least, int most) { return v < least ? least - v : v > most ? most - v : 0; };
    const int dx = into(at.x, screen.left + kMargin, screen.left + screen.width - 1 - kMargin);
    const int dy = into(at.y, screen.top + kMargin, screen.top + screen.height - 1 - kMargin);
    return (dx != 0 || dy != 0) && TestScreen::DragWindowBy(own, dx, dy) == Reach::Target;
}

std::string ReachText(Reach reach) {
    switch (reach) {
    case Reach::Target: return "reached";
    case Reach::Blocked: return "blocked";
    case Reach::Hidden: return "not on screen";
    case Reach::Elsewhere: return "landed elsewhere";
    case Reach::Disabled: return "disabled";
    case Reach::Inactive: return "inactive";
    }
    return "?";
}

uint16_t KeyCode(const std::string& name) {
    if (name == "Escape") return VK_ESCAPE;
    if (name == "Tab") return VK_TAB;
    if (name == "Space") return VK_SPACE;
    // Also the answer for any name not tested above, an empty one included.
    return VK_RETURN;
}

Reach Perform(Step& s, const MenuChoice& choice) {
    switch (s.kind) {
    case Step::Kind::Menu: return menu(s, choice);
    case Step::Kind::CloseBox: {
        TForm* form = FormNamed(s.form);
        return form ? TestDriver::CloseBox(form) : Reach::Hidden;
    }
    // Goes to whichever window is active; the step's form is not consulted.
    case Step::Kind::Key: return TestScreen::KeyToActiveWindow(KeyCode(s.text));
    case Step::Kind::Answer: return TestDriver::ClickMessageBoxButton(s.text);
    case Step::Kind::MoveWindow: {
        TForm* form = FormNamed(s.form);
        return form ? TestScreen::DragWindowBy(form, s.x, s.y) : Reach::Hidden;
    }
    // Nothing has to be on screen for a wait, so it counts as reached; no time is spent here.
    case Step::Kind::Wait: return Reach::Target;
    default: return onControl(s);
    }
}

} // namespace randomuser

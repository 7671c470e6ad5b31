#pragma once
// What a user sees on the screen and does with the window system, beyond
// the driver's hands (TestDriver.h): the buttons of the message box up, the
// active window, the entries of a menu bar, the controls a window shows,
// keys to whatever window is active, a window dragged aside by its title
// bar. For tests and tools only.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestScreen {

// The captions of the message box up (DialogSeam::kOnScreen), left to
// right as shown; none when no box is up.
std::vector<std::string> MessageBoxButtons();

// The window the window system has made active: a form, or nothing when
// none is or a message box is.
TForm* ActiveForm();
// Whether the active window is a message box.
bool MessageBoxActive();

// An entry of a menu bar as the user knows it: its caption as typed
// (access-key marks taken out) and how many rows the menu it opens shows,
// separators left out (0: the entry acts by itself).
struct MenuEntry {
    std::string caption;
    int rows = 0;
};
// The entries of the form's menu bar the user sees, left to right; none
// when it shows no bar.
std::vector<MenuEntry> MenuBarEntries(TForm* form);

// The form's controls a user can see and use now: shown all the way up to
// their window, which is on screen, enabled all the way up, and with a
// size. In the order the form created them.
std::vector<TControl*> ControlsInUse(TForm* form);

// Whether the field takes what is typed into it: false for a field shown
// read-only, which a user does not type into.
bool TakesTyping(TEdit* field);

// Where the slider's thumb shows now: its centre, in the slider's own
// coordinates, as a hand aims at it to take hold of it.
struct Point {
    int x = 0, y = 0;
};
Point SliderThumb(TTrackBar* slider);

// A key pressed and released as the keyboard delivers it: to the window
// the window system has active (a form or a message box), which gives it
// to its focused control. Hidden when no window is active.
TestDriver::Reach KeyToActiveWindow(uint16_t vk, TShiftState shift = 0);

// The window dragged by its title bar, `dx` and `dy` pixels, as the window
// manager moves it whatever the program is doing: a window that a modal
// window blocks moves too. Hidden when the window is not on screen.
TestDriver::Reach DragWindowBy(TForm* form, int dx, int dy);

// The window kept on top that shows over the control's centre, when it is
// not the control's own window: a click aimed there would land on it.
TForm* KeptOnTopOver(TControl* control);

// Where the window lies on the screen, its frame left out.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    bool Overlaps(const Box& other) const {
        return left < other.left + other.width && other.left < left + width && top < other.top + other.height &&
               other.top < top + height;
    }
};
Box WindowBox(TForm* form);
// Whether the control shows at its point (x, y), in its own coordinates,
// inside its window: no other control of the window covers it there.
bool ShowsAt(TControl* control, int x, int y);
// The screen's area free for windows.
Box ScreenArea();
// Where a point of the control, in its own coordinates, is on the screen.
Point OnScreen(TControl* control, int x, int y);

// A message as the user reads it, every place in screen coordinates.
struct MessagePlaces {
    // The text as the label wraps it, measured in the label's own font.
    Box text;
    // The label whole, and what of it the window shows: the label itself,
    // or the scroll area that holds it.
    Box label, view;
    // The window, its frame included, and the screen's free area.
    Box window, screen;
    // The view scrolls over the label.
    bool scrolls = false;
};
bool Inside(const Box& inner, const Box& outer);
MessagePlaces PlacesOf(TLabel* label);
// The same for the message box up (DialogSeam::kOnScreen); all empty when
// no box is up.
MessagePlaces MessageBoxPlaces();

// How many event loops run inside one another on this thread now (a modal
// window's, a message box's, a hold's): what a handler runs under.
int EventLoopDepth();

} // namespace TestScreen

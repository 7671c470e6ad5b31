#pragma once
// The windows as the random user sees them: which are on screen, what each
// control is for the hands (a button to click, a field to type into, a
// surface to drag on), and the screen in a few words, for the step lists.

#include "platform/ui/Forms.h"

#include <string>
#include <vector>

namespace randomuser {

// The program's windows on screen, in the order created.
std::vector<TForm*> FormsOnScreen();
TForm* FormNamed(const std::string& name);
// The form's control of that name; nothing when it has none.
TControl* ControlNamed(TForm* form, const std::string& name);

// The windows on screen by name, in the order created, and "box" when a
// message box is up: what a replayed step waits to see before it acts.
std::vector<std::string> Signature();

enum class ControlKind {
    None,       // nothing the hands do anything with (a frame, a bar, a text)
    Button,     // a click
    Field,      // a click into it and a number typed (not one shown read-only)
    List,       // a drop-down list: an item chosen
    Stepper,    // an up-down: a half clicked
    Slider,     // a track bar: dragged, turned, clicked
    Surface,    // a plot, a paint box, a list: clicked or dragged anywhere
    Clickable,  // a label or a picture with a click of its own
};
ControlKind KindOf(TControl* control);

// The controls of the form that the hands can do something with, and that
// show: not covered at their centre by another control of the window.
std::vector<TControl*> UsableControls(TForm* form);

// What the window's shown labels say, one after the other: what a message
// window tells.
std::string TextsOn(TForm* form);

// The captions of the buttons that answer a question and so take it off
// the screen, in the order a user who wants out tries them: whatever
// leaves things as they are first, what goes ahead last.
inline const std::vector<std::string> kAnswerCaptions{"Cancel", "No", "Demo", "Close", "Exit", "OK", "Yes"};
// The form's buttons in use that read one of kAnswerCaptions.
std::vector<TControl*> AnswerButtons(TForm* form);

// A window that asks the user something now: modal, or a question beside
// the others.
bool Asks(TForm* form);
// A window on screen with nothing to press: it only shows that the program
// is busy.
bool ShowsBusy(TForm* form);

} // namespace randomuser

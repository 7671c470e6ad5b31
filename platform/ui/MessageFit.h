#pragma once
// Message windows grow with their text. A form built for a short message
// (a word-wrapped label, its buttons below it) keeps the look its table
// gives it while the text fits there; a longer text first widens the label
// towards a comfortable line, then lengthens it, and the controls below it
// move down with it. The window never grows past the screen's free area: a
// text that does not fit even at the screen's width scrolls in its place.
// The message box (Dialogs.h) is held to the same screen.

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// Fits `form` around the text its label `message` holds now, starting from
// the places and sizes the form's table gave them; the window keeps its
// centre. For the form's OnShow, once its texts are in. The label must be
// one of the form's own controls, not a control of a panel or group box.
void FitMessage(TForm* form, TLabel* message);

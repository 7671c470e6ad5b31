#pragma once
// Scripted operation of the running program, for the smoke test and the
// start-up measurement: when the environment names a script file in
// TIRO_AUTOMATION, its steps run one after another on the user-interface
// thread, acting through real window-system events on forms and controls
// found by name. Without that variable nothing happens.
//
// Steps, one per line ('#' starts a comment):
//   wait-shown FORM          until the form is visible
//   wait-modal FORM          until the form is shown modally
//   wait-forms N             until N forms exist
//   wait-enabled FORM CONTROL  until the control can be used
//   wait-text FORM CONTROL TEXT  until the control shows TEXT
//   click FORM CONTROL       a left click in the middle of the control
//   close FORM               the form's close box
//   screenshot FORM PATH     the form's window as PNG
//   mark NAME                note the milliseconds since the program began
//   report PATH              write the marks, one "NAME MS" per line
//   sleep MS
// A step that cannot complete within 20 s ends the program with exit code 3.

#include <string>

namespace Automation {

// Notes the time the program began; call first thing in main.
void ProgramStarted();
// Starts the script if one is named; call once the application exists.
void Start();
// Adds a mark from the program itself (e.g. when all forms are created).
void Mark(const std::string& name);

} // namespace Automation

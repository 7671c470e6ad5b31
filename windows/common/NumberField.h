#pragma once
// One commit routine per number field, run when the user presses Enter in
// the field and when the focus moves from it to another control of the
// window (not when another window is activated). The routine reads the
// typed text with the field's kind (NumberEntry.h), stores and sends what
// it takes, and says what the field shows afterwards:
//
//   numentry::BindNumberField(edPeqGain, [this](const std::string& typed) {
//       const auto dB = numentry::EqGainDb(typed);
//       if (dB) peqPeq->SetGainValue(band, *dB);
//       return numentry::Commit{GainText(peqPeq->GetGainValue(band)), !dB};
//   });
//
// A refused entry (and, in the windows that test for it, an unchanged one)
// shows the stored value's text again with the caret after its last
// character; no message is shown.

#include "platform/ui/StdCtrls.h"

#include <functional>
#include <string>

namespace numentry {

struct Commit {
    // What the field shows afterwards: the stored value's text.
    std::string text;
    // The entry was refused or unchanged: the text is shown again and the
    // caret goes to its end.
    bool reshow = false;
};

using CommitRoutine = std::function<Commit(const std::string& typed)>;

// Binds the field's OnKeyDown (Enter, key 13, whatever the Shift state) and
// OnExit to the routine. A key handler the field already had still runs,
// before the commit, and sees every key, Enter included.
void BindNumberField(TEdit* field, CommitRoutine commit);

// Shows the stored value's text again, then sends the field a key-down and
// a key-up of End through its own key handling: the caret goes to the end,
// and the field's OnKeyDown sees End, which commits nothing.
void ReShow(TEdit* field, const std::string& storedText);

} // namespace numentry

#pragma once
// Typing into a number field as a user does: focus it, type the text and
// commit it with Enter or by moving on to another field; or, in a field the
// user has clicked into, select all of its text, delete it and type anew.
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <string>

inline void TypeInto(TEdit* e, const std::string& text, bool enter, TWinControl* elsewhere)
{
    TestDriver::Focus(e);
    e->SetText("");
    TestDriver::TypeText(e, text);
    if (enter)
        TestDriver::KeyDown(e, VK_RETURN);
    else
        TestDriver::Focus(elsewhere);
}

// The focused field emptied with the keys (Ctrl+A, Delete) and the text
// typed; nothing committed yet.
inline void Retype(TEdit* e, const std::string& text)
{
    TestDriver::KeyDown(e, 'A', ssCtrl);
    TestDriver::KeyDown(e, VK_DELETE);
    TestDriver::TypeText(e, text);
}

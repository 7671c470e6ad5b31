#pragma once
// Typing into a band table's field as a user does: focus it, type the text
// and commit it with Enter or by moving on to another field.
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

/*
 * Answers questions about the live windows by looking afresh on each call; nothing is kept between
 * calls. KindOf sorts a control by its class and handlers, UsableControls uses that to keep what
 * the hands can act on, and AnswerButtons and ShowsBusy build on the result. What is in use,
 * covered or open to typing is asked of TestScreen.
 */
#include "tests/app/randomuser/Screen.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TestScreen.h"
#include "platform/ui/Vendor.h"
#include "platform/ui/XYPlot.h"

#include <algorithm>

namespace randomuser {

std::vector<TForm*> FormsOnScreen() {
    std::vector<TForm*> shown;
    for (TForm* f : LiveForms())
        if (f->Visible()) shown.push_back(f);
    return shown;
}

// Hidden windows are found too, unlike in FormsOnScreen; the first of that name wins.
TForm* FormNamed(const std::string& name) {
    for (TForm* f : LiveForms())
        if (f->Name() == name) return f;
    return nullptr;
}

// A null form gives null, so the result of FormNamed can be passed straight in.
TControl* ControlNamed(TForm* form, const std::string& name) {
    if (!form) return nullptr;
    for (const auto& c : form->Components())
        if (auto* control = dynamic_cast<TControl*>(c.get()); control && control->Name() == name) return control;
    return nullptr;
}

std::vector<std::string> Signature() {
    std::vector<std::string> names;
    for (TForm* f : FormsOnScreen()) names.push_back(f->Name());
    if (!TestScreen::MessageBoxButtons().empty()) names.push_back("box");
    return names;
}

// The first match decides, so the order counts: a paint box with an OnClick is a Surface, not a
// Clickable, and handlers matter only for read-only fields and for classes not named here.
ControlKind KindOf(TControl* c) {
    // A field shown read-only is no field to type into: at most a thing
    // with a click of its own.
    if (auto* field = dynamic_cast<TEdit*>(c); field && TestScreen::TakesTyping(field)) return ControlKind::Field;
    if (dynamic_cast<TEdit*>(c)) return c->OnClick || c->OnMouseDown || c->OnDblClick ? ControlKind::Clickable : ControlKind::None;
    if (dynamic_cast<TComboBox*>(c)) return ControlKind::List;
    if (dynamic_cast<TUpDown*>(c)) return ControlKind::Stepper;
    if (dynamic_cast<TTrackBar*>(c)) return ControlKind::Slider;
    if (dynamic_cast<TButton*>(c) || dynamic_cast<TDrawnButton*>(c) || dynamic_cast<TButtonControl*>(c))
        return ControlKind::Button;
    if (dynamic_cast<TPaintBox*>(c) || dynamic_cast<TiXYPlot*>(c) || dynamic_cast<TListBox*>(c)) return ControlKind::Surface;
    if (c->OnClick || c->OnMouseDown || c->OnDblClick) return ControlKind::Clickable;
    return ControlKind::None;
}

std::vector<TControl*> UsableControls(TForm* form) {
    std::vector<TControl*> usable = TestScreen::ControlsInUse(form);
    // What another control covers the user does not see (a page of a
    // window's columns under the page shown).
    std::erase_if(usable, [](TControl* c) {
        return KindOf(c) == ControlKind::None || !TestScreen::ShowsAt(c, c->Width() / 2, c->Height() / 2);
    });
    return usable;
}

std::string TextsOn(TForm* form) {
    std::string texts;
    // Goes over ControlsInUse, not UsableControls, which would drop a label without a click of its
    // own. Captions "A" and "B" give "A / B".
    for (TControl* c : TestScreen::ControlsInUse(form))
        if (dynamic_cast<TLabel*>(c) && !c->Caption().empty()) texts += (texts.empty() ? "" : " / ") + c->Caption();
    return texts;
}

// The buttons come in the order of the form's controls, not of kAnswerCaptions, and a caption has
// to match exactly.
std::vector<TControl*> AnswerButtons(TForm* form) {
    std::vector<TControl*> buttons;
    for (TControl* c : UsableControls(form))
        if (KindOf(c) == ControlKind::Button &&
            std::find(kAnswerCaptions.begin(), kAnswerCaptions.end(), c->Caption()) != kAnswerCaptions.end())
            buttons.push_back(c);
    return buttons;
}

bool Asks(TForm* form) { return form->Visible() && (form->Modal() || form->AsksNow()); }

// One clickable label or picture is enough for a window not to count as busy.
bool ShowsBusy(TForm* form) { return form->Visible() && UsableControls(form).empty(); }

} // namespace randomuser

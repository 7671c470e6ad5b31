/*
 * Turns Enter or a loss of focus into one call of the field's commit routine, whose answer then
 * decides what the field shows.
 */
#include "windows/common/NumberField.h"

namespace numentry {

namespace {

void Run(TEdit* field, const CommitRoutine& commit)
{
    const Commit done = commit(field->Text());
    if (done.reshow)
        ReShow(field, done.text);
    else
        field->SetText(done.text);
}

} // namespace

void BindNumberField(TEdit* field, CommitRoutine commit)
{
    // Binding a field twice would chain the handlers, so one Enter would commit twice.
    TKeyEvent passOn = field->OnKeyDown;
    field->OnKeyDown = [field, commit, passOn](TObject* sender, uint16_t& key, TShiftState shift) {
        // Noted before the earlier handler runs, which gets the key by reference and may change
        // it.
        const bool enter = key == VK_RETURN;
        if (passOn)
            passOn(sender, key, shift);
        if (enter)
            Run(field, commit);
    };
    field->OnExit = [field, commit](TObject*) { Run(field, commit); };
}

void ReShow(TEdit* field, const std::string& storedText)
{
    field->SetText(storedText);
    field->Perform(WM_KEYDOWN, VK_END, 0);
    field->Perform(WM_KEYUP, VK_END, 0);
}

} // namespace numentry

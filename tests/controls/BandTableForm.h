#pragma once
// A test form holding one band table, shown, for typing into its fields and
// leaving them.
#include "controls/MyPEQ.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestDriver.h"
#include "tests/controls/TypeInto.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// A test form with one table declared on it as a form declares it, and a
// second field to leave the table's fields for.
template <class T>
class TfmTable : public TForm {
public:
    TfmTable(TComponent* owner, bool visible, int count, TPlace place) : TForm(owner)
    {
        Apply({.Caption = "Bands", .ClientWidth = place.Left + place.Width + 20, .ClientHeight = place.Top + place.Height + 20});
        peqPeq = Add<T>("peqPeq", place, Declared(visible, count));
        edOther = Add<TEdit>("edOther", {2, 2, 60, 21});
    }
    typename T::Props Declared(bool visible, int count)
    {
        typename T::Props p{.Visible = visible, .ChannelNumber = count};
        p.OnChange = Method(this, &TfmTable::peqPeqChange);
        if constexpr (!std::is_same_v<T, TMyPEQ>) {
            p.EditBackColor = clWhite;
            p.BypassBackColor = clSilver;
        }
        return p;
    }
    void peqPeqChange(TObject* sender)
    {
        if constexpr (std::is_same_v<T, TMyPEQ>)
            changes.push_back(0);
        else
            changes.push_back(static_cast<T*>(sender)->GetNowIndex());
    }
    T* peqPeq;
    TEdit* edOther;
    std::vector<int> changes;  // the current row at each OnChange
};

template <class T>
struct Shown {
    explicit Shown(int count = 5, TPlace place = {20, 30, 420, 173})
        : form(std::make_unique<TfmTable<T>>(nullptr, true, count, place))
    {
        TestDriver::ShowForm(form.get());
        // Shown, the window gives the focus to the first field of its order,
        // a field of the table; the tests start from the other one.
        TestDriver::Focus(form->edOther);
        peq = form->peqPeq;
        TestDriver::WaitFor([&] { return peq->Visible(); }, 10000);
        // The layout a first paint at the form's size asks for.
        EXPECT_TRUE(TestDriver::WaitPainted(peq));
        form->changes.clear();
    }
    // Types into a field and commits with Enter or by leaving it.
    void Type(TEdit* e, const std::string& text, bool enter) { TypeInto(e, text, enter, form->edOther); }
    std::unique_ptr<TfmTable<T>> form;
    T* peq = nullptr;
};

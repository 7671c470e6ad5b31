// A number typed into a band table's field and left with Tab commits as
// Enter does: the same value stored, the same text shown, and one OnChange
// for the row. The equaliser windows keep their table hidden, as the store
// of their bands, so there no user reaches these fields; each table still
// commits its fields on leaving, in its own handlers.
#include "controls/MyPEQ.h"
#include "controls/MyPEQAllpass.h"
#include "controls/MyPEQGain.h"
#include "controls/MyPEQHpLp.h"
#include "controls/MyPEQType8.h"
#include "platform/ui/TestDriver.h"
#include "tests/controls/BandTableForm.h"
#include "tests/controls/TypeInto.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

template <class T>
struct BandTab : ::testing::Test {};
using Tables = ::testing::Types<TMyPEQAllpass, TMyPEQGain, TMyPEQHpLp, TMyPEQType8, TMyPEQ>;
TYPED_TEST_SUITE(BandTab, Tables);

TYPED_TEST(BandTab, LeavingAFieldWithTabCommitsAsEnterDoes)
{
    using T = TypeParam;
    Shown<T> s;
    T* peq = s.peq;
    struct Field {
        const char* name;
        TEdit* (*edit)(T*, int);
        double (*value)(T*, int);
        const char* typed;
    };
    const Field fields[] = {
        {"frequency", [](T* t, int r) { return t->FreqEdit(r); }, [](T* t, int r) { return double(t->GetFreqValue(r)); }, "2k"},
        {"Q", [](T* t, int r) { return t->QEdit(r); }, [](T* t, int r) { return double(t->GetQValue(r)); }, "3"},
        {"gain", [](T* t, int r) { return t->GainEdit(r); }, [](T* t, int r) { return double(t->GetGainValue(r)); }, "6"},
    };
    constexpr int kByEnter = 1, kByTab = 2;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        TEdit* byEnter = f.edit(peq, kByEnter);
        TEdit* byTab = f.edit(peq, kByTab);
        const double before = f.value(peq, kByTab);

        ASSERT_EQ(TestDriver::Click(byEnter), TestDriver::Reach::Target);
        Retype(byEnter, f.typed);
        TestDriver::KeyDown(byEnter, VK_RETURN);

        // The click leaves the field typed into above; what that commits is
        // not this row's.
        ASSERT_EQ(TestDriver::Click(byTab), TestDriver::Reach::Target);
        ASSERT_TRUE(byTab->Focused());
        s.form->changes.clear();
        Retype(byTab, f.typed);
        TestDriver::Tab(byTab);

        EXPECT_FALSE(byTab->Focused());
        EXPECT_NE(f.value(peq, kByTab), before);
        EXPECT_EQ(f.value(peq, kByTab), f.value(peq, kByEnter));
        EXPECT_EQ(byTab->Text(), byEnter->Text());
        ASSERT_EQ(s.form->changes.size(), 1u);
        if constexpr (!std::is_same_v<T, TMyPEQ>)
            EXPECT_EQ(s.form->changes.front(), kByTab);
    }
}

} // namespace

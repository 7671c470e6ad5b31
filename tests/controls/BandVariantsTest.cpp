// The band tables beside the equaliser windows' own: what the four tables of
// one design share, each table's own data, and the plain 15-row table, driven
// through their setters and through real typing, clicks and steps.
#include "dsp/BandConversions.h"
#include "controls/MyPEQ.h"
#include "controls/MyPEQAllpass.h"
#include "controls/MyPEQGain.h"
#include "controls/MyPEQHpLp.h"
#include "controls/MyPEQType8.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestDriver.h"
#include "tests/controls/BandTableForm.h"
#include "tests/windows/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Directory for the pictures: TIRO_TEST_OUTPUT, or /tmp when it is unset. getenv returns null
// then, which must not reach the std::string constructor.
std::string OutputPath(const std::string& name)
{
    const char* dir = std::getenv("TIRO_TEST_OUTPUT");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// ---- what the four tables of one design share

template <class T>
struct SharedDesign : ::testing::Test {};
using DesignTables = ::testing::Types<TMyPEQAllpass, TMyPEQGain, TMyPEQHpLp, TMyPEQType8>;
// The bodies below are compiled once for each listed table, so they may use just what all four
// offer. TMyPEQ has check boxes and step controls in its rows and is tested apart.
TYPED_TEST_SUITE(SharedDesign, DesignTables);

// The handler records the current row at the time of each report, not the row a setter was given,
// so the vectors below show both how many reports came and which row was current.
TYPED_TEST(SharedDesign, ChangesAreReportedInOrderForTheRowTouched)
{
    Shown<TypeParam> s;
    auto* peq = s.peq;
    s.Type(peq->GainEdit(2), "6", true);
    EXPECT_EQ(s.form->changes, (std::vector<int>{2}));
    // Leaving the gain field for a bypass button commits it again, first.
    TestDriver::Click(peq->BypassButton(4));
    // The first 2 is Enter, the second is the still focused gain field committing as it loses the
    // focus, and 4 is the button's own report.
    EXPECT_EQ(s.form->changes, (std::vector<int>{2, 2, 4}));
    EXPECT_TRUE(peq->GetBypassValue(4));
    EXPECT_EQ(peq->RowBypassColor(4), BandRowTable::kBypassedColor);
    ASSERT_TRUE(TestDriver::ChooseItem(peq->TypeCombo(1), 3));
    // Choosing from the list makes row 1 current, and the setter checks below rely on that.
    EXPECT_EQ(s.form->changes.back(), 1);
    EXPECT_EQ(peq->GetTypeValue(1), 3);
    // Program setters report once each, even unchanged, and keep the row.
    s.form->changes.clear();
    peq->SetFreqValue(3, 2000);
    peq->SetFreqValue(3, 2000);
    peq->SetEqParamValue(0, 500, 30, -2, 2, true);
    peq->SetNowIndex(3);
    peq->SetColor(2, clRed);
    // Three value setters give three reports, all with row 1 although they addressed rows 3, 3 and
    // 0. SetNowIndex and SetColor report nothing.
    EXPECT_EQ(s.form->changes, (std::vector<int>{1, 1, 1}));
    // Clicking a bypassed row's button clears it back to the table's colour.
    TestDriver::Click(peq->BypassButton(4));
    EXPECT_FALSE(peq->GetBypassValue(4));
    // clSilver is the BypassBackColor the test form declares; a table with another declared colour
    // would go back to that one.
    EXPECT_EQ(peq->RowBypassColor(4), clSilver);
}

TYPED_TEST(SharedDesign, CurrentRowFollowsTheUserAndIsShownByColour)
{
    Shown<TypeParam> s;
    auto* peq = s.peq;
    // Read before any row is highlighted, so it is the colour that later rows must return to.
    const TColor normal = peq->RowTextColor(0);
    // Row 0 is highlighted first so that the move to row 2 has something to undo.
    peq->SetNowIndex(0);
    peq->SetNowIndex(2);
    EXPECT_EQ(peq->GetNowIndex(), 2);
    EXPECT_EQ(peq->RowTextColor(0), normal);
    EXPECT_EQ(peq->RowTextColor(2), BandRowTable::kCurrentRowColor);
    // A press in a field makes its row current without a change report;
    // the window then moves the highlight there.
    TestDriver::MouseDown(peq->QEdit(3), 5, 5);
    TestDriver::MouseUp(peq->QEdit(3), 5, 5);
    EXPECT_EQ(peq->GetNowIndex(), 3);
    EXPECT_TRUE(s.form->changes.empty());
    // The press has already made row 3 current, yet this call still has work: it takes the
    // highlight off row 2 and puts it on row 3. Skipping it because the index is unchanged would
    // leave the wrong row coloured.
    peq->SetNowIndex(3);
    EXPECT_EQ(peq->RowTextColor(3), BandRowTable::kCurrentRowColor);
    EXPECT_EQ(peq->RowTextColor(2), normal);
    // A negative index takes the highlight away but keeps the current row, so later reports still
    // name row 3.
    peq->SetNowIndex(-1);
    EXPECT_EQ(peq->GetNowIndex(), 3);
    EXPECT_EQ(peq->RowTextColor(3), normal);
}

TYPED_TEST(SharedDesign, CreationPicksTheSecondTypeAndEveryLayoutTheFirst)
{
    // This table is never shown or laid out, so its rows are seen as creation leaves them, with
    // type 1 chosen.
    TForm bare(nullptr);
    auto& fresh = *bare.Own<TypeParam>(&bare, &bare);
    EXPECT_EQ(fresh.GetChannelNumber(), TypeParam::kRowCount);
    for (int r : {0, TypeParam::kRowCount - 1})
        EXPECT_EQ(fresh.GetTypeValue(r), 1) << r;
    EXPECT_EQ(fresh.TypeCombo(0)->ItemCount(), TypeParam::kTypeCount);
    EXPECT_EQ(fresh.BypassButton(0)->Caption(), "   BYPASS   ");

    Shown<TypeParam> s;
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(s.peq->GetTypeValue(r), 0) << r;
    s.peq->SetTypeValue(1, 4);
    // The new size makes the next paint lay the rows out again, which puts the types back to 0. A
    // type set before a resize is therefore lost and has to be set again afterwards.
    s.peq->SetBounds(20, 30, 440, 200);
    ASSERT_TRUE(TestDriver::WaitPainted(s.peq));
    EXPECT_EQ(s.peq->GetTypeValue(1), 0);
    // The column width is a whole-number division: (440 - 68) / 5 is 74, which puts the Q field at
    // 32 + 74 + 16 = 122.
    EXPECT_EQ(s.peq->QEdit(1)->Left(), 32 + (440 - 68) / 5 + 16);
    EXPECT_FALSE(s.peq->BandLabel(5)->Visible());
}

TYPED_TEST(SharedDesign, TypedFrequencyAndQ)
{
    Shown<TypeParam> s;
    auto* peq = s.peq;
    struct Case { bool q; const char* typed; bool enter; const char* shown; double value; };
    // The order of the cases matters, as they all type into row 2. A refused entry shows what the
    // case before it stored: "0" and "1..2" keep the 20.16KHz of "100000", and Q "0" on leaving
    // keeps the 1.26 of "1.3".
    const Case cases[] = {
        {false, "1k", true, "1.00KHz", 1000.0},    {false, "1kHz", false, "1.00KHz", 1000.0},
        {false, "20HZ", true, "20.1Hz", 20.1},     {false, "100000", false, "20.16KHz", 20158.74},
        {false, "0", true, "20.16KHz", 20158.74},  {false, "1..2", true, "20.16KHz", 20158.74},
        {false, "1,5", true, "19.7Hz", 19.69},
        {true, "200", false, "128.00", 128.0},     {true, "0.1", false, "0.40", 0.4},
        {true, "1.3", true, "1.26", 1.26},         {true, "0", false, "1.26", 1.26},
        {true, "200", true, "128.00", 128.0},      {true, "00", true, "0.40", 0.4}};
    for (const auto& c : cases) {
        TEdit* e = c.q ? peq->QEdit(2) : peq->FreqEdit(2);
        s.form->changes.clear();
        s.Type(e, c.typed, c.enter);
        EXPECT_EQ(e->Text(), c.shown) << c.typed;
        // The frequencies in the cases are written rounded, 20.1 for about 20.146 Hz, hence the
        // wider tolerance; the Q values are table entries and have to match closely.
        EXPECT_NEAR(c.q ? peq->GetQValue(2) : peq->GetFreqValue(2), c.value, c.q ? 1e-9 : 0.05) << c.typed;
        // Refused or not, the entry is reported for its row.
        ASSERT_FALSE(s.form->changes.empty()) << c.typed;
        EXPECT_EQ(s.form->changes.front(), 2) << c.typed;
    }
}

TYPED_TEST(SharedDesign, ValuesFromOutsideTouchNothingElse)
{
    Shown<TypeParam> s;
    auto* peq = s.peq;
    auto snapshot = [&] {
        std::vector<std::string> rows;
        // Goes over all rows the table has, not just the five in use, so a write that strays into
        // a hidden row is noticed too.
        for (int r = 0; r < peq->RowCount(); ++r)
            rows.push_back(peq->FreqText(r) + peq->QText(r) + peq->GainText(r) + std::to_string(peq->GetTypeValue(r)) +
                           std::to_string(peq->GetBypassValue(r)) + std::to_string(peq->RowTextColor(r)));
        return rows;
    };
    const auto before = snapshot();
    s.form->changes.clear();
    for (int row : {15, 50, -1}) {
        // The tables differ in length: 15 is the first row past the end of a 15-row table but a
        // real row in a longer one, where writing to it would rightly change the snapshot.
        if (row < peq->RowCount() && row >= 0)
            continue;  // a row the table has
        peq->SetFreqValue(row, 2000);
        peq->SetQValue(row, 10);
        peq->SetGainValue(row, 3);
        peq->SetTypeValue(row, 2);
        peq->SetBypassValue(row, true);
        peq->SetEqParamValue(row, 2000, 10, 3, 2, true);
        peq->SetColor(row, clRed);
        EXPECT_EQ(peq->GetFreqValue(row), 0.0);
        EXPECT_EQ(peq->GetTypeValue(row), -1);
        EXPECT_FALSE(peq->GetBypassValue(row));
        // Callers have to expect null for a row that does not exist, while the value getters
        // answer 0, -1 or false.
        EXPECT_EQ(peq->FreqEdit(row), nullptr);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(s.form->changes.empty());
    // Values out of range are held within the tables.
    peq->SetQValue(1, 200);
    EXPECT_EQ(peq->QText(1), "128.00");
    for (double hz : {0.0, -5.0, double(NAN)}) {
        peq->SetFreqValue(1, hz);
        EXPECT_EQ(peq->FreqText(1), "19.7Hz") << hz;
    }
    peq->SetTypeValue(1, 12);
    EXPECT_EQ(peq->GetTypeValue(1), TypeParam::kTypeCount - 1);
    // The whole-row setter holds its arguments as the single ones do: Q code -4 and type -3 both
    // become 0.
    peq->SetEqParamValue(1, 1000, -4, 0, -3, false);
    EXPECT_EQ(peq->GetTypeValue(1), 0);
    EXPECT_EQ(peq->QText(1), "0.40");
    peq->SetChannelNumber(0);
    EXPECT_EQ(peq->GetChannelNumber(), 1);
    // The smaller bounds bring a new layout at the next paint, and that layout shows the one
    // remaining row and hides the others.
    peq->SetBounds(20, 30, 420, 60);
    ASSERT_TRUE(TestDriver::WaitPainted(peq));
    EXPECT_TRUE(peq->BandLabel(0)->Visible());
    EXPECT_FALSE(peq->BandLabel(1)->Visible());
}

// ---- each table's own data

TEST(BandTableGain, GainsShownAsGivenAndFrequenciesByThreeDigits)
{
    Shown<TMyPEQGain> s;
    auto* peq = s.peq;
    // Rows nobody has set show their own number as the frequency text, here in a row beyond the
    // five in use.
    EXPECT_EQ(peq->GainText(7), "0dB");
    EXPECT_EQ(peq->FreqText(7), "7");
    peq->SetTypeValue(0, 4);
    EXPECT_EQ(peq->TypeCombo(0)->Item(peq->GetTypeValue(0)), " High Cut   ");
    struct Case { bool wholeRow; double hz, db; int freqPos, gainPos; const char* freqText; const char* gainText; };
    // Stored value and shown text part ways here. The single setter cuts 1.25 dB to 12 tenths, the
    // whole-row setter rounds -1.26 to -13, and the text keeps the number as given. 1337 Hz is
    // 12.57 steps up, 12.6 in three digits, so it is stored at step 13 and shown as 1.35KHz.
    const Case cases[] = {
        {false, 1000, -3, 0, -30, "1.00KHz", "-3dB"},
        {false, 1000, 1.25, 0, 12, "1.00KHz", "1.25dB"},
        {true, 1337, -1.26, 13, -13, "1.35KHz", "-1.26dB"},
        {true, 1218.97, 1.26, 8, 13, "1.20KHz", "1.26dB"},
        {true, 1000, 0.06, 0, 1, "1.00KHz", "0.06dB"},
        {true, 1000, -1.25, 0, -12, "1.00KHz", "-1.25dB"},
        {false, 1259, 0, 10, 0, "1.26KHz", "0dB"},
        {true, 99.9, 0, -100, 0, "99.2Hz", "0dB"}};
    for (const auto& c : cases) {
        // Both ways of setting are needed, because they bring the gain to tenths differently.
        if (c.wholeRow) {
            peq->SetEqParamValue(3, c.hz, 20, c.db, 1, false);
        } else {
            peq->SetFreqValue(3, c.hz);
            peq->SetGainValue(3, c.db);
        }
        EXPECT_NEAR(peq->GetFreqValue(3), 1000 * std::pow(dsp::FreqRatio, c.freqPos), 1e-6) << c.hz;
        EXPECT_NEAR(peq->GetGainValue(3), c.gainPos * 0.1, 1e-12) << c.db;
        EXPECT_EQ(peq->FreqText(3), c.freqText) << c.hz;
        EXPECT_EQ(peq->GainText(3), c.gainText) << c.db;
    }
    // A typed gain shows what was stored, in the same form.
    for (auto [typed, shown] : {std::pair{"1.5", "1.5dB"}, std::pair{"12", "12dB"}, std::pair{"-0.3dB", "-0.3dB"},
                                std::pair{"3.45", "3.4dB"}, std::pair{"--", "3.4dB"}}) {
        // Typed text, unlike a setter's, is rewritten from the stored value: "3.45" becomes 3.4dB,
        // and the refused "--" that follows leaves that in place.
        s.Type(peq->GainEdit(2), typed, true);
        EXPECT_EQ(peq->GainEdit(2)->Text(), shown) << typed;
    }
}

TEST(BandTableHpLp, HalfDecibelsSinglePrecisionAndFifteenRows)
{
    Shown<TMyPEQHpLp> s(5, {20, 30, 420, 173});
    auto* peq = s.peq;
    EXPECT_EQ(peq->RowCount(), 15);
    EXPECT_EQ(peq->FreqText(9), "1.00KHz");
    EXPECT_EQ(peq->GainText(9), "0dB");
    EXPECT_EQ(peq->QText(9), "0.40");
    EXPECT_EQ(peq->BandLabel(13)->Font().Color, 0xC0C0C0u);
    EXPECT_EQ(peq->BandLabel(14)->Font().Color, 0x000000u);
    struct Set { double db; double stored; const char* shown; };
    // The gain is stored in half decibels, cut toward zero, while the text shows the number as
    // passed in single precision: -0.4 is stored as 0 and shown as -0.400000005960464dB.
    for (const Set& c : {Set{2.75, 2.5, "2.75dB"}, Set{-0.4, 0.0, "-0.400000005960464dB"},
                         Set{1.2, 1.0, "1.20000004768372dB"}}) {
        peq->SetGainValue(4, c.db);
        EXPECT_DOUBLE_EQ(peq->GetGainValue(4), c.stored) << c.db;
        EXPECT_EQ(peq->GainText(4), c.shown) << c.db;
    }
    peq->SetEqParamValue(4, 1000, 20, 1.26, 0, false);
    // Here the whole-row setter cuts as well: 1.26 is stored as 1.0, where TMyPEQGain rounds it to
    // 1.3.
    EXPECT_DOUBLE_EQ(peq->GetGainValue(4), 1.0);
    EXPECT_EQ(peq->GainText(4), "1.25999999046326dB");
    // Offsets rounded to three digits first: 45.56 goes up here, down in
    // the windows' table.
    const double at4556 = 1000 * std::pow(dsp::FreqRatio, 45.56);
    struct Freq { double hz; int pos; const char* shown; };
    // Near a step the three digits decide: 10010 Hz is 99.70 steps up and goes to 100, 794.4 Hz is
    // 9.96 steps down and goes to -10.
    for (const Freq& c : {Freq{1000, 0, "1.00KHz"}, Freq{20000, 130, "20.16KHz"}, Freq{19.7, -170, "19.7Hz"},
                          Freq{at4556, 46, "2.89KHz"}, Freq{10010, 100, "10.08KHz"}, Freq{794.4, -10, "793.7Hz"}}) {
        peq->SetFreqValue(4, c.hz);
        EXPECT_NEAR(peq->GetFreqValue(4), 1000 * std::pow(dsp::FreqRatio, c.pos), 1e-6) << c.hz;
        EXPECT_EQ(peq->FreqText(4), c.shown) << c.hz;
    }
    TForm other(nullptr);
    auto& allpass = *other.Own<TMyPEQAllpass>(&other, &other);
    allpass.SetFreqValue(0, at4556);
    // The windows' table keeps two decimals, so 45.56 has a first decimal of 5 and stays at step
    // 45.
    EXPECT_NEAR(allpass.GetFreqValue(0), 1000 * std::pow(dsp::FreqRatio, 45), 1e-6);

    struct Typed { const char* typed; double stored; const char* shown; };
    // The cases build on each other in row 1. ".3", "-.3" and "1.,5" are refused and show the
    // 0.5dB left by ".7"; "-0.4" is accepted and stored as 0.
    const Typed typed[] = {{"3.7dB", 3.5, "3.5dB"}, {"-3.2", -3.0, "-3dB"},   {"13", 12.0, "12dB"},
                           {"-12.7", -12.0, "-12dB"}, {"11.9", 11.5, "11.5dB"}, {".5", 0.5, "0.5dB"},
                           {".7", 0.5, "0.5dB"},    {".3", 0.5, "0.5dB"},     {"-.3", 0.5, "0.5dB"},
                           {"1.,5", 0.5, "0.5dB"},  {"0.7", 0.5, "0.5dB"},    {"-0.4", 0.0, "0dB"}};
    for (const auto& c : typed) {
        s.Type(peq->GainEdit(1), c.typed, true);
        EXPECT_DOUBLE_EQ(peq->GetGainValue(1), c.stored) << c.typed;
        EXPECT_EQ(peq->GainEdit(1)->Text(), c.shown) << c.typed;
    }
    // The bypass flag is the row's own, whichever row is current.
    peq->SetBypassValue(3, true);
    peq->SetNowIndex(1);
    EXPECT_TRUE(peq->GetBypassValue(3));
    EXPECT_FALSE(peq->GetBypassValue(1));
    // A new row count only repaints.
    s.form->changes.clear();
    // A count above the 15 rows is held at 15. None of these calls reports, unlike TMyPEQAllpass,
    // which reports when its count changes.
    peq->SetChannelNumber(20);
    EXPECT_EQ(peq->GetChannelNumber(), 15);
    peq->SetChannelNumber(15);
    peq->SetChannelNumber(4);
    EXPECT_EQ(peq->GetChannelNumber(), 4);
    EXPECT_TRUE(s.form->changes.empty());
}

TEST(BandTableType8, NineTypesAndTheWindowsNumbers)
{
    Shown<TMyPEQType8> s;
    auto* peq = s.peq;
    // Index 8 is the last of the nine types; a table with fewer would hold it at its own last one.
    peq->SetTypeValue(2, 8);
    EXPECT_EQ(peq->GetTypeValue(2), 8);
    EXPECT_EQ(peq->TypeCombo(2)->Item(8), " Allpass 2  ");
    EXPECT_EQ(peq->TypeCombo(2)->Item(3), " HPF -6dB   ");
    // One call, two results: the stored gain is cut to 1.2 while the text rounds to 1.3dB. Reading
    // the value back therefore does not give what the row shows.
    peq->SetGainValue(2, 1.26);
    EXPECT_NEAR(peq->GetGainValue(2), 1.2, 1e-12);
    EXPECT_EQ(peq->GainText(2), "1.3dB");
    peq->SetFreqValue(2, 1020);
    EXPECT_NEAR(peq->GetFreqValue(2), 1000 * dsp::FreqRatio, 1e-9);
    EXPECT_EQ(peq->FreqText(7), "7");
    EXPECT_EQ(peq->GainText(7), "0.0dB");
}

// ---- the plain table

struct PlainTable : ::testing::Test {
    // The members below are initialised from this one, so it has to stay declared first.
    Shown<TMyPEQ> s{15, {20, 30, 490, 420}};
    TMyPEQ* peq = s.peq;
    // TMyPEQ's handler records 0 for whatever row changed, so these tests can check the number of
    // reports but not their row.
    std::vector<int>& changes = s.form->changes;
};

TEST_F(PlainTable, FreshRowsAndTheirColours)
{
    EXPECT_EQ(peq->GetChannelNumber(), 15);
    for (int r = 0; r < 15; ++r) {
        EXPECT_EQ(peq->FreqEdit(r)->Text(), "1.00KHz") << r;
        EXPECT_EQ(peq->QEdit(r)->Text(), "1.26") << r;
        EXPECT_EQ(peq->GainEdit(r)->Text(), "0dB") << r;
        EXPECT_FALSE(peq->GetBypassValue(r)) << r;
        // Compared as floats, because 1.26 in double precision is a different number from the
        // float returned.
        EXPECT_EQ(peq->GetQValue(r), static_cast<float>(1.26)) << r;
        EXPECT_EQ(peq->TypeCombo(r)->ItemCount(), 3) << r;
        EXPECT_EQ(peq->BypassCheck(r)->Caption(), "ByPass") << r;
        // Past the first ten, the numbers go on round the 14-colour cycle.
        EXPECT_EQ(peq->BandLabel(r)->Color(), TMyPEQAllpass::BandColors[r % 14]) << r;
        EXPECT_TRUE(peq->FreqUpDown(r)->Visible()) << r;
    }
    EXPECT_EQ(peq->Title(4)->Caption(), "Type");
    // The layout for 490 pixels: columns of 81.
    EXPECT_EQ(peq->QEdit(0)->Left(), 28 + 81 + 24);
    EXPECT_EQ(peq->TypeCombo(0)->Left(), 28 + 3 * 81 + 48);
    const TUpDown* step = peq->GainUpDown(3);
    // The step control sits inside the right end of its field, two pixels short of the edge.
    EXPECT_EQ(step->Left() + step->Width() + 2, peq->GainEdit(3)->Left() + peq->GainEdit(3)->Width());
    // Creation picked "Low Shelf", the first layout "Peak".
    EXPECT_EQ(peq->GetTypeValue(0), 0);
    TForm bare(nullptr);
    // A table that has not been laid out still has the type picked at creation, even in its last
    // row.
    EXPECT_EQ(bare.Own<TMyPEQ>(&bare, &bare)->GetTypeValue(14), 1);
}

TEST_F(PlainTable, SettersAndWhatTheyReport)
{
    peq->SetChannelNumber(20);
    EXPECT_EQ(peq->GetChannelNumber(), 15);
    peq->SetChannelNumber(8);
    EXPECT_EQ(peq->GetChannelNumber(), 8);
    // The Q code loses its fraction: 35.9 is code 35, shown as 3.00.
    peq->SetQValue(0, 35.9f);
    EXPECT_EQ(peq->QEdit(0)->Text(), "3.00");
    // Neither the row count nor the Q setter of this table reports; the gain setter below does.
    EXPECT_TRUE(changes.empty());
    peq->SetGainValue(0, 1.3f);
    EXPECT_DOUBLE_EQ(peq->GetGainValue(0), 1.0);
    EXPECT_EQ(peq->GainEdit(0)->Text(), "1.29999995231628dB");
    EXPECT_EQ(changes.size(), 1u);
    struct Freq { double hz; int pos; };
    // This offset tells the plain table from the others: with 15 digits its first decimal is 5, so
    // it stays at 0, where two decimals would make it 0.60 and move it to 1.
    const double at0597 = 1000 * std::pow(dsp::FreqRatio, 0.597);
    for (const Freq& c : {Freq{1000, 0}, Freq{1012, 0}, Freq{1020, 1}, Freq{980, -1}, Freq{at0597, 0},
                          Freq{30000, 130}, Freq{0, -170}, Freq{-5, -170}}) {
        peq->SetFreqValue(1, static_cast<float>(c.hz));
        EXPECT_NEAR(peq->GetFreqValue(1), 1000 * std::pow(dsp::FreqRatio, c.pos), 1e-6) << c.hz;
    }
    changes.clear();
    peq->SetBypassValue(2, true);  // a new state: the box's click, then the setter
    EXPECT_EQ(changes.size(), 2u);
    peq->SetBypassValue(2, true);
    // The state is the same as before, so the box has no click to report and just the setter's own
    // report is added.
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_TRUE(peq->GetBypassValue(2));
    peq->SetTypeValue(2, 12);
    EXPECT_EQ(peq->GetTypeValue(2), 2);
    peq->SetQValue(2, 200);
    EXPECT_EQ(peq->QEdit(2)->Text(), "128.00");
    peq->SetColor(2, clRed);
    // In this table the row colour is seen on the text of the bypass box.
    EXPECT_EQ(peq->BypassCheck(2)->Font().Color, clRed);
    // Rows the table does not have are ignored.
    changes.clear();
    for (int row : {15, 50, -1}) {
        peq->SetGainValue(row, 3);
        peq->SetBypassValue(row, true);
        peq->SetColor(row, clRed);
        EXPECT_EQ(peq->GetGainValue(row), 0.0);
        EXPECT_EQ(peq->GetTypeValue(row), -1);
    }
    EXPECT_TRUE(changes.empty());
    peq->SetChannelNumber(0);
    EXPECT_EQ(peq->GetChannelNumber(), 1);
    peq->SetBounds(20, 30, 490, 200);
    ASSERT_TRUE(TestDriver::WaitPainted(peq));
    EXPECT_TRUE(peq->FreqEdit(0)->Visible());
    EXPECT_FALSE(peq->FreqEdit(1)->Visible());
    // Laying out again puts the types back but must not pass for a change by the user.
    EXPECT_TRUE(changes.empty());
}

TEST_F(PlainTable, TypedEntries)
{
    struct Case { int field; const char* typed; double stored; const char* shown; };
    // field 0 gain (dB), 1 Q, 2 frequency (Hz)
    const Case cases[] = {
        {0, "1.45", 1.0, "1dB"},     {0, "1.5", 1.5, "1.5dB"},     {0, "1.57", 1.5, "1.5dB"},
        {0, "-1.7", -1.5, "-1.5dB"}, {0, "-1.3", -1.0, "-1dB"},    {0, "0.7", 0.5, "0.5dB"},
        {0, "12.6", 12.0, "12dB"},   {0, ".3", 12.0, "12dB"},      {0, "-.3", 12.0, "12dB"},
        {0, "1-2", 12.0, "12dB"},    {0, "2,5", 12.0, "12dB"},     {0, ".7dB", 0.5, "0.5dB"},
        {1, "200", 128.0, "128.00"}, {1, "0.1", 0.4, "0.40"},      {1, "1,5", 0.4, "0.40"},
        {2, "1k", 1000.0, "1.00KHz"}, {2, "1,5", 1000.0, "1.00KHz"}, {2, "20HZ", 20.1, "20.1Hz"}};
    for (const auto& c : cases) {
        TEdit* e = c.field == 0 ? peq->GainEdit(5) : c.field == 1 ? peq->QEdit(5) : peq->FreqEdit(5);
        changes.clear();
        // Q is committed by leaving its field, gain and frequency by Enter.
        s.Type(e, c.typed, c.field != 1);
        const double v = c.field == 0 ? peq->GetGainValue(5) : c.field == 1 ? peq->GetQValue(5) : peq->GetFreqValue(5);
        EXPECT_NEAR(v, c.stored, c.field == 2 ? 0.05 : 1e-6) << c.typed;
        EXPECT_EQ(e->Text(), c.shown) << c.typed;
        EXPECT_FALSE(changes.empty()) << c.typed;
    }
}

TEST_F(PlainTable, StepControlsBoxesAndListsByMouse)
{
    // The upper half of a step control steps up, the lower half down.
    auto stepUp = [](TUpDown* u) { TestDriver::ClickAt(u, u->Width() / 2, 3); };
    // Three pixels from the edge keeps the click well inside its half of the control.
    auto stepDown = [](TUpDown* u) { TestDriver::ClickAt(u, u->Width() / 2, u->Height() - 3); };
    stepUp(peq->GainUpDown(4));
    stepUp(peq->GainUpDown(4));
    // Two steps of half a decibel from 0 dB.
    EXPECT_DOUBLE_EQ(peq->GetGainValue(4), 1.0);
    EXPECT_EQ(peq->GainEdit(4)->Text(), "1dB");
    EXPECT_TRUE(peq->GainUpDown(4)->Focused());
    stepDown(peq->FreqUpDown(4));
    // One grid step below the 1000 Hz a fresh row holds: 1000 / dsp::FreqRatio is 977.2 Hz.
    EXPECT_EQ(peq->FreqEdit(4)->Text(), "977.2Hz");
    stepUp(peq->QUpDown(4));
    EXPECT_EQ(peq->QEdit(4)->Text(), "1.30");
    // One report for each of the four clicks. The clicks also move the focus, but no field was
    // typed into, so no commit on leaving adds to the count.
    EXPECT_EQ(changes.size(), 4u);
    TestDriver::Click(peq->BypassCheck(4));
    EXPECT_TRUE(peq->GetBypassValue(4));
    EXPECT_EQ(changes.size(), 5u);
    ASSERT_TRUE(TestDriver::ChooseItem(peq->TypeCombo(4), 2));
    EXPECT_EQ(peq->GetTypeValue(4), 2);
    EXPECT_EQ(changes.size(), 6u);
}

// ---- all of them

TEST(BandTables, TextsKeepTheirPointUnderADecimalCommaLocale)
{
    const std::string comma = testlocale::DecimalCommaLocale();
    // An empty name means no such locale can be had, and under a point locale the test would prove
    // nothing.
    if (comma.empty())
        GTEST_SKIP() << "no decimal-comma locale is installed here, nor could one be built";
    // Copied into a string, because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, comma.c_str());
    Shown<TMyPEQGain> gain;
    Shown<TMyPEQ> plain;
    gain.peq->SetGainValue(0, 1.25);
    gain.peq->SetEqParamValue(1, 1337, 20, -1.26, 0, false);
    gain.Type(gain.peq->QEdit(2), "1.3", true);
    plain.peq->SetGainValue(0, 1.3f);
    // Parsing that followed the locale would stop at the point and read "1.57" as 1, storing 1 dB
    // instead of 1.5.
    plain.Type(plain.peq->GainEdit(1), "1.57", true);
    // The locale belongs to the whole process; left changed, it would reach the tests that run
    // after this one.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(gain.peq->GainText(0), "1.25dB");
    EXPECT_EQ(gain.peq->FreqText(1), "1.35KHz");
    EXPECT_EQ(gain.peq->GainText(1), "-1.26dB");
    EXPECT_EQ(gain.peq->QText(2), "1.26");
    EXPECT_EQ(plain.peq->GainEdit(0)->Text(), "1.29999995231628dB");
    EXPECT_EQ(plain.peq->GainEdit(1)->Text(), "1.5dB");
}

template <class T>
void Screenshot(const std::string& name, int count, TPlace place)
{
    Shown<T> s(count, place);
    // The branch not taken is not compiled for that table, so each side may call members the other
    // kind of table lacks.
    if constexpr (!std::is_same_v<T, TMyPEQ>) {
        s.peq->SetEqParamValue(0, 100, 20, 6, 1, false);
        s.peq->SetEqParamValue(1, 1000, 40, -3, 0, true);
        s.peq->SetEqParamValue(2, 8000, 10, 2.5, 2, false);
        s.peq->SetNowIndex(1);
    } else {
        s.peq->SetFreqValue(0, 100);
        s.peq->SetGainValue(0, 6);
        s.peq->SetBypassValue(1, true);
        s.peq->SetTypeValue(2, 2);
    }
    // The picture is taken after a paint, since painting is what lays the rows out at this size.
    EXPECT_TRUE(TestDriver::WaitPainted(s.peq));
    // What is checked is that the picture could be written; its content is not compared with
    // anything.
    EXPECT_TRUE(TestDriver::RenderControlToPng(s.peq, OutputPath(name)));
}

TEST(BandTables, Screenshots)
{
    // The names must differ, as the pictures share one directory. The plain table gets all 15 rows
    // and the height for them.
    Screenshot<TMyPEQ>("band_table_plain.png", 15, {10, 10, 490, 420});
    Screenshot<TMyPEQGain>("band_table_gain.png", 5, {10, 10, 490, 200});
    Screenshot<TMyPEQHpLp>("band_table_hplp.png", 5, {10, 10, 490, 200});
    Screenshot<TMyPEQType8>("band_table_type8.png", 5, {10, 10, 490, 200});
}

} // namespace

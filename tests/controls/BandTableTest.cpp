// The band table through its setters and through real typing and clicks.
#include "dsp/BandConversions.h"
#include "controls/MyPEQAllpass.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestDriver.h"
#include "TypeInto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A window holding one table the way the equaliser windows declare it, or
// shown, for typing into it.
class TfmBands : public TForm {
public:
    TfmBands(TComponent* owner, bool visible) : TForm(owner)
    {
        Apply({.Caption = "Bands", .ClientWidth = 640, .ClientHeight = 320});
        peqPeq = Add<TMyPEQAllpass>("peqPeq", {180, 115, 420, 173},
                                    {.Visible = visible,
                                     .UpdownVisable = false,
                                     .ChannelNumber = 5,
                                     .LabelColor = clNavy,
                                     .EditBackColor = clWhite,
                                     .BypassBackColor = clSilver,
                                     .OnChange = Method(this, &TfmBands::peqPeqChange)});
        edOther = Add<TEdit>("edOther", {10, 10, 60, 21});
    }
    // Runs while the form is still being declared, so it goes by the sender.
    void peqPeqChange(TObject* sender)
    {
        auto* peq = static_cast<TMyPEQAllpass*>(sender);
        log.push_back("change row " + std::to_string(peq->GetNowIndex()));
        if (nest && depth == 0) {
            ++depth;
            peq->SetQValue(0, 20);  // as the windows' Q rule does
            --depth;
            log.push_back("after nested");
        }
    }
    TMyPEQAllpass* peqPeq;
    TEdit* edOther;
    std::vector<std::string> log;
    bool nest = false;
    int depth = 0;
};

struct Fixture : ::testing::Test {
    void Make(bool visible)
    {
        form = std::make_unique<TfmBands>(nullptr, visible);
        if (visible) {
            TestDriver::ShowForm(form.get());
            // Shown, the window gives the focus to the first field of its
            // order, a field of the table; the tests start from the other one.
            TestDriver::Focus(form->edOther);
        }
        peq = form->peqPeq;
        form->log.clear();
    }
    // Types into a field of the table and commits with Enter or by leaving it.
    void Type(TEdit* e, const std::string& text, bool enter) { TypeInto(e, text, enter, form->edOther); }
    std::unique_ptr<TfmBands> form;
    TMyPEQAllpass* peq = nullptr;
};

TEST(BandTableFresh, RowsBeforeAnyLayout)
{
    TForm form(nullptr);
    TMyPEQAllpass& peq = *form.Own<TMyPEQAllpass>(&form, &form);
    EXPECT_EQ(peq.GetChannelNumber(), 50);
    EXPECT_EQ(peq.RowsBuilt(), 0);  // controls are made when rows are laid out
    for (int r : {0, 7, 49}) {
        EXPECT_EQ(peq.FreqText(r), std::to_string(r));
        EXPECT_EQ(peq.QText(r), "0.40");
        EXPECT_EQ(peq.GainText(r), "0.0dB");
        EXPECT_DOUBLE_EQ(peq.GetFreqValue(r), 1000.0);
        EXPECT_EQ(peq.GetTypeValue(r), 1);  // window creation picks " Low Shelf  "
    }
    EXPECT_EQ(peq.BypassButton(3)->Caption(), "   BYPASS   ");
    EXPECT_EQ(peq.BandLabel(3)->Caption(), "4");
}

TEST_F(Fixture, TheWindowsDeclarationLaysOutFiveRows)
{
    Make(false);
    EXPECT_EQ(peq->GetChannelNumber(), 5);
    EXPECT_EQ(peq->RowsBuilt(), 5);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(peq->GetTypeValue(r), 0) << r;  // the layout reset them to " Peak       "
    EXPECT_EQ(peq->TypeCombo(0)->Item(3), " Low Cut    ");
    EXPECT_EQ(peq->FreqEdit(1)->Left(), 32 + 8);
    EXPECT_EQ(peq->QEdit(1)->Left(), 32 + 70 + 16);
    EXPECT_EQ(peq->BypassButton(1)->Top(), 15 + 28 + 8 - 1);
}

TEST_F(Fixture, ChannelNumberIsHeldWithinTheRows)
{
    Make(false);
    struct Case { int asked; int held; bool change; };
    const Case cases[] = {{5, 5, false}, {0, 1, true}, {-7, 1, false}, {51, 50, true}, {1000, 50, false}, {3, 3, true}};
    for (const auto& c : cases) {
        form->log.clear();
        peq->SetChannelNumber(c.asked);
        EXPECT_EQ(peq->GetChannelNumber(), c.held) << c.asked;
        EXPECT_EQ(form->log.size(), c.change ? 1u : 0u) << c.asked;
    }
}

TEST_F(Fixture, SettersStoreRoundAndFireEvenWhenUnchanged)
{
    Make(false);
    peq->SetGainValue(0, 1.26);
    EXPECT_NEAR(peq->GetGainValue(0), 1.2, 1e-12);
    EXPECT_EQ(peq->GainText(0), "1.3dB");
    peq->SetEqParamValue(1, 1020, 35.9, 1.26, 2, true);
    EXPECT_NEAR(peq->GetFreqValue(1), 1000 * dsp::FreqRatio, 1e-9);
    EXPECT_NEAR(peq->GetGainValue(1), 1.3, 1e-12);
    EXPECT_DOUBLE_EQ(peq->GetQValue(1), dsp::QTable[35]);
    EXPECT_EQ(peq->QText(1), "3.00");
    EXPECT_EQ(peq->GetTypeValue(1), 2);
    EXPECT_TRUE(peq->GetBypassValue(1));
    EXPECT_EQ(form->log.size(), 2u);  // one per setter, one for the whole row
    peq->SetGainValue(0, 1.26);
    peq->SetFreqValue(0, 1000);
    EXPECT_EQ(form->log.size(), 4u);
    // Program setters leave the current row alone.
    EXPECT_EQ(form->log.back(), "change row 0");
}

TEST_F(Fixture, ValuesFromOutsideAreHeldWithinTheTables)
{
    Make(false);
    struct Case { double code; int held; };
    for (const Case& c : {Case{250, 100}, Case{-3, 0}, Case{100.9, 100}, Case{NAN, 0}}) {
        peq->SetQValue(2, c.code);
        EXPECT_DOUBLE_EQ(peq->GetQValue(2), dsp::QTable[c.held]) << c.code;
    }
    for (auto [type, held] : {std::pair{9, 6}, std::pair{-1, 0}, std::pair{3, 3}}) {
        peq->SetTypeValue(2, type);
        EXPECT_EQ(peq->GetTypeValue(2), held) << type;
    }
    // Rows the table does not have are ignored and read as nothing.
    const size_t before = form->log.size();
    peq->SetFreqValue(50, 2000);
    peq->SetEqParamValue(-1, 2000, 10, 3, 0, false);
    EXPECT_EQ(form->log.size(), before);
    EXPECT_EQ(peq->GetFreqValue(99), 0.0);
    EXPECT_EQ(peq->GetTypeValue(-2), -1);
}

TEST_F(Fixture, TypedValuesAreClampedOrRefused)
{
    Make(true);
    struct Case { int field; const char* typed; bool enter; const char* shown; double value; };
    // field 0 frequency (Hz), 1 Q, 2 gain (dB)
    const Case cases[] = {
        {0, "1k", true, "1.00KHz", 1000.0},  {0, "100000", false, "20.16KHz", 20158.74},
        {0, "0", true, "20.16KHz", 20158.74}, {0, "20HZ", true, "20.1Hz", 20.1},
        {1, "200", false, "128.00", 128.0},  {1, "0.1", false, "0.40", 0.4},
        {1, "0", false, "0.40", 0.4},        {1, "1.3", true, "1.26", 1.26},
        {2, "15", true, "12.0dB", 12.0},     {2, "-0.7", false, "-0.7dB", -0.7},
        {2, "1.", true, "-0.7dB", -0.7},     {2, "3.45dB", true, "3.4dB", 3.4}};
    for (const auto& c : cases) {
        TEdit* e = c.field == 0 ? peq->FreqEdit(3) : c.field == 1 ? peq->QEdit(3) : peq->GainEdit(3);
        form->log.clear();
        Type(e, c.typed, c.enter);
        EXPECT_EQ(e->Text(), c.shown) << c.typed;
        const double v = c.field == 0 ? peq->GetFreqValue(3) : c.field == 1 ? peq->GetQValue(3) : peq->GetGainValue(3);
        EXPECT_NEAR(v, c.value, c.field == 0 ? 0.5 : 1e-9) << c.typed;
        // Refused or not, the entry is reported, for the row typed into.
        ASSERT_FALSE(form->log.empty()) << c.typed;
        EXPECT_EQ(form->log.front(), "change row 3") << c.typed;
        EXPECT_EQ(peq->GetNowIndex(), 3);
    }
    // A refused entry leaves the caret at the end of the stored value.
    Type(peq->GainEdit(3), "--", true);
    EXPECT_EQ(peq->GainEdit(3)->SelStart(), static_cast<int>(peq->GainEdit(3)->Text().size()));
}

TEST_F(Fixture, ChangeEventsInOrderAndNested)
{
    Make(true);
    form->nest = true;
    Type(peq->GainEdit(2), "6", true);
    // The handler's own Q setter reports inside the first report, before it ends.
    EXPECT_EQ(form->log, (std::vector<std::string>{"change row 2", "change row 2", "after nested"}));
    EXPECT_DOUBLE_EQ(peq->GetQValue(0), dsp::QTable[20]);
    form->nest = false;
    form->log.clear();
    TestDriver::Click(peq->BypassButton(4));
    TestDriver::Click(peq->BypassButton(1));
    // Leaving the gain field for the button commits it again, first.
    EXPECT_EQ(form->log, (std::vector<std::string>{"change row 2", "change row 4", "change row 1"}));
    EXPECT_TRUE(peq->GetBypassValue(4));
    EXPECT_EQ(peq->RowBypassColor(4), TMyPEQAllpass::kBypassedColor);
    TestDriver::Click(peq->BypassButton(4));
    EXPECT_FALSE(peq->GetBypassValue(4));
    EXPECT_EQ(peq->RowBypassColor(4), clSilver);
}

TEST_F(Fixture, CurrentRowIsShownByColour)
{
    Make(false);
    const TColor normal = peq->RowTextColor(0);
    peq->SetNowIndex(0);
    peq->SetNowIndex(2);
    EXPECT_EQ(peq->GetNowIndex(), 2);
    EXPECT_EQ(peq->RowTextColor(0), normal);
    EXPECT_EQ(peq->RowTextColor(2), TMyPEQAllpass::kCurrentRowColor);
    peq->SetNowIndex(-1);
    EXPECT_EQ(peq->GetNowIndex(), 2);
    EXPECT_EQ(peq->RowTextColor(2), normal);
    peq->SetColor(7, clRed);  // beyond the rows in use: ignored
    EXPECT_EQ(peq->RowTextColor(7), normal);
}

TEST_F(Fixture, ResizingStartsTheTypesAfresh)
{
    Make(false);
    peq->SetTypeValue(1, 4);
    peq->SetBounds(180, 115, 430, 173);
    peq->RePaint();
    EXPECT_EQ(peq->GetTypeValue(1), 0);
    // A shown table lays itself out when it is painted at its new size.
    Make(true);
    peq->SetTypeValue(1, 4);
    peq->SetBounds(180, 115, 440, 200);
    ASSERT_TRUE(TestDriver::WaitPainted(peq));
    EXPECT_EQ(peq->GetTypeValue(1), 0);
    EXPECT_EQ(peq->QEdit(1)->Left(), 32 + (440 - 68) / 5 + 16);
}

TEST_F(Fixture, MouseDownInAFieldMakesItsRowCurrentWithoutAChange)
{
    Make(true);
    std::vector<std::string> downs;
    peq->OnEditMouseDown = [&](TObject* sender, TMouseButton, TShiftState, int, int) {
        downs.push_back(sender == peq ? "table" : "other");
    };
    TestDriver::MouseDown(peq->QEdit(4), 5, 5);
    TestDriver::MouseUp(peq->QEdit(4), 5, 5);
    EXPECT_EQ(downs, (std::vector<std::string>{"table"}));
    EXPECT_EQ(peq->GetNowIndex(), 4);
    EXPECT_TRUE(form->log.empty());
    // The window then shows the row touched; the row current before it
    // goes back to the normal colour.
    peq->SetColor(0, TMyPEQAllpass::kCurrentRowColor);
    peq->SetNowIndex(4);
    EXPECT_EQ(peq->RowTextColor(4), TMyPEQAllpass::kCurrentRowColor);
    EXPECT_NE(peq->RowTextColor(0), TMyPEQAllpass::kCurrentRowColor);
}

TEST_F(Fixture, DrawnTable)
{
    Make(true);
    peq->SetEqParamValue(0, 100, 20, 6, 1, false);
    peq->SetEqParamValue(1, 1000, 40, -3, 0, true);
    peq->SetNowIndex(1);
    EXPECT_TRUE(TestDriver::WaitPainted(peq));
    const char* out = std::getenv("TIRO_TEST_OUTPUT");
    const std::string path = std::string(out ? out : "/tmp") + "/band_table.png";
    EXPECT_TRUE(TestDriver::RenderControlToPng(peq, path));
}

} // namespace

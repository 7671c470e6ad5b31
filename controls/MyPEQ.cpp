/*
 * Shows a table of equalizer bands, with fields for frequency, Q and gain, a type list and a
 * bypass box in each row, and reports changes through OnChange. For frequency, Q and gain the
 * position of the row's step control is the stored value, and the getters read that, not the text
 * beside it. Typed text is parsed into a position on Return or on leaving the field, and the field
 * is then rewritten from the position. The shared handlers find their row by the sender's Tag.
 * Layout works from FColumnWidth and FRowHeight, so Measure has to run before PlaceTitles and
 * PlaceRow.
 */
#include "controls/MyPEQ.h"

#include "dsp/BandConversions.h"
#include "controls/BandTableText.h"
#include "controls/MyPEQAllpass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// The order is the meaning of the type number: GetTypeValue and SetTypeValue pass the list index,
// so 0 is Peak and 2 is High Shelf. Reordering the names changes what callers get.
const std::array<const char*, 3> TMyPEQ::TypeNames = {"Peak", "Low Shelf", "High Shelf"};
// The first title stands over the row numbers, the others over the four columns after them. The
// bypass column has none, as its boxes carry their own caption.
const std::array<const char*, 5> TMyPEQ::Titles = {"EQ", "Frequency", "Q", "Gain", "Type"};

namespace {

// Edits size themselves to their font, whatever row height the table has.
constexpr int kEditHeight = 21;
constexpr int kStepWidth = 20;
// The left edge and the width of the row number label, as PlaceRow sets them; the field columns
// are counted from here.
constexpr int kLabelRight = 8 + 20;

// Numbers from outside in single precision, within what a float holds.
float Single(float v)
{
    // NaN has to be caught first: std::clamp would hand it through, and the later conversion to
    // int would be undefined. Infinities become the largest finite float of their sign.
    return std::isnan(v) ? 0.0f : std::clamp(v, -FLT_MAX, FLT_MAX);
}

// Puts a valid text back after input that could not be parsed. The caret goes to the end, and only
// after the text is set, since its place is counted in the new text.
void Restore(TEdit* e, const std::string& text)
{
    e->SetText(text);
    e->SetSelStart(static_cast<int>(text.size()));
}

std::string QText(int code) { return bandtext::FormatQ(code); }
std::string GainText(float db) { return bandtext::FormatGeneralGain(db); }

} // namespace

TMyPEQ::TMyPEQ(TComponent* owner, TWinControl* parent) : TGroupBox(owner, parent)
{
    SetBounds(Left(), Top(), 490, 220);
    // The size the first layout is made for. RePaint and the check in FRelayout compare against
    // it, so no second layout runs until the size really changes.
    FLastWidth = 490;
    FLastHeight = 220;
    Measure();
    SetCaption("");
    for (int i = 0; i < 5; ++i)
        FTitles[i] = Add<TLabel>("", {}, {.Caption = Titles[i], .AutoSize = true});
    for (int r = 0; r < kRowCount; ++r) {
        // Tag holds the row index in every control made below; RowOf relies on it to lead an event
        // back to its row.
        Row& row = FRows[r];
        // Rows 10 to 14 go on round the 14-colour cycle.
        row.label = Add<TLabel>("", {}, {.Tag = r, .Color = TMyPEQAllpass::BandColors[r % 14],
                                         .Caption = std::to_string(r + 1), .Alignment = taCenter,
                                         .AutoSize = false, .Transparent = false});
        // No length limit: the texts the table writes itself run longer
        // than seven characters ("20.16KHz", "1.29999995231628dB").
        auto edit = [&](const std::string& text, auto keyDown, auto exit) {
            return Add<TEdit>("", {}, {.Tag = r, .Text = text, .OnKeyDown = Method(this, keyDown),
                                       .OnExit = Method(this, exit)});
        };
        auto step = [&](int min, int max, int position, auto click) {
            return Add<TUpDown>("", {}, {.Tag = r, .Min = min, .Max = max, .Position = position,
                                         .OnButtonClick = Method(this, click)});
        };
        row.freq = edit(bandtext::FormatFrequency(FFreq), &TMyPEQ::FrequencyKeyDown, &TMyPEQ::FrequencyExit);
        // Positions count frequency steps from 1000 Hz at 0. The parsed band index starts at 0
        // instead, so the two differ by 170: index 0 is position -170 and index 300 is position
        // 130.
        row.freqStep = step(-170, 130, 0, &TMyPEQ::FrequencyUpDownClick);
        row.q = edit(QText(20), &TMyPEQ::QfactorKeyDown, &TMyPEQ::QfactorExit);
        // The range matters beyond the display: GetQValue uses the position as an index into
        // dsp::QTable without a check of its own.
        row.qStep = step(0, dsp::kMaxQCode, 20, &TMyPEQ::QfactorUpDownClick);
        row.gain = edit(GainText(FGain), &TMyPEQ::GainKeyDown, &TMyPEQ::GainExit);
        // One position is half a decibel, so -24 to 24 covers -12 to 12 dB.
        row.gainStep = step(-24, 24, 0, &TMyPEQ::GainUpDownClick);
        row.type = Add<TComboBox>("", {}, {.Tag = r, .OnChange = Method(this, &TMyPEQ::PeqTypeChange)});
        row.bypass = Add<TCheckBox>("", {}, {.Tag = r, .Caption = "ByPass", .OnClick = Method(this, &TMyPEQ::ByPassClick)});
    }
    PlaceTitles();
    for (int r = 0; r < kRowCount; ++r)
        PlaceRow(r);
    FRelayout = std::make_unique<RelayoutOnPaint>(
        *this, [this] { return Width() != FLastWidth || Height() != FLastHeight; }, [this] { RePaint(); });
    CreateWnd();
}

TMyPEQ::~TMyPEQ() = default;

void TMyPEQ::Apply(const Props& p)
{
    ApplyWinControlProps(p);
    OnChange = p.OnChange;
    if (p.ChannelNumber)
        SetChannelNumber(*p.ChannelNumber);
}

// Runs at the end of the constructor because it needs the type boxes to exist. The items go in
// before the index, which selects one of them.
void TMyPEQ::CreateWnd()
{
    for (int r = 0; r < FChannelNumber; ++r) {
        FRows[r].type->SetItems({TypeNames.begin(), TypeNames.end()});
        FRows[r].type->SetItemIndex(1);
    }
}

void TMyPEQ::Measure()
{
    // The 84 pixels cover the number column, the gaps and the right margin. A width of 490 gives
    // (490 - 84) / 5 = 81; the bypass box then starts at 412, is 61 wide and ends at 473.
    FColumnWidth = (Width() - 84) / 5;
    // One share more than there are rows, for the title line. With 4 rows and a height of 220 this
    // is (220 - 4 - 30) / 5 = 37.
    FRowHeight = (Height() - FChannelNumber - 30) / (FChannelNumber + 1);
}

void TMyPEQ::PlaceTitles()
{
    const int w = FColumnWidth;
    // Columns repeat every w + 12 pixels, as in PlaceRow, but each title starts 5 pixels to the
    // right of its field: 45 against 40 for the frequency.
    for (int i = 0; i < 5; ++i)
        FTitles[i]->SetBounds(i == 0 ? 8 : 12 * i + (i - 1) * w + 33, 15, i == 0 ? 20 : w, std::max(13, FRowHeight));
}

void TMyPEQ::PlaceRow(int row)
{
    Row& r = FRows[row];
    const int w = FColumnWidth, rh = FRowHeight;
    const bool few = FChannelNumber <= 4;
    // Rows follow each other at the row height plus 2. With a row height of 37, row 0 starts at 54
    // and row 1 at 93.
    const int top = rh * (row + 1) + 2 * row + 17;
    r.label->SetBounds(8, top, 20, few ? 18 : std::max(13, rh - 2));
    const int x0 = kLabelRight, t = top - 1;
    // The fields are placed before the step controls, whose bounds are worked out from those of
    // their field.
    r.freq->SetBounds(x0 + 12, top, w, kEditHeight);
    r.q->SetBounds(x0 + w + 24, t, w, kEditHeight);
    r.gain->SetBounds(x0 + 2 * w + 36, t, w, kEditHeight);
    // The step controls sit inside the right end of their fields.
    for (auto [edit, step] : {std::pair{r.freq, r.freqStep}, std::pair{r.q, r.qStep}, std::pair{r.gain, r.gainStep}})
        step->SetBounds(edit->Left() + edit->Width() - kStepWidth - 2, edit->Top() + 2, kStepWidth, kEditHeight - 4);
    r.type->SetBounds(x0 + 3 * w + 48, t, w, kEditHeight);
    r.bypass->SetBounds(x0 + 4 * w + 60, t, std::max(0, w - 20), kEditHeight);
    for (TControl* c : {static_cast<TControl*>(r.label), static_cast<TControl*>(r.freq), static_cast<TControl*>(r.q),
                        static_cast<TControl*>(r.gain), static_cast<TControl*>(r.freqStep),
                        static_cast<TControl*>(r.qStep), static_cast<TControl*>(r.gainStep),
                        static_cast<TControl*>(r.type), static_cast<TControl*>(r.bypass)})
        c->SetVisible(true);
}

// Hides the row's controls and also moves them far below the panel. PlaceRow undoes both, as it
// sets new bounds and makes them visible.
void TMyPEQ::HideRow(int row)
{
    Row& r = FRows[row];
    for (TControl* c : {static_cast<TControl*>(r.label), static_cast<TControl*>(r.freq), static_cast<TControl*>(r.q),
                        static_cast<TControl*>(r.gain), static_cast<TControl*>(r.freqStep),
                        static_cast<TControl*>(r.qStep), static_cast<TControl*>(r.gainStep),
                        static_cast<TControl*>(r.type), static_cast<TControl*>(r.bypass)}) {
        c->SetVisible(false);
        c->SetTop(10000);
    }
}

void TMyPEQ::RePaint()
{
    if (Width() == FLastWidth && Height() == FLastHeight)
        return;
    // Noted before the layout, so that the next check in FRelayout finds the sizes equal and does
    // not lay out again.
    FLastWidth = Width();
    FLastHeight = Height();
    Measure();
    PlaceTitles();
    for (int r = 0; r < FChannelNumber; ++r) {
        PlaceRow(r);
        FRows[r].type->SetItemIndex(0);
    }
    for (int r = FChannelNumber; r < kRowCount; ++r)
        HideRow(r);
}

// ---- values

const TMyPEQ::Row* TMyPEQ::RowAt(int row) const { return row >= 0 && row < kRowCount ? &FRows[row] : nullptr; }
// The limit is kRowCount, not the number of rows in use, so values of rows beyond FChannelNumber
// can still be read and set.
TMyPEQ::Row* TMyPEQ::RowAt(int row) { return row >= 0 && row < kRowCount ? &FRows[row] : nullptr; }

// Gives null for a null sender, for one that is no component and for a Tag outside the table; the
// handlers then do nothing.
TMyPEQ::Row* TMyPEQ::RowOf(TObject* sender)
{
    auto* c = dynamic_cast<TComponent*>(sender);
    return c ? RowAt(c->Tag()) : nullptr;
}

void TMyPEQ::SetChannelNumber(int count)
{
    // The count divides the layout and bounds the rows.
    count = std::clamp(count, 1, kRowCount);
    if (count == FChannelNumber)
        return;
    FChannelNumber = count;
    Invalidate();
}

double TMyPEQ::GetFreqValue(int row) const
{
    const Row* r = RowAt(row);
    // Each step multiplies the frequency by dsp::FreqRatio, so position 0 gives exactly 1000 Hz
    // and negative positions lie below it.
    return r ? 1000.0 * std::pow(dsp::FreqRatio, r->freqStep->Position()) : 0.0;
}

double TMyPEQ::GetQValue(int row) const
{
    const Row* r = RowAt(row);
    return r ? static_cast<float>(dsp::QTable[r->qStep->Position()]) : 0.0;
}

double TMyPEQ::GetGainValue(int row) const
{
    const Row* r = RowAt(row);
    return r ? r->gainStep->Position() * 0.5 : 0.0;
}

int TMyPEQ::GetTypeValue(int row) const
{
    const Row* r = RowAt(row);
    return r ? r->type->ItemIndex() : -1;
}

bool TMyPEQ::GetBypassValue(int row) const
{
    const Row* r = RowAt(row);
    return r && r->bypass->Checked();
}

// Writes the field from the position, never from the number asked for, so the text and
// GetFreqValue agree up to float rounding.
void TMyPEQ::ShowFreq(Row& r)
{
    FFreq = static_cast<float>(1000.0 * std::pow(dsp::FreqRatio, r.freqStep->Position()));
    r.freq->SetText(bandtext::FormatFrequency(FFreq));
}

void TMyPEQ::SetFreqValue(int row, float hz)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    r->freqStep->SetPosition(bandtext::SnapFrequencyOffset(hz, bandtext::OffsetDigits::FifteenSignificant));
    ShowFreq(*r);
    Change();
}

void TMyPEQ::SetQValue(int row, float qCode)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    const float code = Single(qCode);
    // Limited before the conversion, since a float too large for an int makes the cast undefined.
    // One beyond either end is let through, and the text is taken from the position the control
    // then holds.
    r->qStep->SetPosition(static_cast<int>(std::clamp(code, -1.0f, float(dsp::kMaxQCode) + 1.0f)));
    r->q->SetText(QText(r->qStep->Position()));
}

void TMyPEQ::SetGainValue(int row, float db)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    db = Single(db);
    r->gainStep->SetPosition(bandtext::TruncateHalfSteps(db));
    // The text shows the gain as given while the position holds half steps, so the field may show
    // a finer value than GetGainValue returns.
    r->gain->SetText(GainText(db));
    Change();
}

void TMyPEQ::SetTypeValue(int row, int type)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    // Numbers outside the list take the nearest end: -5 selects Peak and 7 selects High Shelf.
    r->type->SetItemIndex(std::clamp(type, 0, static_cast<int>(TypeNames.size()) - 1));
    Change();
}

void TMyPEQ::SetBypassValue(int row, bool bypass)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    // A new state goes through the box's click handling, as a click would.
    if (r->bypass->Checked() != bypass) {
        r->bypass->SetChecked(bypass);
        // ByPassClick reports the change and so does the call at the end, so a new state reaches
        // OnChange at least twice. Handlers must bear repeated calls.
        ByPassClick(r->bypass);
    }
    Change();
}

void TMyPEQ::SetColor(int row, TColor colour)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    for (TWinControl* c : {static_cast<TWinControl*>(r->gain), static_cast<TWinControl*>(r->q),
                           static_cast<TWinControl*>(r->freq), static_cast<TWinControl*>(r->bypass)})
        c->SetFontColor(colour);
}

void TMyPEQ::Change()
{
    if (OnChange)
        OnChange(this);
}

// ---- user actions

void TMyPEQ::CommitFrequency(TObject* sender)
{
    Row* r = RowOf(sender);
    if (!r)
        return;
    const std::string text = r->freq->Text();
    // The field takes a plain decimal number: no comma.
    auto index = text.find(',') == std::string::npos ? bandtext::ParseTypedFrequency(text) : std::nullopt;
    if (index) {
        // From the parsed index back to the position, which is 0 at index 170.
        r->freqStep->SetPosition(*index - 170);
        ShowFreq(*r);
    } else {
        Restore(r->freq, bandtext::FormatFrequency(dsp::BandIndexToFreq(r->freqStep->Position() + 170)));
    }
    Change();
}

void TMyPEQ::CommitQ(TObject* sender)
{
    Row* r = RowOf(sender);
    if (!r)
        return;
    const std::string text = r->q->Text();
    // Converted as typed on either path; the step control's range holds
    // the code.
    auto code = text.find(',') == std::string::npos ? bandtext::ParseTypedQ(text, false) : std::nullopt;
    if (code) {
        r->qStep->SetPosition(*code);
        // Read back from the control, so the field shows the code it holds and not the one typed.
        r->q->SetText(QText(r->qStep->Position()));
    } else {
        Restore(r->q, QText(r->qStep->Position()));
    }
    Change();
}

void TMyPEQ::CommitGain(TObject* sender)
{
    Row* r = RowOf(sender);
    if (!r)
        return;
    if (auto steps = bandtext::ParseTypedHalfGain(r->gain->Text(), true)) {
        r->gainStep->SetPosition(*steps);
        // Half steps are exact in a float: position 7 gives 3.5. The text is thus the same value
        // GetGainValue returns.
        r->gain->SetText(GainText(r->gainStep->Position() * 0.5f));
    } else {
        Restore(r->gain, GainText(r->gainStep->Position() * 0.5f));
    }
    Change();
}

void TMyPEQ::FrequencyExit(TObject* Sender) { CommitFrequency(Sender); }
void TMyPEQ::FrequencyKeyDown(TObject* Sender, uint16_t& Key, TShiftState)
{
    if (Key == VK_RETURN)
        CommitFrequency(Sender);
}
void TMyPEQ::QfactorExit(TObject* Sender) { CommitQ(Sender); }
void TMyPEQ::QfactorKeyDown(TObject* Sender, uint16_t& Key, TShiftState)
{
    if (Key == VK_RETURN)
        CommitQ(Sender);
}
void TMyPEQ::GainExit(TObject* Sender) { CommitGain(Sender); }
void TMyPEQ::GainKeyDown(TObject* Sender, uint16_t& Key, TShiftState)
{
    if (Key == VK_RETURN)
        CommitGain(Sender);
}

// The step controls report a press once they have moved; each shows the
// position in its field, reports the change and takes the focus.
void TMyPEQ::FrequencyUpDownClick(TObject* Sender, TUDBtnType)
{
    Row* r = RowOf(Sender);
    if (!r)
        return;
    // The field and FFreq are brought up to date before Change, so that a handler of OnChange sees
    // them match the position.
    ShowFreq(*r);
    Change();
    r->freqStep->SetFocus();
}

void TMyPEQ::QfactorUpDownClick(TObject* Sender, TUDBtnType)
{
    Row* r = RowOf(Sender);
    if (!r)
        return;
    r->q->SetText(QText(r->qStep->Position()));
    Change();
    r->qStep->SetFocus();
}

void TMyPEQ::GainUpDownClick(TObject* Sender, TUDBtnType)
{
    Row* r = RowOf(Sender);
    if (!r)
        return;
    FGain = r->gainStep->Position() * 0.5f;
    r->gain->SetText(GainText(FGain));
    Change();
    r->gainStep->SetFocus();
}

void TMyPEQ::PeqTypeChange(TObject*) { Change(); }
void TMyPEQ::ByPassClick(TObject*) { Change(); }

// ---- access

TLabel* TMyPEQ::BandLabel(int row) const { return RowAt(row) ? RowAt(row)->label : nullptr; }
// These give the control itself, or null for a row outside the table. Writing through them
// bypasses the setters, which update a field together with its step control.
TEdit* TMyPEQ::FreqEdit(int row) const { return RowAt(row) ? RowAt(row)->freq : nullptr; }
TEdit* TMyPEQ::QEdit(int row) const { return RowAt(row) ? RowAt(row)->q : nullptr; }
TEdit* TMyPEQ::GainEdit(int row) const { return RowAt(row) ? RowAt(row)->gain : nullptr; }
TUpDown* TMyPEQ::FreqUpDown(int row) const { return RowAt(row) ? RowAt(row)->freqStep : nullptr; }
TUpDown* TMyPEQ::QUpDown(int row) const { return RowAt(row) ? RowAt(row)->qStep : nullptr; }
TUpDown* TMyPEQ::GainUpDown(int row) const { return RowAt(row) ? RowAt(row)->gainStep : nullptr; }
TComboBox* TMyPEQ::TypeCombo(int row) const { return RowAt(row) ? RowAt(row)->type : nullptr; }
TCheckBox* TMyPEQ::BypassCheck(int row) const { return RowAt(row) ? RowAt(row)->bypass : nullptr; }

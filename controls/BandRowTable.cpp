/*
 * Shows and edits an equaliser's bands as rows whose numbers are kept as whole grid positions,
 * apart from the controls that display them. Value setters and typed entries store the new value,
 * update what the row shows and end in Change, which colours the bypass buttons and calls
 * OnChange. A row's controls are made together, by a layout or when an accessor asks for one, and
 * start from the stored values. RePaint works out the column and row sizes that PlaceRow uses.
 * FNowIndex and FPrevIndex carry the row a user touched to SetNowIndex, which moves the highlight.
 */
#include "controls/BandRowTable.h"

#include "dsp/BandConversions.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr const char* kBypassCaption = "   BYPASS   ";
constexpr const char* kBandTitles[6] = {"EQ", "Frequency", "Q", "Gain", "Type", "Bypass"};
} // namespace

// A row's values live here, so that rows whose controls were never made
// still store and answer; the controls mirror them once they exist.
struct BandRowTable::Row {
    // Steps away from 1000 Hz: the frequency is 1000 * FreqRatio^freqPos, so 0 is exactly 1000 Hz.
    int freqPos = 0;  // FreqIndex - 170
    int qPos = 0;     // QCode
    // 2.5 dB is position 25 in tenths and 5 in half decibels.
    int gainPos = 0;  // gain steps (tenths or half decibels)
    // -1 means that no type is selected.
    int typeIndex = -1;
    // Set by FillTypes. Until then SelectType stores -1 whatever index it is given.
    bool typeItems = false;
    bool bypass = false;
    std::string freqText, qText, gainText;
    TColor textColor = clWindowText;
    // clNone means not coloured yet; Build then leaves the new button as it is.
    TColor bypassColor = clNone;
    TLabel* label = nullptr;
    TEdit* freq = nullptr;
    TEdit* q = nullptr;
    TEdit* gain = nullptr;
    TRzComboBox* type = nullptr;
    TButton* bypassButton = nullptr;
    // Build makes the label before the other controls, so a null label stands for a row with no
    // controls at all.
    bool built() const { return label != nullptr; }
};

// The traits are held by reference and read throughout the table's life, so the caller's object
// must outlive the table.
BandRowTable::BandRowTable(TComponent* owner, TWinControl* parent, const BandTableTraits& traits)
    : TRzGroupBox(owner, parent), FTraits(traits), FChannelNumber(traits.RowCount)
{
    SetBounds(Left(), Top(), 490, 420);
    FLastWidth = 490;
    FLastHeight = 420;
    FColumnWidth = (490 - 68) / 5;
    // Whole pixels: ten rows without titles give (420 - 15 - 0 - 16) / 10 = 38, and the remainder
    // stays unused.
    FRowHeight = (420 - FTopBottomSpace - TitleHeight() - 16) / FChannelNumber;
    SetCaption("");
    FRows.resize(static_cast<size_t>(FTraits.RowCount));
    for (int r = 0; r < FTraits.RowCount; ++r) {
        FRows[r] = std::make_unique<Row>();
        // With FreshFreqShowsRow the first row reads "0" although its label says 1, and its stored
        // frequency is still 1000 Hz.
        FRows[r]->freqText = FTraits.FreshFreqShowsRow ? std::to_string(r) : bandtext::FormatFrequency(FFreq);
        FRows[r]->qText = bandtext::FormatQ(0);
        FRows[r]->gainText = FTraits.GainText(FGain);
    }
    // The first function tells whether a layout is due, the second does it.
    FRelayout = std::make_unique<RelayoutOnPaint>(
        *this,
        [this] {
            bool missing = false;
            for (int r = 0; r < FChannelNumber; ++r)
                missing = missing || !FRows[r]->built();
            return missing || Width() != FLastWidth || Height() != FLastHeight;
        },
        [this] {
            // RePaint returns at once when only controls are missing and the size is unchanged;
            // the loop after it then makes and places those rows. After a size change RePaint has
            // already built them and the loop finds nothing to do.
            RePaint();
            for (int r = 0; r < FChannelNumber; ++r)
                Build(r);
        });
    // Needs the rows made above, since it gives each one its type list.
    CreateWnd();
}

// Defined here because the header only declares Row, and destroying the unique_ptrs needs the
// complete type.
BandRowTable::~BandRowTable() = default;

// Optional values that are absent leave the property alone, but the three handlers are always
// replaced, even by empty ones. They come first, so a new ChannelNumber is already reported to the
// new OnChange.
void BandRowTable::Apply(const Props& p)
{
    ApplyWinControlProps(p);
    OnChange = p.OnChange;
    OnEditMouseDown = p.OnEditMouseDown;
    OnPeqTypeMouseWheel = p.OnPeqTypeMouseWheel;
    // The order in which a form sets them.
    if (p.UpdownVisable) SetUpdownVisable(*p.UpdownVisable);
    if (p.TitleVisable) SetTitleVisable(*p.TitleVisable);
    if (p.TopBottomSpace) SetTopBottomSpace(*p.TopBottomSpace);
    if (p.ChannelNumber) SetChannelNumber(*p.ChannelNumber);
    if (p.LabelColor) SetLabelColor(*p.LabelColor);
    if (p.EditBackColor) SetEditBackColor(*p.EditBackColor);
    if (p.BypassBackColor) SetBypassBackColor(*p.BypassBackColor);
}

// Makes no controls: it fills the name lists and selects the second type in each row, which the
// combo box takes over when Build makes it.
void BandRowTable::CreateWnd()
{
    FTypeNames.assign(FTraits.TypeNames.begin(), FTraits.TypeNames.end());
    FBypassCaption = kBypassCaption;
    for (int r = 0; r < FChannelNumber; ++r) {
        FillTypes(*FRows[r]);
        SelectType(*FRows[r], 1);
    }
}

// Bounded by RowCount, not by FChannelNumber, so rows beyond the shown count keep their values and
// can still be read and set. Null for any other number.
BandRowTable::Row* BandRowTable::RowAt(int row)
{
    return row >= 0 && row < FTraits.RowCount ? FRows[row].get() : nullptr;
}

const BandRowTable::Row* BandRowTable::RowAt(int row) const
{
    return row >= 0 && row < FTraits.RowCount ? FRows[row].get() : nullptr;
}

// Makes the controls of one row on first use and returns the same row afterwards. The row number
// is not checked here, so callers test it first. BandColours must not be empty, as the row number
// is taken modulo its size.
BandRowTable::Row& BandRowTable::Build(int row)
{
    Row& r = *FRows[row];
    if (r.built())
        return r;
    // The row's controls belong to the form, like every control on it, so
    // that they go before the table when the form is freed.
    r.label = Add<TLabel>("", {}, {.Tag = row, .Font = TFont{.Height = -16, .Color = FTraits.BandColours[row % FTraits.BandColours.size()]},
                    .Caption = std::to_string(row + 1), .Alignment = taCenter, .AutoSize = false});
    // Tag carries the row number into the shared handlers, where RowOf reads it back.
    auto edit = [&](std::string& text, auto keyDown, auto exit) {
        // No length limit on the field: the program writes texts of eight
        // characters ("20.16KHz") that a limit of seven would cut.
        TEdit* e = Add<TEdit>("", {}, {.Tag = row, .Text = text, .Alignment = taCenter,
                  .OnMouseDown = Method(this, &BandRowTable::EditMouseDown),
                  .OnKeyDown = Method(this, keyDown), .OnExit = Method(this, exit)});
        e->SetFontColor(r.textColor);
        return e;
    };
    r.freq = edit(r.freqText, &BandRowTable::FrequencyKeyDown, &BandRowTable::FrequencyExit);
    r.q = edit(r.qText, &BandRowTable::QfactorKeyDown, &BandRowTable::QfactorExit);
    r.gain = edit(r.gainText, &BandRowTable::GainKeyDown, &BandRowTable::GainExit);
    r.type = Add<TRzComboBox>("", {}, {.Tag = row, .OnChange = Method(this, &BandRowTable::PeqTypeChange),
                   .OnMouseWheel = Method(this, &BandRowTable::PeqTypeMouseWheel)});
    if (r.typeItems) {
        r.type->SetItems({FTypeNames.begin(), FTypeNames.end()});
        r.type->SetItemIndex(r.typeIndex);
    }
    r.bypassButton = Add<TButton>("", {}, {.Tag = row, .Caption = FBypassCaption, .OnClick = Method(this, &BandRowTable::ByPassClick)});
    if (r.bypassColor != clNone)
        r.bypassButton->SetColor(r.bypassColor);
    // Zero counts as no colour chosen, and the controls keep their own.
    if (FEditBackColor != 0) {
        for (TControl* c : {static_cast<TControl*>(r.freq), static_cast<TControl*>(r.q),
                            static_cast<TControl*>(r.gain), static_cast<TControl*>(r.type)})
            c->SetColor(FEditBackColor);
    }
    // An accessor may ask for a row beyond the shown count; its controls are made but kept out of
    // sight.
    if (row < FChannelNumber)
        PlaceRow(row);
    else
        HideRow(row);
    return r;
}

// Needs a built row. At the first width w is (490 - 68) / 5 = 84, which puts the fields at 40, 132
// and 224, the type list at 316 and the bypass button at 414, 70 wide, so that it ends at 484 of
// 490.
void BandRowTable::PlaceRow(int row)
{
    Row& r = *FRows[row];
    const int w = FColumnWidth, rh = FRowHeight;
    const int labelTop = FTopBottomSpace + TitleHeight() + rh * row + 8;
    r.label->SetBounds(12, labelTop, 20, std::max(16, rh - 4));
    r.label->SetCaption(std::to_string(row + 1));
    const int x0 = 12 + 20;
    const int t = labelTop - 1;
    // Visible up-down buttons get 20 pixels at the right of each field.
    const int editWidth = FUpdownVisable ? w - 20 : w;
    const int editHeight = 21;
    r.freq->SetBounds(x0 + 8, t, editWidth, editHeight);
    r.q->SetBounds(x0 + w + 16, t, editWidth, editHeight);
    r.gain->SetBounds(x0 + 2 * w + 24, t, editWidth, editHeight);
    r.type->SetBounds(x0 + 3 * w + 32, t, w + 8, std::max(rh, editHeight));
    r.bypassButton->SetBounds(x0 + 4 * w + 46, t, w - 14, editHeight);
    r.bypassButton->SetCaption(FBypassCaption);
    for (TControl* c : {static_cast<TControl*>(r.label), static_cast<TControl*>(r.freq), static_cast<TControl*>(r.q),
                        static_cast<TControl*>(r.gain), static_cast<TControl*>(r.type),
                        static_cast<TControl*>(r.bypassButton)})
        c->SetVisible(true);
}

// A row without controls has nothing to hide and is not built for it. The others are also moved
// far down; PlaceRow sets their bounds again when the row returns.
void BandRowTable::HideRow(int row)
{
    Row& r = *FRows[row];
    if (!r.built())
        return;
    for (TControl* c : {static_cast<TControl*>(r.label), static_cast<TControl*>(r.freq), static_cast<TControl*>(r.q),
                        static_cast<TControl*>(r.gain), static_cast<TControl*>(r.type),
                        static_cast<TControl*>(r.bypassButton)}) {
        c->SetVisible(false);
        c->SetTop(10000);
    }
}

void BandRowTable::RePaint()
{
    if (Width() == FLastWidth && Height() == FLastHeight)
        return;
    const int h = TitleHeight();
    FLastWidth = Width();
    FLastHeight = Height();
    FColumnWidth = (Width() - 68) / 5;
    // SetChannelNumber keeps the count at 1 or more, so this never divides by zero.
    FRowHeight = (Height() - FTopBottomSpace - h - 16) / FChannelNumber;
    FNormalColor = FRows[0]->textColor;
    if (FTitleVisable) {
        for (int i = 0; i < 6; ++i) {
            // Titles are made at the first layout that shows them and reused afterwards.
            if (!FTitles[i]) {
                FTitles[i] = Add<TLabel>("", {}, {.Font = TFont{.Color = FLabelColor}, .Caption = kBandTitles[i],
                                   .Alignment = taCenter, .AutoSize = false});
            }
            // At a column width of 84 the titles start at 12, 41, 133, 225, 317 and 409, close to
            // the left edges of the columns below.
            const int left = i == 0 ? 12 : 8 * i + (i - 1) * FColumnWidth + 33;
            FTitles[i]->SetBounds(left, FTopBottomSpace, i == 0 ? 20 : FColumnWidth - 15, std::max(13, FRowHeight));
            FTitles[i]->SetVisible(true);
        }
    }
    for (int r = 0; r < FChannelNumber; ++r) {
        // Build places only a row it has just made, so PlaceRow is called as well to move the
        // existing ones.
        Row& row = Build(r);
        PlaceRow(r);
        // Every layout starts the rows' types afresh at " Peak       ".
        FillTypes(row);
        SelectType(row, 0);
    }
    for (int r = FChannelNumber; r < FTraits.RowCount; ++r)
        HideRow(r);
}

// Puts the stored index back after replacing the items, so the combo box agrees with the row.
void BandRowTable::FillTypes(Row& r)
{
    r.typeItems = true;
    if (r.type) {
        r.type->SetItems({FTypeNames.begin(), FTypeNames.end()});
        r.type->SetItemIndex(r.typeIndex);
    }
}

// An index outside the list is stored as -1 rather than clamped: with four types, 4 gives -1.
// Callers that want the nearest type clamp first. OnChange is left to the caller.
void BandRowTable::SelectType(Row& r, int index)
{
    r.typeIndex = r.typeItems && index >= 0 && index < TypeCount() ? index : -1;
    if (r.type)
        r.type->SetItemIndex(r.typeIndex);
}

// The text is stored even without a control, and Build later starts the field from it.
void BandRowTable::ShowText(TEdit* edit, std::string& store, std::string text)
{
    store = std::move(text);
    if (edit)
        edit->SetText(store);
}

void BandRowTable::ShowFreq(Row& r, double hz) { ShowText(r.freq, r.freqText, bandtext::FormatFrequency(hz)); }
void BandRowTable::ShowQ(Row& r, int code) { ShowText(r.q, r.qText, bandtext::FormatQ(code)); }
void BandRowTable::ShowGain(Row& r, double db) { ShowText(r.gain, r.gainText, FTraits.GainText(db)); }

// Takes a setter's number as a float would hold it. The clamp comes first because converting a
// double beyond the float range is undefined; infinity becomes FLT_MAX. NaN is passed on, so
// callers must handle it.
double BandRowTable::Given(double v) const
{
    if (!FTraits.SinglePrecision || std::isnan(v))
        return v;
    return static_cast<float>(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

// The shown frequency is computed back from the snapped position, so the field reads the grid
// value and not the number given.
void BandRowTable::StoreFrequency(Row& r, double hz)
{
    r.freqPos = bandtext::SnapFrequencyOffset(Given(hz), FTraits.Offset);
    FFreq = Given(1000.0 * std::pow(dsp::FreqRatio, r.freqPos));
    ShowFreq(r, FFreq);
}

// ---- values

void BandRowTable::SetChannelNumber(int count)
{
    // The count divides the layout and bounds the rows.
    count = std::clamp(count, 1, FTraits.RowCount);
    if (count == FChannelNumber)
        return;
    // Changed before the report, so a handler already reads the new count.
    FChannelNumber = count;
    if (FTraits.CountFiresChange)
        Change();
    else
        Invalidate();
}

double BandRowTable::GetFreqValue(int row) const
{
    const Row* r = RowAt(row);
    return r ? 1000.0 * std::pow(dsp::FreqRatio, r->freqPos) : 0.0;
}

// Returns the Q itself, while SetQValue takes a code into the table: a value read here must not be
// passed back to the setter.
double BandRowTable::GetQValue(int row) const
{
    const Row* r = RowAt(row);
    return r ? dsp::QTable[std::clamp(r->qPos, 0, dsp::kMaxQCode)] : 0.0;
}

double BandRowTable::GetGainValue(int row) const
{
    const Row* r = RowAt(row);
    // Multiplying by the reciprocal can differ in the last digit: three tenths give
    // 0.30000000000000004, so compare with a tolerance.
    return r ? r->gainPos * (1.0 / FTraits.GainSteps) : 0.0;
}

int BandRowTable::GetTypeValue(int row) const
{
    const Row* r = RowAt(row);
    return r ? r->typeIndex : -1;
}

bool BandRowTable::GetBypassValue(int row) const
{
    const Row* r = RowAt(row);
    return r && r->bypass;
}

void BandRowTable::SetFreqValue(int row, double hz)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    StoreFrequency(*r, hz);
    Change();
}

void BandRowTable::SetQValue(int row, double qCode)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    // A code from outside indexes the Q table: held within it.
    qCode = Given(qCode);
    // Clamped before the cast, which would be undefined for a number too large for int. The cast
    // drops fractions, so 3.9 becomes code 3, and NaN becomes 0.
    r->qPos = std::isnan(qCode) ? 0 : static_cast<int>(std::clamp(qCode, 0.0, double(dsp::kMaxQCode)));
    ShowQ(*r, r->qPos);
    Change();
}

void BandRowTable::SetGainValue(int row, double db)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    db = Given(db);
    r->gainPos = FTraits.SetterGain(db);
    // The text is made from the given dB, while GetGainValue answers from the stored position.
    ShowGain(*r, db);
    Change();
}

void BandRowTable::SetTypeValue(int row, int type)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    // The type list must not be empty, because clamp needs an upper bound of at least 0.
    SelectType(*r, std::clamp(type, 0, TypeCount() - 1));
    Change();
}

void BandRowTable::SetBypassValue(int row, bool bypass)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    r->bypass = bypass;
    Change();
}

// Stores a whole band and calls Change once, so a handler never sees it half set. The gain goes
// through RowGain here, not the SetterGain of SetGainValue.
void BandRowTable::SetEqParamValue(int row, double hz, double qCode, double db, int type, bool bypass)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    StoreFrequency(*r, hz);
    db = Given(db);
    r->gainPos = FTraits.RowGain(db);
    ShowGain(*r, db);
    SelectType(*r, std::clamp(type, 0, TypeCount() - 1));
    r->bypass = bypass;
    qCode = Given(qCode);
    r->qPos = std::isnan(qCode) ? 0 : static_cast<int>(std::clamp(qCode, 0.0, double(dsp::kMaxQCode)));
    ShowQ(*r, r->qPos);
    Change();
}

// Limited to the shown rows, so an index left over from a larger count is ignored. The colour is
// stored as well, for fields that are made later.
void BandRowTable::SetColor(int row, TColor colour)
{
    if (row < 0 || row >= FChannelNumber)
        return;
    Row& r = *FRows[row];
    r.textColor = colour;
    for (TEdit* e : {r.gain, r.q, r.freq})
        if (e)
            e->SetFontColor(colour);
}

void BandRowTable::SetNowIndex(int row)
{
    // Takes the highlight away but keeps FNowIndex, so GetNowIndex still reports the last row.
    if (row == -1) {
        SetColor(FNowIndex, FNormalColor);
        return;
    }
    // The case after Touch, which moves the indices but no colours. Going from row 2 to row 5
    // leaves FPrevIndex 2 and FNowIndex 5; row 2 turns normal, row 5 is highlighted, and a second
    // call finds both at 5 and returns.
    if (row == FNowIndex) {
        if (FNowIndex == FPrevIndex)
            return;
        SetColor(FPrevIndex, FNormalColor);
        FPrevIndex = FNowIndex;
        SetColor(FNowIndex, kCurrentRowColor);
        return;
    }
    SetColor(FNowIndex, FNormalColor);
    FNowIndex = row;
    SetColor(row, kCurrentRowColor);
}

// Without a handler nothing happens here, not even the recolouring. The colours are set before the
// call, so a handler reads the current ones.
void BandRowTable::Change()
{
    if (!OnChange)
        return;
    for (int i = 0; i < FChannelNumber; ++i) {
        Row& r = *FRows[i];
        r.bypassColor = r.bypass ? kBypassedColor : FBypassBackColor;
        if (r.bypassButton)
            r.bypassButton->TControl::SetColor(r.bypassColor);
    }
    OnChange(this);
}

// Writes the type names and bypass caption into the shown rows again and keeps each selection;
// OnChange is not called.
void BandRowTable::ChangeLanguage()
{
    for (int i = 0; i < FChannelNumber; ++i) {
        Row& r = *FRows[i];
        const int keep = r.typeIndex;
        FillTypes(r);
        SelectType(r, keep);
        if (r.bypassButton)
            r.bypassButton->SetCaption(FBypassCaption);
    }
}

// ---- user actions

void BandRowTable::Touch(int row)
{
    FPrevIndex = FNowIndex;
    FNowIndex = row;
}

namespace {
int RowOf(TObject* sender)
{
    auto* c = dynamic_cast<TComponent*>(sender);
    // -1 makes RowAt return null, which ends the commit and click handlers.
    return c ? c->Tag() : -1;
}
// A refused entry shows the stored value with the caret at its end.
void Restore(TEdit* e, const std::string& text)
{
    e->SetText(text);
    e->SetSelStart(static_cast<int>(text.size()));
}
} // namespace

// Runs on Return and again on leaving the field, so OnChange also fires when nothing was typed or
// the entry was refused.
void BandRowTable::CommitFrequency(TObject* sender)
{
    Row* r = RowAt(RowOf(sender));
    if (!r || !r->freq)
        return;
    if (auto index = bandtext::ParseTypedFrequency(r->freq->Text())) {
        // Typed entries give the grid index, the row stores the distance from 170: index 180
        // becomes position 10.
        r->freqPos = *index - 170;
        ShowFreq(*r, dsp::BandIndexToFreq(*index));
    } else {
        // Made anew from the position, because the stored text of a fresh row may be its row
        // number.
        r->freqText = bandtext::FormatFrequency(dsp::BandIndexToFreq(r->freqPos + 170));
        Restore(r->freq, r->freqText);
    }
    Touch(RowOf(sender));
    Change();
}

void BandRowTable::CommitQ(TObject* sender, bool onExit)
{
    Row* r = RowAt(RowOf(sender));
    if (!r || !r->q)
        return;
    // The parser is told whether the field is being left or Return was pressed.
    if (auto code = bandtext::ParseTypedQ(r->q->Text(), onExit)) {
        r->qPos = *code;
        ShowQ(*r, r->qPos);
    } else {
        r->qText = bandtext::FormatQ(r->qPos);
        Restore(r->q, r->qText);
    }
    Touch(RowOf(sender));
    Change();
}

void BandRowTable::CommitGain(TObject* sender)
{
    Row* r = RowAt(RowOf(sender));
    if (!r || !r->gain)
        return;
    // TypedGain answers in gain steps, so 25 is shown as 2.5 dB on a grid of tenths.
    if (auto position = FTraits.TypedGain(r->gain->Text())) {
        r->gainPos = *position;
        ShowGain(*r, r->gainPos / double(FTraits.GainSteps));
    } else {
        r->gainText = FTraits.GainText(r->gainPos / double(FTraits.GainSteps));
        Restore(r->gain, r->gainText);
    }
    Touch(RowOf(sender));
    Change();
}

void BandRowTable::FrequencyExit(TObject* Sender) { CommitFrequency(Sender); }
void BandRowTable::FrequencyKeyDown(TObject* Sender, uint16_t& Key, TShiftState)
{
    if (Key == VK_RETURN)
        CommitFrequency(Sender);
}
void BandRowTable::QfactorExit(TObject* Sender) { CommitQ(Sender, true); }
void BandRowTable::QfactorKeyDown(TObject* Sender, uint16_t& Key, TShiftState)
{
    if (Key == VK_RETURN)
        CommitQ(Sender, false);
}
void BandRowTable::GainExit(TObject* Sender) { CommitGain(Sender); }
void BandRowTable::GainKeyDown(TObject* Sender, uint16_t& Key, TShiftState)
{
    if (Key == VK_RETURN)
        CommitGain(Sender);
}

void BandRowTable::EditMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Touch(RowOf(Sender));
    // The table is passed as the sender, not the field; the row is found through GetNowIndex.
    if (OnEditMouseDown)
        OnEditMouseDown(this, Button, Shift, X, Y);
}

void BandRowTable::PeqTypeChange(TObject* Sender)
{
    Row* r = RowAt(RowOf(Sender));
    if (!r || !r->type)
        return;
    // The combo box has already changed, so only the stored index has to follow.
    r->typeIndex = r->type->ItemIndex();
    Touch(RowOf(Sender));
    Change();
}

void BandRowTable::PeqTypeMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos,
                                      bool& Handled)
{
    // Unlike the mouse-down event, this passes on the combo box itself as the sender.
    if (OnPeqTypeMouseWheel)
        OnPeqTypeMouseWheel(Sender, Shift, WheelDelta, MousePos, Handled);
}

void BandRowTable::ByPassClick(TObject* Sender)
{
    const int row = RowOf(Sender);
    Row* r = RowAt(row);
    if (!r)
        return;
    Touch(row);
    r->bypass = !r->bypass;
    // Coloured here as well, because Change does it only when OnChange is set.
    r->bypassColor = r->bypass ? kBypassedColor : FBypassBackColor;
    if (r->bypassButton)
        r->bypassButton->TControl::SetColor(r->bypassColor);
    Change();
}

// ---- properties

void BandRowTable::SetUpdownVisable(bool v)
{
    if (v == FUpdownVisable)
        return;
    FUpdownVisable = v;
    RePaint();
}

void BandRowTable::SetTitleVisable(bool v)
{
    if (v == FTitleVisable)
        return;
    // TitleHeight follows this flag, so titles also move the rows down by 13 pixels.
    FTitleVisable = v;
    for (TLabel* t : FTitles)
        if (t)
            t->SetVisible(v);
    RePaint();
}

// Only stored; the layout code reads it the next time it runs.
void BandRowTable::SetTopBottomSpace(int v) { FTopBottomSpace = v; }

void BandRowTable::SetLabelColor(TColor c)
{
    if (c == FLabelColor)
        return;
    FLabelColor = c;
    // Affects the column titles only; the band numbers keep their colours from the traits.
    for (TLabel* t : FTitles)
        if (t)
            t->SetFontColor(c);
    RePaint();
}

void BandRowTable::SetEditBackColor(TColor c)
{
    if (c == FEditBackColor)
        return;
    FEditBackColor = c;
    for (int i = 0; i < FChannelNumber; ++i) {
        Row& r = *FRows[i];
        // Rows without controls take the colour from FEditBackColor when Build makes them.
        if (!r.built())
            continue;
        for (TControl* ctl : {static_cast<TControl*>(r.gain), static_cast<TControl*>(r.q),
                              static_cast<TControl*>(r.freq), static_cast<TControl*>(r.type)})
            ctl->SetColor(c);
    }
    RePaint();
}

void BandRowTable::SetBypassBackColor(TColor c)
{
    if (c == FBypassBackColor)
        return;
    FBypassBackColor = c;
    for (int i = 0; i < FChannelNumber; ++i) {
        Row& r = *FRows[i];
        // Stored for every shown row, so a button made later starts with this colour.
        r.bypassColor = c;
        if (r.bypassButton)
            r.bypassButton->TControl::SetColor(c);
    }
    RePaint();
}

// ---- access

TEdit* BandRowTable::FreqEdit(int row) { return RowAt(row) ? Build(row).freq : nullptr; }
TEdit* BandRowTable::QEdit(int row) { return RowAt(row) ? Build(row).q : nullptr; }
TEdit* BandRowTable::GainEdit(int row) { return RowAt(row) ? Build(row).gain : nullptr; }
TRzComboBox* BandRowTable::TypeCombo(int row) { return RowAt(row) ? Build(row).type : nullptr; }
TButton* BandRowTable::BypassButton(int row) { return RowAt(row) ? Build(row).bypassButton : nullptr; }
TLabel* BandRowTable::BandLabel(int row) { return RowAt(row) ? Build(row).label : nullptr; }
// Reading texts and colours makes no controls; an unknown row gives an empty text or clNone.
std::string BandRowTable::FreqText(int row) const { return RowAt(row) ? RowAt(row)->freqText : ""; }
std::string BandRowTable::QText(int row) const { return RowAt(row) ? RowAt(row)->qText : ""; }
std::string BandRowTable::GainText(int row) const { return RowAt(row) ? RowAt(row)->gainText : ""; }
TColor BandRowTable::RowTextColor(int row) const { return RowAt(row) ? RowAt(row)->textColor : clNone; }
TColor BandRowTable::RowBypassColor(int row) const { return RowAt(row) ? RowAt(row)->bypassColor : clNone; }

int BandRowTable::RowsBuilt() const
{
    // Counts hidden rows too, if their controls were made.
    return static_cast<int>(std::count_if(FRows.begin(), FRows.end(), [](auto& r) { return r->built(); }));
}

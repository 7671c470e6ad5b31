/*
 * Edits one channel's high-pass and low-pass corners and keeps controls, response curve and model
 * in step. Typed, stepped, chosen and dragged values take one path: copy the channel's record,
 * change one side's slope or frequency in the copy, pass it to Store, and draw. Typing and slope
 * choice redraw at once, while steps and drags ask the window for a deferred redraw. Bind and
 * AddSide must come before the handlers run, because these reach the model, the plot and the
 * controls through what those two set up.
 */
#include "windows/common/CrossoverRow.h"

#include "dsp/Crossover.h"
#include "dsp/Plot.h"
#include "controls/LMyFFTDrawPhase.h"
#include "windows/common/EqTexts.h"
#include "values/Conversions.h"
#include "values/NumberEntry.h"
#include "windows/common/MainServices.h"
#include "windows/common/TotalCurve.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The two name parts are not interchangeable: the high-pass caption becomes "lbXoverLower", while
// its edit becomes "edLowFrequency".
struct SideNames {
    const char* part;     // "Low" / "Up" in the control names
    const char* corner;   // "Lower" / "Upper"
    const char* caption;
};
// Ordered by TCrossoverRow::index(), high-pass first, which is the reverse of the XoverSide
// values. Indexing with the enum's own value would swap the names of the sides.
constexpr SideNames kNames[2] = {{"Low", "Lower", "HighPass Filter"}, {"Up", "Upper", "LowPass Filter"}};

int slotOf(XoverSide side) { return side == XoverSide::HighPass ? dsp::Plot::kHighPassSlot : dsp::Plot::kLowPassSlot; }

// The frequency shown and drawn for a stored index: one past the grid (from
// a file or the unit) shows the grid's nearer end; the model keeps it.
double gridHz(int index) { return conv::IndexToFreq(std::clamp(index, 0, 300)); }

// Stops at the end of the name table even when a layout asks for more slopes. An item's position
// is the slope number that SlopeChange stores, so the list must keep the table's order without
// gaps.
std::vector<std::string> slopeItems(int count) {
    std::vector<std::string> items;
    for (int i = 0; i < count && i < dsp::kCrossoverTypeCount; ++i) items.emplace_back(dsp::CrossoverTypeNames[i]);
    return items;
}

} // namespace

const XoverSideLayout kOutputHighPassLayout{
    .Caption = {299, 400, 84, 16}, .FreqLabel = {251, 420}, .Edit = {249, 440, 42, 21}, .UpDown = {292, 441, 16, 21},
    .HzLabel = {314, 443}, .TypeLabel = {370, 420}, .Combo = {348, 440, 76, 22}, .UpDownTabStop = false};
const XoverSideLayout kOutputLowPassLayout{
    .Caption = {534, 400, 82, 16}, .FreqLabel = {493, 420}, .Edit = {493, 440, 42, 21}, .UpDown = {534, 441, 16, 21},
    .HzLabel = {556, 443}, .TypeLabel = {612, 420}, .Combo = {592, 440, 76, 22}};

void TCrossoverRow::AddSide(TWinControl* parent, XoverSide side, const XoverSideLayout& at, const TFont& labelFont) {
    const SideNames& n = kNames[index(side)];
    const std::string part = n.part;
    SideControls& c = FSides[index(side)];
    const bool shown = at.Visible;
    c.Caption = parent->Add<TLabel>(std::string("lbXover") + n.corner, at.Caption,
                                    {.Visible = shown, .Font = labelFont, .Caption = n.caption});
    c.FreqLabel = parent->Add<TLabel>("lb" + part + "Frequency", at.FreqLabel,
                                      {.Visible = shown, .Font = labelFont, .Caption = "Frequency"});
    c.Edit = parent->Add<TEdit>("ed" + part + "Frequency", at.Edit,
                                {.Tag = 1, .Visible = shown, .Text = side == XoverSide::HighPass ? "19.6" : "20.16K",
                                 .Alignment = taCenter});
    // This handler and the two below capture the row's address, so the row must stay in place for
    // as long as its controls can raise events.
    numentry::BindNumberField(c.Edit, [this, side](const std::string& typed) { return CommitFrequency(side, typed); });
    // The range reaches past the grid's 0..300 at both ends; Step applies the grid's limits and
    // sets the position itself, using just the direction of the event.
    c.UpDown = parent->Add<TUpDown>("ud" + part + "Frequency", at.UpDown,
                                    {.Visible = shown, .TabStop = at.UpDownTabStop, .Min = -1000, .Max = 1000,
                                     .OnChangingEx = [this, side](TObject*, bool&, int, int direction) {
                                         Step(side, direction);
                                     }});
    c.HzLabel = parent->Add<TLabel>("lb" + part + "FrequencyHz", at.HzLabel,
                                    {.Visible = shown, .Font = labelFont, .Caption = "Hz"});
    c.TypeLabel = parent->Add<TLabel>("lb" + part + "Type", at.TypeLabel,
                                      {.Visible = shown, .Font = labelFont, .Caption = "Type"});
    c.Combo = parent->Add<TRzComboBox>("cb" + part + "Type", at.Combo,
                                       {.Visible = shown, .Items = slopeItems(at.SlopeCount), .ItemIndex = 0,
                                        .OnChange = [this, side](TObject*) { SlopeChange(side); },
                                        .OnMouseWheel = [this](TObject* s, TShiftState sh, int d, TPoint p, bool& h) {
                                            SlopeWheel(s, sh, d, p, h);
                                        }});
}

// Returns a copy: a change to it reaches the model when Store is called with it.
CrossoverParams TCrossoverRow::Record() const {
    return fmMain->FUnitControl->GetCrossover(static_cast<ChannelIndex>(FBind.Channel));
}

void TCrossoverRow::Load(const LUnitControl& model, bool drawLowPass) {
    const CrossoverParams c = model.GetCrossover(static_cast<ChannelIndex>(FBind.Channel));
    struct Half {
        XoverSide side;
        int type;
        int freq;
        bool draw;
    };
    for (const Half& h : {Half{XoverSide::HighPass, c.HighPassType, c.HighPassFreq, true},
                          Half{XoverSide::LowPass, c.LowPassType, c.LowPassFreq, drawLowPass}}) {
        const double hz = gridHz(h.freq);
        // The builder draws a slope the lists do not offer (11..20) and a
        // value past the table (from a file or the unit) flat; the list then
        // shows no item.
        if (h.draw) dsp::BuildCrossoverCurve(*FBind.Plot, h.side == XoverSide::HighPass, h.type, hz, dsp::Plot::kHighPassSlot);
        SideControls& s = FSides[index(h.side)];
        s.Edit->SetText(eqtext::Frequency(hz));
        // With 11 items, type 10 selects the last one and type 11 gives -1. SlopeChange ignores
        // -1, so an unlisted slope is not overwritten by a change event without a selection.
        s.Combo->SetItemIndex(h.type < s.Combo->ItemCount() ? h.type : -1);
    }
}

// Hands over the settings of both sides although one is recalculated, and limits both frequencies
// to the grid first. The colouring comes last because it works on the sum just made.
void TCrossoverRow::Recalc(XoverSide side) {
    const CrossoverParams c = Record();
    dsp::CrossoverSetting s;
    s.highPassType = c.HighPassType;
    s.highPassHz = gridHz(c.HighPassFreq);
    s.lowPassType = c.LowPassType;
    s.lowPassHz = gridHz(c.LowPassFreq);
    if (side == XoverSide::HighPass) dsp::RecalcHighPass(*FBind.Plot, s, FBind.SumColour);
    else dsp::RecalcLowPass(*FBind.Plot, s, FBind.SumColour);
    ColourTotalCurve(*FBind.Draw, FBind.SumColour);
}

// Draws from its arguments, not from the model, so the caller must pass the values it wants seen.
// The curve is built before the sum that includes it, and the page is updated last to show both.
void TCrossoverRow::Redraw(XoverSide side, int slope, double hz) {
    const int slot = slotOf(side);
    dsp::BuildCrossoverCurve(*FBind.Plot, side == XoverSide::HighPass, slope, hz, dsp::Plot::kHighPassSlot);
    FBind.Plot->ShowSelectedBand(slot, slot, 0.0f, 0.0f, true);
    SumTotalCurve(*FBind.Plot, *FBind.Draw, 0);
    FBind.Draw->UpdateCurvePage();
}

namespace {

// The side's half of a crossover record.
std::uint16_t& typeOf(CrossoverParams& c, XoverSide side) {
    return side == XoverSide::HighPass ? c.HighPassType : c.LowPassType;
}
// Like typeOf, gives a reference into the caller's record, so that an assignment changes one side
// and leaves the other as it was read.
std::uint16_t& freqOf(CrossoverParams& c, XoverSide side) {
    return side == XoverSide::HighPass ? c.HighPassFreq : c.LowPassFreq;
}

} // namespace

void TCrossoverRow::Store(XoverSide side, const CrossoverParams& record) {
    const auto ch = static_cast<ChannelIndex>(FBind.Channel);
    if (side == XoverSide::HighPass) fmMain->FUnitControl->SetHighPass(ch, record);
    else fmMain->FUnitControl->SetLowPass(ch, record);
    // Called after the setter, so that windows reloading from the model find the new value. An
    // empty Reload is allowed.
    if (FBind.Reload) FBind.Reload(FBind.Channel);
}

numentry::Commit TCrossoverRow::CommitFrequency(XoverSide side, const std::string& typed) {
    CrossoverParams c = Record();
    const auto index = numentry::EqFrequencyIndex(typed);
    // Nothing compares the two corners: a high-pass above the low-pass is
    // stored as typed.
    if (index) {
        freqOf(c, side) = static_cast<std::uint16_t>(*index);
        Store(side, c);
    }
    // Read back from the record, so it serves both outcomes. If 305 is stored and the entry is
    // refused, field and curve show index 300 while the model keeps 305.
    const double hz = gridHz(freqOf(c, side));
    Redraw(side, typeOf(c, side), hz);
    return {eqtext::Frequency(hz), !index};
}

void TCrossoverRow::Step(XoverSide side, int direction) {
    // Moving the up-down or reloading windows below may raise events that lead back here; the flag
    // ends such a nested call before it takes a second step.
    if (*FBind.Busy) return;
    *FBind.Busy = 1;
    CrossoverParams c = Record();
    std::uint16_t& index = freqOf(c, side);
    // A stored index past the grid (from a file or the unit) steps from the
    // grid's top: a step never sends an index the grid does not hold.
    index = std::min<std::uint16_t>(index, 300);
    // From a stored 305, cut to 300 above, up stays at 300 and down gives 299. At either end the
    // unchanged limit is still stored and drawn.
    if (direction == updUp && index < 300) ++index;
    else if (direction == updDown && index > 0) --index;
    // The local index hides the member function of that name, hence the explicit this.
    SideControls& s = FSides[this->index(side)];
    s.UpDown->SetPosition(index);
    const float hz = static_cast<float>(fmMain->IndexToFreq(index));
    s.Edit->SetText(eqtext::StepFrequency(hz));
    // Called without the check Reload gets, so the binding must supply it before any step or drag.
    FBind.ScheduleRedraw(side, typeOf(c, side), hz);
    // The local index refers into c, so the step is already in this record. Busy is still set
    // while Reload runs.
    Store(side, c);
    *FBind.Busy = 0;
}

void TCrossoverRow::SlopeChange(XoverSide side) {
    if (*FBind.Busy) return;
    CrossoverParams c = Record();
    const int chosen = FSides[index(side)].Combo->ItemIndex();
    if (chosen < 0) return;
    typeOf(c, side) = static_cast<std::uint16_t>(chosen);
    Store(side, c);
    // The frequency is limited for drawing alone; Store has already passed on the stored index
    // unchanged.
    Redraw(side, chosen, gridHz(freqOf(c, side)));
}

void TCrossoverRow::CornerDrag(XoverSide side, double hz) {
    CrossoverParams c = Record();
    SideControls& s = FSides[index(side)];
    // A side that AddSide has not built has null controls, and a drag of its corner is dropped
    // before anything is stored.
    if (!s.Edit || !s.Combo) return;
    s.Edit->SetText(eqtext::StepFrequency(hz));
    // A slope the list does not offer (11..20) leaves it without a
    // selection: the corner keeps its own slope then.
    const int listed = s.Combo->ItemIndex();
    if (listed >= 0) typeOf(c, side) = static_cast<std::uint16_t>(listed);
    // The clamp comes before the cast, because a negative index would wrap to a large unsigned
    // one: -1 would become 65535. The text and the scheduled redraw use the dragged hz itself.
    freqOf(c, side) = static_cast<std::uint16_t>(std::clamp(fmMain->FreqToIndex(hz), 0, 300));
    FBind.ScheduleRedraw(side, typeOf(c, side), static_cast<float>(hz));
    Store(side, c);
    s.Edit->SetFontColor(clBlack);
}

// Marks the wheel as handled without acting on it, so that turning it over the list does not
// change the slope.
void TCrossoverRow::SlopeWheel(TObject*, TShiftState, int, TPoint, bool& Handled) { Handled = true; }

#include "windows/common/CrossoverRow.h"

#include "app/FMain.h"
#include "dsp/Crossover.h"
#include "dsp/Plot.h"
#include "dsp/controls/LMyFFTDrawPhase.h"
#include "windows/common/EqTexts.h"

#include <vector>

namespace {

struct SideNames {
    const char* part;     // "Low" / "Up" in the control names
    const char* corner;   // "Lower" / "Upper"
    const char* caption;
};
constexpr SideNames kNames[2] = {{"Low", "Lower", "HighPass Filter"}, {"Up", "Upper", "LowPass Filter"}};

int slotOf(XoverSide side) { return side == XoverSide::HighPass ? dsp::Plot::kHighPassSlot : dsp::Plot::kLowPassSlot; }

std::vector<std::string> slopeItems(int count) {
    std::vector<std::string> items;
    for (int i = 0; i < count && i < dsp::kCrossoverTypeCount; ++i) items.emplace_back(dsp::CrossoverTypeNames[i]);
    return items;
}

} // namespace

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
    c.UpDown = parent->Add<TUpDown>("ud" + part + "Frequency", at.UpDown,
                                    {.Visible = shown, .TabStop = at.UpDownTabStop, .Min = -1000, .Max = 1000});
    c.HzLabel = parent->Add<TLabel>("lb" + part + "FrequencyHz", at.HzLabel,
                                    {.Visible = shown, .Font = labelFont, .Caption = "Hz"});
    c.TypeLabel = parent->Add<TLabel>("lb" + part + "Type", at.TypeLabel,
                                      {.Visible = shown, .Font = labelFont, .Caption = "Type"});
    c.Combo = parent->Add<TRzComboBox>("cb" + part + "Type", at.Combo,
                                       {.Visible = shown, .Items = slopeItems(at.SlopeCount), .ItemIndex = 0,
                                        .OnMouseWheel = [this](TObject* s, TShiftState sh, int d, TPoint p, bool& h) {
                                            SlopeWheel(s, sh, d, p, h);
                                        }});
}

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
        const double hz = fmMain->IndexToFreq(h.freq);
        // The builder draws a slope the lists do not offer (11..20) and a
        // value past the table (from a file or the unit) flat; the list then
        // shows no item.
        if (h.draw) dsp::BuildCrossoverCurve(*FBind.Plot, h.side == XoverSide::HighPass, h.type, hz, dsp::Plot::kHighPassSlot);
        SideControls& s = FSides[index(h.side)];
        s.Edit->SetText(eqtext::Frequency(hz));
        s.Combo->SetItemIndex(h.type < s.Combo->ItemCount() ? h.type : -1);
    }
}

void TCrossoverRow::Recalc(XoverSide side) {
    const CrossoverParams c = Record();
    dsp::CrossoverSetting s;
    s.highPassType = c.HighPassType;
    s.highPassHz = fmMain->IndexToFreq(c.HighPassFreq);
    s.lowPassType = c.LowPassType;
    s.lowPassHz = fmMain->IndexToFreq(c.LowPassFreq);
    if (side == XoverSide::HighPass) dsp::RecalcHighPass(*FBind.Plot, s, FBind.SumColour);
    else dsp::RecalcLowPass(*FBind.Plot, s, FBind.SumColour);
}

void TCrossoverRow::Redraw(XoverSide side, int slope, double hz) {
    const int slot = slotOf(side);
    dsp::BuildCrossoverCurve(*FBind.Plot, side == XoverSide::HighPass, slope, hz, dsp::Plot::kHighPassSlot);
    FBind.Plot->ShowSelectedBand(slot, slot, 0.0f, 0.0f, true);
    FBind.Plot->SumSections(FBind.SumColour);
    FBind.Draw->UpdateCurvePage();
}

void TCrossoverRow::SlopeWheel(TObject*, TShiftState, int, TPoint, bool& Handled) { Handled = true; }

/*
 * Defines the fifteen-row table as a set of changes to the data of TMyPEQGain, which is itself a
 * changed copy of that of TMyPEQAllpass. What is not set here, such as the general gain text and
 * the three-digit offsets, comes through that chain.
 */
#include "controls/MyPEQHpLp.h"

#include "controls/MyPEQGain.h"


const std::array<TColor, TMyPEQHpLp::kRowCount> TMyPEQHpLp::BandColors = {
    0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x00FF00, 0xFF0000, 0xF0CAA6, 0x800080,
    0x808000, 0x000080, 0xF0FBFF, 0x008080, 0x808080, 0xC0C0C0, 0x000000};

namespace {
// The five-type table on fewer rows, with half-dB gains and single precision.
const BandTableTraits& HpLpTraits()
{
    static const BandTableTraits traits = [] {
        BandTableTraits t = TMyPEQGain::Traits();
        t.RowCount = TMyPEQHpLp::kRowCount;
        t.BandColours = TMyPEQHpLp::BandColors;
        t.GainSteps = 2;
        // One function serves both hooks, whereas the tenths table truncates in the setter and
        // rounds in the row.
        t.SetterGain = t.RowGain = bandtext::TruncateHalfSteps;
        t.TypedGain = [](std::string text) { return bandtext::ParseTypedHalfGain(std::move(text), false); };
        t.SinglePrecision = true;
        t.CountFiresChange = false;
        t.FreshFreqShowsRow = false;
        return t;
    }();
    return traits;
}
} // namespace

TMyPEQHpLp::TMyPEQHpLp(TComponent* owner, TWinControl* parent) : BandRowTable(owner, parent, HpLpTraits()) {}

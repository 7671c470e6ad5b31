/*
 * Supplies BandRowTable with the type names of TMyPEQGain, a colour list of its own and gain
 * handling in half steps instead of tenths.
 */
#include "dsp/controls/MyPEQHpLp.h"

#include "dsp/controls/MyPEQGain.h"

// The source array is constant-initialised, so it is filled before this copy runs, whatever order
// the source files are initialised in.
const std::array<const char*, TMyPEQHpLp::kTypeCount> TMyPEQHpLp::BandTypeNames = TMyPEQGain::BandTypeNames;

// Raising kRowCount past the fifteen values listed would give the extra rows zero, which is black.
const std::array<TColor, TMyPEQHpLp::kRowCount> TMyPEQHpLp::BandColors = {
    0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x00FF00, 0xFF0000, 0xF0CAA6, 0x800080,
    0x808000, 0x000080, 0xF0FBFF, 0x008080, 0x808080, 0xC0C0C0, 0x000000};

namespace {
const BandTableTraits kHpLp{
    .RowCount = TMyPEQHpLp::kRowCount,
    .TypeNames = TMyPEQHpLp::BandTypeNames,
    .BandColours = TMyPEQHpLp::BandColors,
    .GainSteps = 2,
    .GainText = bandtext::FormatGeneralGain,
    .SetterGain = bandtext::TruncateHalfSteps,
    .RowGain = bandtext::TruncateHalfSteps,
    .TypedGain = [](std::string text) { return bandtext::ParseTypedHalfGain(std::move(text), false); },
    .Offset = bandtext::OffsetDigits::ThreeSignificant,
    .SinglePrecision = true,
    .CountFiresChange = false,
    .FreshFreqShowsRow = false,
};
} // namespace

TMyPEQHpLp::TMyPEQHpLp(TComponent* owner, TWinControl* parent) : BandRowTable(owner, parent, kHpLp) {}

/*
 * Supplies BandRowTable with five filter type names and a general gain format, borrowing its
 * colours from TMyPEQAllpass.
 */
#include "dsp/controls/MyPEQGain.h"

#include "dsp/controls/MyPEQAllpass.h"

// TMyPEQHpLp copies this list at start-up, so a new or reordered type changes that table as well.
const std::array<const char*, TMyPEQGain::kTypeCount> TMyPEQGain::BandTypeNames = {
    " Peak       ", " Low Shelf  ", " High Shelf ", " Low Cut    ", " High Cut   "};

namespace {
const BandTableTraits kGain{
    .RowCount = TMyPEQGain::kRowCount,
    .TypeNames = TMyPEQGain::BandTypeNames,
    .BandColours = TMyPEQAllpass::BandColors,
    .GainSteps = 10,
    .GainText = bandtext::FormatGeneralGain,
    .SetterGain = bandtext::TruncateGainTenths,
    .RowGain = bandtext::RoundGainTenths,
    .TypedGain = bandtext::ParseTypedGain,
    .Offset = bandtext::OffsetDigits::ThreeSignificant,
};
} // namespace

TMyPEQGain::TMyPEQGain(TComponent* owner, TWinControl* parent) : BandRowTable(owner, parent, kGain) {}

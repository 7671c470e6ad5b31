/*
 * Supplies BandRowTable with nine filter type names, the colours of TMyPEQAllpass and the same
 * gain functions as that table.
 */
#include "dsp/controls/MyPEQType8.h"

#include "dsp/controls/MyPEQAllpass.h"

// Type indexes differ between tables: Allpass 1 is 7 here but 5 in TMyPEQAllpass, where 7 is out
// of range.
const std::array<const char*, TMyPEQType8::kTypeCount> TMyPEQType8::BandTypeNames = {
    " Peak       ", " Low Shelf  ", " High Shelf ", " HPF -6dB   ", " HPF -12dB  ",
    " LPF -6dB   ", " LPF -12dB  ", " Allpass 1  ", " Allpass 2  "};

namespace {
const BandTableTraits kType8{
    .RowCount = TMyPEQType8::kRowCount,
    .TypeNames = TMyPEQType8::BandTypeNames,
    .BandColours = TMyPEQAllpass::BandColors,
    .GainSteps = 10,
    .GainText = bandtext::FormatGain,
    .SetterGain = bandtext::TruncateGainTenths,
    .RowGain = bandtext::RoundGainTenths,
    .TypedGain = bandtext::ParseTypedGain,
};
} // namespace

TMyPEQType8::TMyPEQType8(TComponent* owner, TWinControl* parent) : BandRowTable(owner, parent, kType8) {}

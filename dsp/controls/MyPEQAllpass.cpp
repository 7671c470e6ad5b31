/*
 * Supplies a band table with seven filter type names, fourteen colours and its gain rules, all
 * passed to BandRowTable as one constant record.
 */
#include "dsp/controls/MyPEQAllpass.h"

const std::array<const char*, TMyPEQAllpass::kTypeCount> TMyPEQAllpass::BandTypeNames = {
    " Peak       ", " Low Shelf  ", " High Shelf ", " Low Cut    ", " High Cut   ", " Allpass 1  ", " Allpass 2  "};

// TMyPEQGain and TMyPEQType8 use this array too, so a changed colour shows in all three tables.
const std::array<TColor, 14> TMyPEQAllpass::BandColors = {clRed,    clYellow, clFuchsia, clAqua,  clLime,
                                                          clBlue,   0xF0CAA6, clPurple,  clTeal,  clMaroon,
                                                          0xF0FBFF, clOlive,  clGray,    clNavy};

namespace {
// The step count of 10 goes with the tenths functions, as 2 goes with the half-step ones in
// TMyPEQHpLp; change them together.
const BandTableTraits kAllpass{
    .RowCount = TMyPEQAllpass::kRowCount,
    .TypeNames = TMyPEQAllpass::BandTypeNames,
    .BandColours = TMyPEQAllpass::BandColors,
    .GainSteps = 10,
    .GainText = bandtext::FormatGain,
    .SetterGain = bandtext::TruncateGainTenths,
    .RowGain = bandtext::RoundGainTenths,
    .TypedGain = bandtext::ParseTypedGain,
};
} // namespace

TMyPEQAllpass::TMyPEQAllpass(TComponent* owner, TWinControl* parent) : BandRowTable(owner, parent, kAllpass) {}

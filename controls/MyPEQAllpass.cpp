/*
 * Supplies the data of the seven-type band table, while the row handling comes from BandRowTable,
 * which the constructor hands the result of Traits(). The other tables copy that same data and
 * change a few fields, so an edit here reaches them too unless they override the field.
 */
#include "controls/MyPEQAllpass.h"

const std::array<const char*, TMyPEQAllpass::kTypeCount> TMyPEQAllpass::BandTypeNames = {
    " Peak       ", " Low Shelf  ", " High Shelf ", " Low Cut    ", " High Cut   ", " Allpass 1  ", " Allpass 2  "};

const std::array<TColor, 14> TMyPEQAllpass::BandColors = {clRed,    clYellow, clFuchsia, clAqua,  clLime,
                                                          clBlue,   0xF0CAA6, clPurple,  clTeal,  clMaroon,
                                                          0xF0FBFF, clOlive,  clGray,    clNavy};

const BandTableTraits& TMyPEQAllpass::Traits()
{
    // Built once, on the first call, and alive until the program ends, so the returned reference
    // stays valid for every table that is constructed with it.
    static const BandTableTraits traits{
        .RowCount = kRowCount,
        .TypeNames = BandTypeNames,
        .BandColours = BandColors,
        .GainSteps = 10,
        .GainText = bandtext::FormatGain,
        .SetterGain = bandtext::TruncateGainTenths,
        .RowGain = bandtext::RoundGainTenths,
        .TypedGain = bandtext::ParseTypedGain,
    };
    return traits;
}

TMyPEQAllpass::TMyPEQAllpass(TComponent* owner, TWinControl* parent) : BandRowTable(owner, parent, Traits()) {}

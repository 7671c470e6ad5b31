#include "controls/MyPEQGain.h"

#include "controls/MyPEQAllpass.h"

const std::array<const char*, TMyPEQGain::kTypeCount> TMyPEQGain::BandTypeNames = {
    " Peak       ", " Low Shelf  ", " High Shelf ", " Low Cut    ", " High Cut   "};

// The windows' table with five types, gains shown as given and offsets
// rounded to three digits.
const BandTableTraits& TMyPEQGain::Traits()
{
    static const BandTableTraits traits = [] {
        BandTableTraits t = TMyPEQAllpass::Traits();
        t.TypeNames = BandTypeNames;
        t.GainText = bandtext::FormatGeneralGain;
        t.Offset = bandtext::OffsetDigits::ThreeSignificant;
        return t;
    }();
    return traits;
}

TMyPEQGain::TMyPEQGain(TComponent* owner, TWinControl* parent) : BandRowTable(owner, parent, Traits()) {}

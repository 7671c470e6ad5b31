/*
 * Builds the nine-type table from a copy of the data of TMyPEQAllpass in which only the type names
 * are replaced.
 */
#include "controls/MyPEQType8.h"

#include "controls/MyPEQAllpass.h"

// A list shorter than kTypeCount would still compile and end in null pointers, so change both
// together.
const std::array<const char*, TMyPEQType8::kTypeCount> TMyPEQType8::BandTypeNames = {
    " Peak       ", " Low Shelf  ", " High Shelf ", " HPF -6dB   ", " HPF -12dB  ",
    " LPF -6dB   ", " LPF -12dB  ", " Allpass 1  ", " Allpass 2  "};

namespace {
// The windows' table with the longer type list.
const BandTableTraits& Type8Traits()
{
    static const BandTableTraits traits = [] {
        BandTableTraits t = TMyPEQAllpass::Traits();
        t.TypeNames = TMyPEQType8::BandTypeNames;
        return t;
    }();
    return traits;
}
} // namespace

TMyPEQType8::TMyPEQType8(TComponent* owner, TWinControl* parent) : BandRowTable(owner, parent, Type8Traits()) {}

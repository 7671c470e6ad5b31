#pragma once
// The band table of the equaliser windows with nine band types: first- and
// second-order high- and low-pass entries before the two all-pass types.
// Nothing gives the types a filter meaning; no window uses it.

#include "controls/BandRowTable.h"

class TMyPEQType8 : public BandRowTable {
public:
    static constexpr int kRowCount = 50;
    static constexpr int kTypeCount = 9;
    static const std::array<const char*, kTypeCount> BandTypeNames;

    TMyPEQType8(TComponent* owner, TWinControl* parent);
};

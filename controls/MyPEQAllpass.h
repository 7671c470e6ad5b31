#pragma once
// The band table of the equaliser windows: seven band types, gains in tenths
// of a dB. The windows keep one hidden as the store of their five bands and
// learn of every change through OnChange.

#include "controls/BandRowTable.h"

class TMyPEQAllpass : public BandRowTable {
public:
    static constexpr int kRowCount = 50;
    static constexpr int kTypeCount = 7;
    static const std::array<const char*, kTypeCount> BandTypeNames;
    // The 14-colour cycle of the band numbers, shared with the other tables.
    static const std::array<TColor, 14> BandColors;

    // Its data, from which the other tables of its design take theirs.
    static const BandTableTraits& Traits();

    TMyPEQAllpass(TComponent* owner, TWinControl* parent);
};

#pragma once
// A band table with five band types (no all-pass types) whose gain fields
// show a gain as it was given ("1.25dB"), and which snaps a given frequency
// by its offset rounded to three significant digits. No window uses it.

#include "controls/BandRowTable.h"

class TMyPEQGain : public BandRowTable {
public:
    static constexpr int kRowCount = 50;
    static constexpr int kTypeCount = 5;
    static const std::array<const char*, kTypeCount> BandTypeNames;

    static const BandTableTraits& Traits();

    TMyPEQGain(TComponent* owner, TWinControl* parent);
};

#pragma once
// A band table of at most 15 rows with five band types and gains on a
// half-dB grid, taking its numbers in single precision. A new row count only
// repaints it (no OnChange). No window uses it.

#include "controls/BandRowTable.h"

class TMyPEQHpLp : public BandRowTable {
public:
    static constexpr int kRowCount = 15;
    static constexpr int kTypeCount = 5;  // those of TMyPEQGain
    // Row r's band number takes entry r; the last two differ from the
    // 14-colour cycle of the other tables.
    static const std::array<TColor, kRowCount> BandColors;

    TMyPEQHpLp(TComponent* owner, TWinControl* parent);
};

#pragma once
// Common controls beyond the standard set: the track bar.

#include "platform/ui/Controls.h"

enum TTrackBarOrientation { trHorizontal, trVertical };

// A slider over Min..Max. A vertical bar has Max at the top. OnChange runs
// whenever the position changes, whether the user moved the thumb (mouse,
// arrow keys, Page Up/Down by PageSize) or the program set it; setting the
// position it already has runs nothing.
class TTrackBar : public TWinControl {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        int Min = 0;
        int Max = 10;
        int Position = 0;
        int PageSize = 2;
        TTrackBarOrientation Orientation = trHorizontal;
        TNotifyEvent OnChange;
        TIRO_WINCONTROL_EVENTS
    };
    TTrackBar(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    int Position() const { return FPosition; }
    void SetPosition(int v);
    int Min() const { return FMin; }
    int Max() const { return FMax; }

    TNotifyEvent OnChange;

private:
    void Moved(int v);
    int FMin = 0, FMax = 10, FPosition = 0;
};

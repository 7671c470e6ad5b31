#pragma once
// Common controls beyond the standard set: the track bars.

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
    virtual void SetPosition(int v);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int PageSize() const { return FPageSize; }

    TNotifyEvent OnChange;

protected:
    // Stores a position the user or the program gave and runs OnChange.
    void Changed(int v);
    void ShowPosition(int v);

private:
    void Moved(int v);
    int FMin = 0, FMax = 10, FPosition = 0, FPageSize = 2;
};

// The windows' slider, also their hidden value holder (it works unseen).
// Setting the position it holds does nothing, compared before any limiting;
// any other value is limited to Min..Max, stored, and OnChange runs before
// the setter returns, also when the limited value equals the old position.
// A drag, the arrow keys, Page Up/Down (by PageSize) and the wheel run
// OnChange once per change.
class TAdvTrackBar : public TTrackBar {
public:
    using TTrackBar::TTrackBar;
    void SetPosition(int v) override;
};

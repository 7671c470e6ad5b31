#pragma once
// Images, shapes, paint boxes, timers, up-downs, progress and status bars.

#include "platform/ui/Controls.h"

#include <chrono>

class TImage : public TControl {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS
        std::string Picture;  // ":/art/name.png" for embedded artwork, or a file path
        bool Stretch = false;
        bool Transparent = false;
        TIRO_CONTROL_EVENTS
    };
    TImage(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    bool LoadPicture(const std::string& source);
    bool HasPicture() const;
    // Aligns the image to the whole client area of its parent.
    void AlignClient();
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TControl {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS
        TShapeType Shape = stRectangle;
        TPen Pen;
        TBrush Brush;
        TIRO_CONTROL_EVENTS
    };
    TShape(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    void SetBrushColor(TColor c);
    void SetPenColor(TColor c);
    TColor BrushColor() const { return FBrush.Color; }

private:
    friend struct ShapeWidgetAccess;
    TShapeType FShape = stRectangle;
    TPen FPen;
    TBrush FBrush;
};

using TPaintEvent = std::function<void(TObject* Sender, TCanvas& Canvas)>;

// A control whose whole look is drawn by its OnPaint handler, inside the
// window system's paint cycle. Invalidate() asks for a repaint.
class TPaintBox : public TControl {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS
        TPaintEvent OnPaint;
        TIRO_CONTROL_EVENTS
    };
    TPaintBox(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);

    TPaintEvent OnPaint;
};

// Timers run on the user-interface thread. A one-shot timer disables itself
// in its handler. Enabling a timer that already runs leaves its schedule as it
// is; a changed interval, or Restart, starts the count again.
class TTimer : public TComponent {
public:
    struct Props {
        bool Enabled = true;
        unsigned Interval = 1000;  // milliseconds
        bool Precise = false;      // millisecond accuracy (the keep-alive and the link timers)
        TNotifyEvent OnTimer;
    };
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    void Apply(const Props& p);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned ms);
    void SetPrecise(bool v);
    // Stops and starts the interval again from now.
    void Restart();

    TNotifyEvent OnTimer;

    struct Impl;

private:
    std::unique_ptr<Impl> FImpl;
    bool FEnabled = false;
    unsigned FInterval = 1000;
};

enum TUDBtnType { btNext, btPrev };
using TUDChangingEventEx = std::function<void(TObject* Sender, bool& AllowChange, int NewValue, int Direction)>;
// After a press of an arrow (not refused): which one (btNext is the upper).
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
constexpr int updNone = 0, updUp = 1, updDown = 2;

// A small stepper of two drawn arrow halves, up above down. A press on a half
// (repeating while held), or the Up or Down key while it has the focus, asks
// OnChangingEx with Position +/- Increment and updUp or updDown; at Max or Min
// the new value lies past the end, the direction is updNone and the position
// stays. Unless the handler refuses, the position then takes the value it
// was asked about, or the one the handler itself set meanwhile. Setting
// Position from code to another value asks the same (direction by
// comparison, updNone past an end) and then takes the value, limited to
// Min..Max; a handler setting the up-down's own position while it is asked
// sets it without being asked again. A click never takes the focus; the
// wheel does nothing.
class TUpDown : public TWinControl {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        int Min = 0;
        int Max = 100;
        int Position = 0;
        int Increment = 1;
        TUDChangingEventEx OnChangingEx;
        TUDClickEvent OnButtonClick;
        TIRO_WINCONTROL_EVENTS
    };
    TUpDown(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    int Position() const { return FPosition; }
    void SetPosition(int v);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    // A press on the upper (+1) or lower (-1) arrow, as the user makes it.
    void Step(int direction);

    TUDChangingEventEx OnChangingEx;
    // Runs after a user's step, once the position has moved; never for a
    // position set by code.
    TUDClickEvent OnButtonClick;

protected:
    bool TakesClickFocus() const override { return false; }

private:
    friend struct UpDownAccess;
    bool AskChange(int value, int direction);
    int FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
    bool FAsking = false;
    bool FSetWhileAsking = false;
    int FHeldHalf = 0;  // +1 upper, -1 lower, 0 none
};

class TProgressBar : public TControl {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS
        int Min = 0;
        int Max = 100;
        int Position = 0;
        TIRO_CONTROL_EVENTS
    };
    TProgressBar(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    void SetMin(int v);
    void SetMax(int v);
    void SetPosition(int v);

protected:
    virtual void Changed();
    int FMin = 0, FMax = 100, FPosition = 0;
};

// A progress bar whose colour turns at 70 and 90 per cent.
class TAdvProgressBar : public TProgressBar {
public:
    using TProgressBar::TProgressBar;

protected:
    void Changed() override;
};

class TStatusBar : public TControl {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS
        bool SimplePanel = true;
        std::string SimpleText;
        TIRO_CONTROL_EVENTS
    };
    TStatusBar(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    std::string SimpleText() const { return FText; }
    void SetSimpleText(const std::string& text);
    // Aligns the bar to the bottom of its parent.
    void AlignBottom();

private:
    std::string FText;
};

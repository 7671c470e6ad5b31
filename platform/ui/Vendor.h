#pragma once
// Controls of the component packs the forms were laid out with: bitmap
// buttons, the splash screen, level bars and their relatives, rebuilt here
// with the behaviour the editor relies on.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// A button the layer draws itself: its caption, and its held-down look while
// the left button holds it. Space on the focused button clicks it as the
// mouse does.
class TDrawnButton : public TWinControl {
public:
    std::string Caption() const override { return FCaption; }
    void SetCaption(const std::string& text) override;
    bool Pressed() const { return FPressed; }
    void SetPressed(bool p);

protected:
    TDrawnButton(TComponent* owner, TWinControl* parent);
    // Drawn buttons act on the press without taking the focus from a field;
    // Tab reaches them, and Space then clicks them.
    bool TakesClickFocus() const override { return false; }
    std::string FCaption;
    bool FPressed = false;
};

// A button drawn from pictures: up, down (while held), stay-down (a toggle
// that is down) and disabled faces with an optional caption. With a
// GroupIndex it is a toggle: one button of a group (same parent, same
// GroupIndex) is down at a time; AllowAllUp lets a click raise the down
// button of the group. Only the user's click (released inside) applies the
// toggle rule, before OnClick; Click() from code runs OnClick alone, and
// setting Down runs nothing.
class TRzBmpButton : public TDrawnButton {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        std::string Caption;
        std::string PictureUp;
        std::string PictureDown;
        std::string PictureDisabled;
        std::string PictureStayDown;  // empty: the down picture
        int GroupIndex = 0;
        bool AllowAllUp = false;
        bool Down = false;
        TIRO_WINCONTROL_EVENTS
    };
    TRzBmpButton(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    bool Down() const { return FDown; }
    // Sets the face without running OnClick; in a group it raises the others.
    void SetDown(bool down);
    int GroupIndex() const { return FGroupIndex; }
    void UserClick() override;

private:
    friend struct BmpButtonPainter;
    std::string FUp, FDownPic, FDisabled, FStayDown;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
};

// The two colours of a lamp or a meter segment: dark (off) and lit.
struct TVrPalette {
    TColor Low = clGreen;
    TColor High = clLime;
};

// A switch with a lamp and a caption. A left click released over it, or the
// Space key while it has the focus, toggles Active and then runs OnClick;
// setting Active from code, or Click(), changes nothing else. Disabled it
// takes no clicks and is drawn dim.
class TVrPowerButton : public TDrawnButton {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        std::string Caption;
        TVrPalette Palette{clOlive, clYellow};
        bool Active = false;
        TIRO_WINCONTROL_EVENTS
    };
    TVrPowerButton(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    bool Active() const { return FActive; }
    void SetActive(bool v);
    const TVrPalette& Palette() const { return FPalette; }
    void SetPalette(const TVrPalette& p);
    void UserClick() override;

private:
    friend struct PowerButtonPainter;
    TVrPalette FPalette{clOlive, clYellow};
    bool FActive = false;
};

// A push button with a caption: a click (or Space) runs OnClick; it keeps no
// state of its own.
class TVrDemoButton : public TDrawnButton {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        std::string Caption;
        TIRO_WINCONTROL_EVENTS
    };
    TVrDemoButton(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    void UserClick() override;

private:
    friend struct DemoButtonPainter;
};

// A round status lamp, lit (Active) or dark.
class TiLedRound : public TControl {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS
        bool Active = false;
        TColor ActiveColor = clLime;
        TColor InactiveColor = clNone;  // clNone: a dark shade of ActiveColor
        TIRO_CONTROL_EVENTS
    };
    TiLedRound(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    bool Active() const { return FActive; }
    void SetActive(bool v);
    TColor ActiveColor() const { return FActiveColor; }
    // The colour it shows now.
    TColor ShownColor() const;

private:
    bool FActive = false;
    TColor FActiveColor = clLime;
    TColor FInactiveColor = clNone;
};

// The splash screen shown while the program starts.
class TAdvSmoothSplashScreen : public TComponent {
public:
    struct Props {
        std::string ProductName;
        std::string Version;
        std::string Loading;
        std::string Picture;
        int Width = 480;
        int Height = 300;
        bool AutoClose = false;
        TNotifyEvent OnClose;
    };
    explicit TAdvSmoothSplashScreen(TComponent* owner);
    ~TAdvSmoothSplashScreen() override;
    void Apply(const Props& p);
    void Show();
    void Hide();
    bool Visible() const;
    TNotifyEvent OnClose;

    struct Impl;

private:
    std::unique_ptr<Impl> FImpl;
    Props FProps;
};

enum TVrOrientation { voVertical, voHorizontal };

// A segmented level meter over MinValue..MaxValue, growing from the bottom
// (from the left when horizontal). A bar L pixels long holds
// (L + Spacing) / (TickHeight + Spacing) segments, the first at the top edge.
// Counted from the bottom, the first trunc(n * Percent1 / 100) segments take
// Palette1, the next trunc(n * Percent2 / 100) Palette2, the rest Palette3;
// the lowest trunc(n * share of the position) segments show their High
// colour, the others their Low colour, on the Color ground (black unless set).
// The position is limited to the range; setting the one it has does nothing.
class TVrLevelBar : public TControl {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS
        int MinValue = 0;
        int MaxValue = 100;
        int Position = 0;
        TVrOrientation Orientation = voVertical;
        int TickHeight = 1;
        int Spacing = 1;
        int Percent1 = 60;
        int Percent2 = 25;
        TVrPalette Palette1{clGreen, clLime};
        TVrPalette Palette2{clOlive, clYellow};
        TVrPalette Palette3{clMaroon, clRed};
        TIRO_CONTROL_EVENTS
    };
    TVrLevelBar(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    int Position() const { return FPosition; }
    void SetPosition(int v);
    int MinValue() const { return FProps.MinValue; }
    int MaxValue() const { return FProps.MaxValue; }
    // Segments of the bar at its size, lit ones, and the colour segment i
    // (0 = bottom) shows now.
    int Segments() const;
    int LitSegments() const;
    TColor SegmentColor(int i) const;
    // Repaints the bar has had (a position it already holds paints nothing).
    int RepaintRequests() const { return FRepaints; }

private:
    friend struct LevelBarPainter;
    Props FProps;
    int FPosition = 0;
    int FRepaints = 0;
};

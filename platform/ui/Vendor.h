#pragma once
// Controls of the component packs the forms were laid out with: bitmap
// buttons, the splash screen, level bars and their relatives, rebuilt here
// with the behaviour the editor relies on.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// A button drawn from pictures: up, down and disabled faces with an optional
// caption. With a GroupIndex it is a toggle: Down stays set, and one button
// of a group (same parent, same GroupIndex) is down at a time; AllowAllUp lets
// a click raise the down button of the group.
class TRzBmpButton : public TWinControl {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        std::string Caption;
        std::string PictureUp;
        std::string PictureDown;
        std::string PictureDisabled;
        int GroupIndex = 0;
        bool AllowAllUp = false;
        bool Down = false;
        TIRO_WINCONTROL_EVENTS
    };
    TRzBmpButton(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    std::string Caption() const override { return FCaption; }
    void SetCaption(const std::string& text) override;
    bool Down() const { return FDown; }
    // Sets the face without running OnClick; in a group it raises the others.
    void SetDown(bool down);
    int GroupIndex() const { return FGroupIndex; }
    void SetPictures(const std::string& up, const std::string& down, const std::string& disabled);
    // A click as the user makes it: the toggle rule, then OnClick.
    void Click() override;
    bool Pressed() const { return FPressed; }
    void SetPressed(bool p);

private:
    friend struct BmpButtonPainter;
    std::string FCaption;
    std::string FUp, FDownPic, FDisabled;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
    bool FPressed = false;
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

// A segmented level meter, 0..100 unless set otherwise.
class TVrLevelBar : public TControl {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS
        int Min = 0;
        int Max = 100;
        int Position = 0;
        bool Vertical = true;
        TColor Palette1 = clLime;
        TColor Palette2 = clYellow;
        TColor Palette3 = clRed;
        TIRO_CONTROL_EVENTS
    };
    TVrLevelBar(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    int Position() const { return FPosition; }
    void SetPosition(int v);

private:
    friend struct LevelBarPainter;
    Props FProps;
    int FPosition = 0;
};

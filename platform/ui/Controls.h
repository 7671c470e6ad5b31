#pragma once
// The base of the component layer: components with names and tags, controls
// with a place on their parent, and the events the forms bind their handlers
// to. Free of Qt: each control keeps its widget behind a private Impl.

#include "platform/ui/Graphics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = unsigned;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// Mouse cursors a control can show while the mouse is over it.
enum TCursor { crDefault = 0, crCross = -3, crHandPoint = -21 };

// Virtual key codes, as the key handlers receive them.
constexpr uint16_t VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
                   VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
                   VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_SHIFT = 0x10,
                   VK_CONTROL = 0x11, VK_MENU = 0x12;
// The keypad's plus and minus, and the main keyboard's plus-equals and minus
// keys (the same code with or without Shift).
constexpr uint16_t VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_OEM_PLUS = 0xBB, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE;

// Window messages a control can be sent directly (TWinControl::Perform).
constexpr uint32_t WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;

// Binds a member function of a form as an event handler:
//   .OnClick = Method(this, &TfmExit::btnOKClick)
template <class C, class R, class... A>
auto Method(C* self, R (C::*fn)(A...)) {
    return [self, fn](A... args) -> R { return (self->*fn)(std::forward<A>(args)...); };
}

// Place of a control on its parent, as the forms' tables give it: Left, Top,
// and Width x Height where the control has a size of its own (0 = natural size).
struct TPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

class TWinControl;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    const std::string& Name() const { return FName; }
    void SetName(std::string name) { FName = std::move(name); }
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    TComponent* Owner() const { return FOwner; }

    // Finds an owned component by name (letter case ignored, as the forms'
    // row handlers compose names such as "edGainIn" + letter).
    TComponent* FindComponent(const std::string& name) const;
    template <class T>
    T* Find(const std::string& name) const { return dynamic_cast<T*>(FindComponent(name)); }
    const std::vector<std::unique_ptr<TComponent>>& Components() const { return FComponents; }

    // Creates a component owned by this one (see TWinControl::Add for controls).
    template <class T, class... A>
    T* Own(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        FComponents.push_back(std::move(c));
        return raw;
    }
    void InsertComponent(std::unique_ptr<TComponent> c);

private:
    TComponent* FOwner;
    std::string FName;
    int FTag = 0;
    std::vector<std::unique_ptr<TComponent>> FComponents;
};

// Settings every visible control takes; they open each control's Props.
#define TIRO_CONTROL_SETTINGS                  \
    int Tag = 0;                               \
    bool Visible = true;                       \
    bool Enabled = true;                       \
    TColor Color = clNone;                     \
    std::optional<TFont> Font;                 \
    std::string Hint;                          \
    TCursor Cursor = crDefault;
// Settings of controls that take the keyboard focus.
#define TIRO_WINCONTROL_SETTINGS               \
    TIRO_CONTROL_SETTINGS                      \
    bool TabStop = true;
// Settings of containers: they hold controls that take the focus, but are
// no stop of Tab themselves unless a form makes them one.
#define TIRO_CONTAINER_SETTINGS                \
    TIRO_CONTROL_SETTINGS                      \
    bool TabStop = false;
// Events every visible control offers; they close each control's Props.
#define TIRO_CONTROL_EVENTS                    \
    TNotifyEvent OnClick;                      \
    TNotifyEvent OnDblClick;                   \
    TMouseEvent OnMouseDown;                   \
    TMouseMoveEvent OnMouseMove;               \
    TMouseEvent OnMouseUp;                     \
    TMouseWheelEvent OnMouseWheel;             \
    TNotifyEvent OnCaptureLost;

struct ControlImpl;

class TControl : public TComponent {
public:
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }

    bool Visible() const;
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const;
    void SetEnabled(bool v);
    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& f);
    void SetFontColor(TColor c);
    void SetHint(const std::string& hint);
    TCursor Cursor() const { return FCursor; }
    // The cursor shows while the mouse is over the control; elsewhere its
    // parent's cursor shows again.
    void SetCursor(TCursor cursor);
    // Text of the control: the caption of a label, button or form, the text of an edit.
    virtual std::string Caption() const;
    virtual void SetCaption(const std::string& text);
    std::string Text() const { return Caption(); }
    void SetText(const std::string& text) { SetCaption(text); }
    void BringToFront();
    void SendToBack();
    void Invalidate();
    void Repaint();
    void Refresh() { Repaint(); }

    // Where this control lies in its form's client area.
    TPoint ClientOrigin() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    // A control keeps the mouse from a press until the release: moves beyond
    // its edges still reach it. When the mouse is taken from it before the
    // release (another window comes up, the control is hidden or disabled),
    // this runs instead of a mouse-up, so a drag can end.
    TNotifyEvent OnCaptureLost;

    // Runs the click handler. Controls with a state of their own (toggle
    // buttons) leave it alone here; only the user's click changes it.
    virtual void Click();
    // A left click the user made: pressed and released inside the control.
    virtual void UserClick() { Click(); }

    ControlImpl* impl() const { return FImpl.get(); }
    // Puts the control at its place on the parent (natural size where 0).
    void Place(const TPlace& place);

protected:
    TControl(TComponent* owner, TWinControl* parent, std::unique_ptr<ControlImpl> impl);

    template <class P>
    void ApplyControlProps(const P& p) {
        SetTag(p.Tag);
        if (p.Color != clNone) SetColor(p.Color);
        if (p.Font) SetFont(*p.Font);
        if (!p.Hint.empty()) SetHint(p.Hint);
        if (p.Cursor != crDefault) SetCursor(p.Cursor);
        SetEnabled(p.Enabled);
        if (!p.Visible) SetVisible(false);
        OnClick = p.OnClick;
        OnDblClick = p.OnDblClick;
        OnMouseDown = p.OnMouseDown;
        OnMouseMove = p.OnMouseMove;
        OnMouseUp = p.OnMouseUp;
        OnMouseWheel = p.OnMouseWheel;
        OnCaptureLost = p.OnCaptureLost;
    }

    friend struct ControlImpl;
    std::unique_ptr<ControlImpl> FImpl;
    TWinControl* FParent;
    TColor FColor = clNone;
    // What the widget's palette holds, so that setting it again costs nothing.
    bool FColorApplied = false;
    std::optional<TColor> FAppliedFontColor;
    TFont FFont;
    TCursor FCursor = crDefault;
};

class TWinControl : public TControl {
public:
    void SetFocus();
    bool Focused() const;
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool v);
    // Tab moves through these controls in the order given. A control that
    // takes no focus now keeps its place in the order all the same: Tab
    // passes over it to the next one, and reaches it there once it becomes a
    // tab stop.
    void SetTabOrder(const std::vector<TWinControl*>& order);
    // Delivers a window message to the control at once, through its own
    // handling (key handlers included), as the window system would. Knows
    // WM_KEYDOWN and WM_KEYUP with a virtual key code in wParam.
    intptr_t Perform(uint32_t msg, uintptr_t wParam, intptr_t lParam);

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Creates a control with this control as its parent, owned by `owner`'s
    // form, placed and set as one row of a form's table:
    //   Add<TLabel>("lbExit", {24, 40}, {.Caption = "Are you sure to quit ?"});
    template <class T>
    T* Add(std::string name, TPlace place, const typename T::Props& props = {}) {
        auto c = std::make_unique<T>(FormOwner(), this);
        T* raw = c.get();
        raw->SetName(std::move(name));
        raw->Place(place);
        raw->Apply(props);
        FormOwner()->InsertComponent(std::move(c));
        return raw;
    }
    // Components without a place (timers, menus) are created the same way.
    template <class T>
    T* AddComponent(std::string name, const typename T::Props& props = {}) {
        auto c = std::make_unique<T>(FormOwner());
        T* raw = c.get();
        raw->SetName(std::move(name));
        raw->Apply(props);
        FormOwner()->InsertComponent(std::move(c));
        return raw;
    }

protected:
    using TControl::TControl;
    // Whether a press of the mouse gives the control the focus; a tab stop
    // takes it by Tab either way. The edit, list and slider kinds and the
    // window system's own buttons take it, as on the screen the forms were
    // laid out for. Containers, up-downs and the drawn buttons do not: a
    // field keeps the focus, and with it the text typed into it and not yet
    // committed, while they are clicked. Graphic controls (labels, images,
    // shapes, paint boxes, plots, meters) never take the focus at all.
    virtual bool TakesClickFocus() const { return true; }
    template <class P>
    void ApplyWinControlProps(const P& p) {
        ApplyControlProps(p);
        OnKeyDown = p.OnKeyDown;
        OnKeyUp = p.OnKeyUp;
        OnKeyPress = p.OnKeyPress;
        OnEnter = p.OnEnter;
        OnExit = p.OnExit;
        SetTabStop(p.TabStop);
    }
    // The form that owns every control placed on it.
    TComponent* FormOwner();

private:
    bool FTabStop = true;
};

#define TIRO_WINCONTROL_EVENTS                 \
    TIRO_CONTROL_EVENTS                        \
    TKeyEvent OnKeyDown;                       \
    TKeyEvent OnKeyUp;                         \
    TKeyPressEvent OnKeyPress;                 \
    TNotifyEvent OnEnter;                      \
    TNotifyEvent OnExit;

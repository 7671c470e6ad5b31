/*
 * Joins the controls' interface to Qt widgets: it translates text, colours, fonts and key codes
 * both ways, and turns widget events into control handlers. A control holds a ControlImpl with its
 * widget; attaching installs an event filter, which runs handlers such as OnKeyDown before the
 * widget sees the event and can keep the event from it. Setters act on the widget and do nothing
 * visible without one, though colour, font and cursor are still remembered. Components own their
 * children in a list that serves name lookup and is emptied from the back. New widgets are placed
 * on the surface that childHost picks for their parent.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/FormImpl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>

// The size is passed along, so a zero byte inside the text does not cut it short.
QString toQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string fromQ(const QString& s) { return s.toUtf8().toStdString(); }
QColor toQColor(TColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Height -12 gives 12 pixels, 12 gives 12 * 5 / 6 = 10, and 0 gives 1, since Qt accepts no pixel
// size below 1.
QFont toQFont(const TFont& f) {
    QFont q(toQ(f.Name));
    // A negative height is the character height in pixels; a positive one
    // includes the internal leading, which is about a sixth of it.
    int px = f.Height < 0 ? -f.Height : std::max(1, f.Height * 5 / 6);
    q.setPixelSize(std::max(1, px));
    q.setBold(f.Style & fsBold);
    q.setItalic(f.Style & fsItalic);
    q.setUnderline(f.Style & fsUnderline);
    q.setStrikeOut(f.Style & fsStrikeOut);
    q.setHintingPreference(QFont::PreferFullHinting);
    return q;
}

namespace {
struct KeyPair {
    int qt;
    uint16_t vk;
};
// Searched in both directions, the first match winning. Two Qt keys lead to VK_RETURN; the way
// back does not depend on their order, because qtKeyStrokeOf answers VK_RETURN and VK_SPACE before
// it looks here.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},     {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},   {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Shift, VK_SHIFT},    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
};
} // namespace

uint16_t virtualKeyOf(int qtKey, Qt::KeyboardModifiers mods) {
    for (auto k : kKeys)
        if (k.qt == qtKey) return k.vk;
    // Qt numbers digits and letters by their ASCII codes, as virtual keys do: Qt::Key_A and the
    // code for A are both 0x41, with or without Shift.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<uint16_t>(qtKey);
    // The main keys and the number pad share one Qt key, so only this modifier tells VK_ADD from
    // VK_OEM_PLUS.
    const bool keypad = mods & Qt::KeypadModifier;
    switch (qtKey) {
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;  // Shift with "=" gives "+"
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Underscore: return VK_OEM_MINUS;  // Shift with "-"
    case Qt::Key_Period: return keypad ? 0x6E : VK_OEM_PERIOD;
    default: break;
    }
    return static_cast<uint16_t>(qtKey & 0xFFFF);
}

uint16_t virtualKeyOf(const QKeyEvent* e) { return virtualKeyOf(e->key(), e->modifiers()); }

int qtKeyOf(uint16_t vk) { return qtKeyStrokeOf(vk, 0).key; }

// The way back from virtualKeyOf, with the text a real key press would carry. The text matters:
// the event filter runs OnKeyPress only for an event that has some, so a stroke with empty text
// reaches OnKeyDown alone. The number pad strokes carry KeypadModifier, without which VK_ADD would
// come back as VK_OEM_PLUS.
QtKeyStroke qtKeyStrokeOf(uint16_t vk, TShiftState shift) {
    Qt::KeyboardModifiers m;
    if (shift & ssShift) m |= Qt::ShiftModifier;
    if (shift & ssCtrl) m |= Qt::ControlModifier;
    if (shift & ssAlt) m |= Qt::AltModifier;
    const bool shifted = shift & ssShift;
    auto text = [](const char* t) { return QString::fromLatin1(t); };
    switch (vk) {
    case VK_ADD: return {Qt::Key_Plus, m | Qt::KeypadModifier, text("+")};
    case VK_SUBTRACT: return {Qt::Key_Minus, m | Qt::KeypadModifier, text("-")};
    case VK_OEM_PLUS: return shifted ? QtKeyStroke{Qt::Key_Plus, m, text("+")} : QtKeyStroke{Qt::Key_Equal, m, text("=")};
    case VK_OEM_MINUS: return shifted ? QtKeyStroke{Qt::Key_Underscore, m, text("_")} : QtKeyStroke{Qt::Key_Minus, m, text("-")};
    case VK_OEM_PERIOD: return {Qt::Key_Period, m, text(".")};
    case VK_RETURN: return {Qt::Key_Return, m, text("\r")};
    case VK_SPACE: return {Qt::Key_Space, m, text(" ")};
    default: break;
    }
    for (auto k : kKeys)
        if (k.vk == vk) return {k.qt, m, QString()};
    if (vk >= '0' && vk <= '9') return {vk, m, QString(QChar(vk))};
    // The key stays the capital's code and only the text follows Shift: 'A' is 65, and 65 + 32 =
    // 97 is 'a'.
    if (vk >= 'A' && vk <= 'Z') return {vk, m, QString(QChar(shifted ? vk : vk + 32))};
    return {vk, m, QString()};
}

// The buttons are those down at the time of the event, so on a release the button just let go is
// no longer among them.
TShiftState shiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

namespace {
// Any button other than right and middle is reported as mbLeft. The click on release tests Qt's
// own button instead, so a side button does not click.
TMouseButton buttonOf(Qt::MouseButton b) {
    if (b == Qt::RightButton) return mbRight;
    if (b == Qt::MiddleButton) return mbMiddle;
    return mbLeft;
}
} // namespace

// Returning true keeps the event from the widget; false lets the widget handle it after the
// handlers have run. Once detach has cleared the control, every event passes straight through.
bool ControlEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!FAlive || !FControl) return false;
    TControl* c = FControl;
    // A disabled control takes no input, as on the screen.
    if (auto* w = qobject_cast<QWidget*>(watched); w && !w->isEnabled()) {
        // Only input is swallowed. Other events go on to the switch below, which needs
        // EnabledChange in particular: it arrives when the widget already counts as disabled.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            break;
        }
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Set even without an OnMouseDown handler, so that a press cut short still reaches
        // OnCaptureLost.
        FHeld = true;
        if (c->OnMouseDown) {
            auto p = e->position().toPoint();
            RunHandler([&] { c->OnMouseDown(c, buttonOf(e->button()), shiftOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (c->OnMouseMove) {
            auto p = e->position().toPoint();
            RunHandler([&] { c->OnMouseMove(c, shiftOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        auto p = e->position().toPoint();
        // With left and right both down, letting go of one leaves the other in buttons(), and the
        // mouse stays held until the last release. Cleared before OnMouseUp runs, so a window
        // opened by that handler does not count as a lost capture.
        if (e->buttons() == Qt::NoButton) FHeld = false;
        if (c->OnMouseUp)
            RunHandler([&] { c->OnMouseUp(c, buttonOf(e->button()), shiftOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
        // Labels, images and paint boxes click on release inside them, as buttons do.
        if (FAlive && e->button() == Qt::LeftButton && !qobject_cast<QAbstractButton*>(c->impl()->widget.data()) &&
            c->impl()->widget && c->impl()->widget->rect().contains(p))
            c->UserClick();
        break;
    }
    // Each of these can end a press without a release. Several may come for the same press; FHeld
    // lets only the first run OnCaptureLost.
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse:
        LoseMouse();
        break;
    // Sent for enabling as well as disabling, hence the look at the state.
    case QEvent::EnabledChange:
        if (auto* w = qobject_cast<QWidget*>(watched); w && !w->isEnabled()) LoseMouse();
        break;
    // Qt sends this in place of the second press, so OnMouseDown runs once for a double click
    // while both releases reach the case above.
    case QEvent::MouseButtonDblClick:
        if (c->OnDblClick) RunHandler([&] { c->OnDblClick(c); });
        break;
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        if (c->OnMouseWheel) {
            // Left false, the widget scrolls as usual after the handler; set to true, it never
            // sees the wheel.
            bool handled = false;
            auto p = e->position().toPoint();
            RunHandler([&] { c->OnMouseWheel(c, shiftOf(e->modifiers(), e->buttons()), e->angleDelta().y(), TPoint{p.x(), p.y()}, handled); });
            if (handled) return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* w = dynamic_cast<TWinControl*>(c);
        auto* e = static_cast<QKeyEvent*>(event);
        // Tab and Shift+Tab belong to the window, which moves the focus with
        // them; the control's own key handlers never see them.
        const bool focusKey = (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) &&
                              !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (focusKey) break;
        if (w && w->OnKeyDown) {
            // A local copy the handler may set to 0, which stops both OnKeyPress and the widget.
            // Changing it to another key has no effect, as the event itself keeps its own.
            uint16_t key = virtualKeyOf(e);
            RunHandler([&] { w->OnKeyDown(w, key, shiftOf(e->modifiers())); });
            if (key == 0) return true;  // the handler swallowed the key
        }
        // Runs after OnKeyDown, and only for keys that produce text, so arrows and the like do not
        // come here. Setting the character to 0 keeps the key from the widget; replacing it with
        // another does not change what the widget receives.
        if (w && w->OnKeyPress && !e->text().isEmpty()) {
            char ch = e->text().toLatin1().isEmpty() ? 0 : e->text().toLatin1()[0];
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) ch = '\r';
            RunHandler([&] { w->OnKeyPress(w, ch); });
            if (ch == 0) return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* w = dynamic_cast<TWinControl*>(c);
        if (w && w->OnKeyUp) {
            auto* e = static_cast<QKeyEvent*>(event);
            uint16_t key = virtualKeyOf(e);
            RunHandler([&] { w->OnKeyUp(w, key, shiftOf(e->modifiers())); });
        }
        break;
    }
    case QEvent::FocusIn: {
        auto* w = dynamic_cast<TWinControl*>(c);
        if (w && w->OnEnter) RunHandler([&] { w->OnEnter(w); });
        break;
    }
    // Qt may send no FocusOut when the focus moves inside a window that is not active;
    // TWinControl::SetFocus runs OnExit itself for that case.
    case QEvent::FocusOut: {
        auto* w = dynamic_cast<TWinControl*>(c);
        auto* e = static_cast<QFocusEvent*>(event);
        // Focus leaving for a menu or another window is not the user leaving the field.
        if (w && w->OnExit && e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
            RunHandler([&] { w->OnExit(w); });
        break;
    }
    default:
        break;
    }
    return false;
}

void ControlEventFilter::LoseMouse() {
    if (!FHeld) return;
    // Cleared before the handler runs: if it opens a window, the deactivation that follows finds
    // nothing held and does not run it again.
    FHeld = false;
    if (FControl && FControl->OnCaptureLost) RunHandler([&] { FControl->OnCaptureLost(FControl); });
}

ControlImpl::ControlImpl(QWidget* w) : widget(w) {}

// Detached first, so that events Qt sends while the widget is torn down no longer reach the
// control. The widget may be gone by now, since a Qt parent deletes its children with itself.
ControlImpl::~ControlImpl() {
    detach();
    if (widget) delete widget.data();
}

// Call once per control: a second call would leave the first filter installed and alive, running
// each handler twice, and detach would reach only the newer one. The filter is a child of the
// widget it watches, so Qt deletes it along with that widget, and SetFocus can find it there.
void ControlImpl::attach(TControl* control, QWidget* eventSource) {
    filter = new ControlEventFilter(control);
    QWidget* src = eventSource ? eventSource : widget.data();
    filter->setParent(src);
    src->installEventFilter(filter);
}

// The filter object stays installed until its widget goes; clearing its fields is what silences
// it.
void ControlImpl::detach() {
    if (filter) {
        filter->FAlive = false;
        filter->FControl = nullptr;
    }
    filter = nullptr;
}

// ---- TComponent

TComponent::TComponent(TComponent* owner) : FOwner(owner) {}

// Emptied by hand because the vector's own destructor promises no order.
TComponent::~TComponent() {
    // Controls go in reverse creation order, children before their parents.
    while (!FComponents.empty()) FComponents.pop_back();
}

namespace {
// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts keep bytes above 127 from reaching tolower as negative values, which it does not allow.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

// Looks at directly owned components only, not at theirs. Case is ignored, the earliest inserted
// match wins, and null means none.
TComponent* TComponent::FindComponent(const std::string& name) const {
    for (auto& c : FComponents)
        if (sameName(c->Name(), name)) return c.get();
    return nullptr;
}

// The order of insertion decides both which of two equal names is found and the order of
// destruction.
void TComponent::InsertComponent(std::unique_ptr<TComponent> c) { FComponents.push_back(std::move(c)); }

// ---- TControl

TControl::TControl(TComponent* owner, TWinControl* parent, std::unique_ptr<ControlImpl> impl)
    : TComponent(owner), FImpl(std::move(impl)), FParent(parent) {
    if (parent && FImpl->widget) {
        // A widget made on its place already (see hostFor) is not moved again:
        // a second parent change resolves its font and palette once more.
        QWidget* host = childHost(parent);
        if (FImpl->widget->parentWidget() != host) FImpl->widget->setParent(host);
        // On a parent not shown yet a child shows with it; showing it now
        // would polish it for a window that may never be shown.
        if (host->isVisible() || FImpl->widget->isHidden()) FImpl->widget->show();
    }
    // Only the record is copied, since the widget inherits its parent's font through Qt. A later
    // change of the parent's font does not update this record.
    if (parent) FFont = parent->Font();
}

TControl::~TControl() = default;

int TControl::Left() const { return FImpl->widget ? FImpl->widget->x() : 0; }
int TControl::Top() const { return FImpl->widget ? FImpl->widget->y() : 0; }
int TControl::Width() const { return FImpl->widget ? FImpl->widget->width() : 0; }
int TControl::Height() const { return FImpl->widget ? FImpl->widget->height() : 0; }

// A negative width or height becomes 0.
void TControl::SetBounds(int left, int top, int width, int height) {
    if (FImpl->widget) FImpl->widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

// A width or height of 0 or less means the widget's natural size in that direction. With Width 120
// and Height 0, a widget that adjusts itself to 80 by 23 ends up 120 by 23.
void TControl::Place(const TPlace& p) {
    QWidget* w = FImpl->widget;
    if (!w) return;
    if (p.Width <= 0 || p.Height <= 0) {
        w->adjustSize();
        w->resize(p.Width > 0 ? p.Width : w->width(), p.Height > 0 ? p.Height : w->height());
    } else {
        w->resize(p.Width, p.Height);
    }
    w->move(p.Left, p.Top);
}

// The control's own setting, not whether it is on screen: on a form not shown yet, a control that
// was not hidden itself counts as visible.
bool TControl::Visible() const { return FImpl->widget && !FImpl->widget->isHidden(); }
void TControl::SetVisible(bool v) {
    if (FImpl->widget) FImpl->widget->setVisible(v);
}
// Unlike Visible, this includes the parents: a control on a disabled parent reports false.
bool TControl::Enabled() const { return FImpl->widget && FImpl->widget->isEnabled(); }
void TControl::SetEnabled(bool v) {
    if (FImpl->widget) FImpl->widget->setEnabled(v);
}

void TControl::SetColor(TColor c) {
    // The same colour again changes nothing on screen; a new palette would
    // cost a polish of the widget and its children.
    if (FColorApplied && c == FColor) return;
    FColor = c;
    if (!FImpl->widget) return;
    FColorApplied = true;
    // Starts from the current palette so the text colours set by SetFontColor survive. Three roles
    // are set because widgets differ in which one they paint their background from, and a plain
    // widget paints none without the automatic fill.
    QPalette pal = FImpl->widget->palette();
    pal.setColor(QPalette::Window, toQColor(c));
    pal.setColor(QPalette::Base, toQColor(c));
    pal.setColor(QPalette::Button, toQColor(c));
    FImpl->widget->setPalette(pal);
    FImpl->widget->setAutoFillBackground(true);
}

void TControl::SetFont(const TFont& f) {
    FFont = f;
    if (!FImpl->widget) return;
    FImpl->widget->setFont(toQFont(f));
    SetFontColor(f.Color);
}

void TControl::SetFontColor(TColor c) {
    FFont.Color = c;
    if (!FImpl->widget) return;
    // Compared with the colour last put on the widget, not with FFont.Color: SetFont and the
    // constructor store that one before the widget has it, so comparing with it would skip a
    // needed change.
    if (FAppliedFontColor == c) return;
    FAppliedFontColor = c;
    QPalette pal = FImpl->widget->palette();
    pal.setColor(QPalette::WindowText, toQColor(c));
    pal.setColor(QPalette::Text, toQColor(c));
    pal.setColor(QPalette::ButtonText, toQColor(c));
    FImpl->widget->setPalette(pal);
}

void TControl::SetHint(const std::string& hint) {
    if (FImpl->widget) FImpl->widget->setToolTip(toQ(hint));
}

// Any cursor but the two named here shows the parent's, while FCursor still keeps the value given.
void TControl::SetCursor(TCursor cursor) {
    FCursor = cursor;
    if (!FImpl->widget) return;
    if (cursor == crHandPoint) FImpl->widget->setCursor(Qt::PointingHandCursor);
    else if (cursor == crCross) FImpl->widget->setCursor(Qt::CrossCursor);
    else FImpl->widget->unsetCursor();
}

// Qt stores a window title for a child widget too, but does not display it there.
std::string TControl::Caption() const { return FImpl->widget ? fromQ(FImpl->widget->windowTitle()) : std::string(); }
void TControl::SetCaption(const std::string& text) {
    if (FImpl->widget) FImpl->widget->setWindowTitle(toQ(text));
}

void TControl::BringToFront() {
    if (FImpl->widget) FImpl->widget->raise();
}
void TControl::SendToBack() {
    if (FImpl->widget) FImpl->widget->lower();
}
// Queues a paint, and several calls before the next one are merged; Repaint below paints before it
// returns.
void TControl::Invalidate() {
    if (FImpl->widget) FImpl->widget->update();
}
void TControl::Repaint() {
    if (FImpl->widget) FImpl->widget->repaint();
}

// Measured from the top-level window's corner, not the screen's.
TPoint TControl::ClientOrigin() const {
    if (!FImpl->widget) return {};
    QPoint p = FImpl->widget->mapTo(FImpl->widget->window(), QPoint(0, 0));
    return {p.x(), p.y()};
}

void TControl::Click() {
    if (OnClick) RunHandler([&] { OnClick(this); });
}

// ---- TWinControl

void TWinControl::SetFocus() {
    QWidget* w = FImpl->widget;
    if (!w) return;
    QWidget* window = w->window();
    // Read before the focus moves; afterwards the window would name the new widget.
    QWidget* before = window->focusWidget();
    w->setFocus(Qt::OtherFocusReason);
    // In a window that is not the active one the window system moves the
    // focus without telling the controls; the field that had it is still left.
    if (!window->isActiveWindow() && before && before != w && window->focusWidget() == w) {
        // The filter made by attach is a child of the widget it watches, which leads from the bare
        // widget back to its control. The loop ends after one, as the handler may alter the list
        // being walked.
        for (QObject* child : before->children())
            if (auto* f = dynamic_cast<ControlEventFilter*>(child); f && f->FAlive && f->FControl) {
                auto* left = dynamic_cast<TWinControl*>(f->FControl);
                if (left && left->OnExit) RunHandler([&] { left->OnExit(left); });
                break;
            }
    }
}

void TWinControl::SetTabOrder(const std::vector<TWinControl*>& order) {
    std::vector<QWidget*> chain;
    for (TWinControl* c : order)
        if (c && c->impl()->widget) chain.push_back(c->impl()->widget);
    // The window system leaves out of the order any pair that names a
    // widget taking no focus, and the order breaks there. Such a widget is
    // given a place for the moment; it keeps the place, and Tab goes on
    // passing over it while it takes no focus.
    std::vector<std::pair<QWidget*, Qt::FocusPolicy>> none;
    for (QWidget* w : chain)
        if (w->focusPolicy() == Qt::NoFocus) {
            none.emplace_back(w, w->focusPolicy());
            w->setFocusPolicy(Qt::TabFocus);
        }
    // Links neighbours pair by pair: A, B, C gives A to B, then B to C. Empty entries were dropped
    // above, so the controls around them are linked directly.
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    for (auto [w, policy] : none) w->setFocusPolicy(policy);
}

// Handles key down and key up only, without modifiers; other messages are ignored. The event is
// sent, not queued, so the handlers have finished on return. The result is 0 in every case, also
// when a handler swallowed the key.
intptr_t TWinControl::Perform(uint32_t msg, uintptr_t wParam, intptr_t) {
    QWidget* w = FImpl->widget;
    if (!w || (msg != WM_KEYDOWN && msg != WM_KEYUP)) return 0;
    const QtKeyStroke k = qtKeyStrokeOf(static_cast<uint16_t>(wParam), 0);
    QKeyEvent e(msg == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, k.key, k.mods, k.text);
    QApplication::sendEvent(w, &e);
    return 0;
}
bool TWinControl::Focused() const { return FImpl->widget && FImpl->widget->hasFocus(); }

// Governs the Tab key alone. A control that takes focus by a click keeps doing so with v false
// (ClickFocus); one that does not then takes no focus at all (NoFocus).
void TWinControl::SetTabStop(bool v) {
    FTabStop = v;
    if (FImpl->widget)
        FImpl->widget->setFocusPolicy(TakesClickFocus() ? (v ? Qt::StrongFocus : Qt::ClickFocus) : (v ? Qt::TabFocus : Qt::NoFocus));
}

// Climbs the owners, starting with the control itself, so a form returns itself. Without a form
// above it the control is returned, never null.
TComponent* TWinControl::FormOwner() {
    TComponent* c = this;
    while (c && !dynamic_cast<TForm*>(c)) c = c->Owner();
    return c ? c : this;
}

// For making a widget directly on its final parent, so that the TControl constructor finds it in
// place. Accepts null, which childHost does not.
QWidget* hostFor(TWinControl* parent) { return parent ? childHost(parent) : nullptr; }

// Children of a form go on its client widget rather than on the form's own. A scrolling area
// without a content surface, like any other control, hosts them on its own widget.
QWidget* childHost(TWinControl* parent) {
    if (auto* f = dynamic_cast<TForm*>(parent)) {
        if (auto* fi = f->formImpl()) return fi->form->client;
    }
    // A scrolling area places its children on its content surface.
    if (auto* area = qobject_cast<QScrollArea*>(parent->impl()->widget.data()); area && area->widget()) return area->widget();
    return parent->impl()->widget;
}

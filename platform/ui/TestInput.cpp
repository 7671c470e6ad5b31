// The test driver's hands: mouse, keyboard, wheel and close box, handed to Qt
// where a platform plugin hands over what the user did (the window-system
// interface). Qt then does what it does on a desktop: a window that a modal
// window blocks gets no mouse, key, wheel or close event, a popup takes the
// mouse, a disabled window still gets its close box. What the driver adds is
// what the window manager does: it puts a click where the pointer is, on the
// window that shows there, makes that window the active one, keeps the
// pointer with the window that took a press until the button is released,
// and hands keys to the active window only.

#include "platform/ui/TestDriver.h"

#include "platform/ui/private/FormImpl.h"
#include "platform/ui/private/TestInput.h"
#include "platform/ui/private/TestWindowManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using WSI = QWindowSystemInterface;

QWidget* w(TControl* c) { return c->impl()->widget.data(); }

// ---- reports

TestDriver::MissHandler& missHandler() {
    static TestDriver::MissHandler handler;
    return handler;
}
std::vector<TestDriver::MissesExpected*>& expecting() {
    static std::vector<TestDriver::MissesExpected*> scopes;
    return scopes;
}

TestDriver::Reach miss(TestDriver::Reach reach, const std::string& what) {
    if (!expecting().empty()) {
        expecting().back()->misses.push_back(what);
        return reach;
    }
    std::fprintf(stderr, "driver: %s\n", what.c_str());
    if (TestDriver::MissHandler handler = missHandler()) handler(what);
    return reach;
}

// ---- names, for the reports

QWidget* widgetOf(QWindow* window) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) return top;
    return nullptr;
}

std::string nameOf(QWidget* widget) {
    if (!widget) return "nothing";
    if (auto* form = dynamic_cast<FormWidget*>(widget); form && form->alive)
        return form->FForm->Name().empty() ? form->FForm->Caption() : form->FForm->Name();
    for (QObject* child : widget->children())
        if (auto* f = dynamic_cast<ControlEventFilter*>(child); f && f->FAlive && f->FControl && !f->FControl->Name().empty())
            return f->FControl->Name();
    if (!widget->objectName().isEmpty()) return widget->objectName().toStdString();
    if (!widget->windowTitle().isEmpty()) return widget->windowTitle().toStdString();
    return widget->metaObject()->className();
}

std::string nameOf(QWindow* window) {
    if (!window) return "nothing";
    if (QWidget* top = widgetOf(window)) return nameOf(top);
    return window->title().isEmpty() ? window->metaObject()->className() : window->title().toStdString();
}

std::string nameOf(TControl* c) { return c->Name().empty() ? nameOf(w(c)) : c->Name(); }

// " went nowhere: <window> is blocked by <modal window>"
std::string wentNowhere(QWindow* window) {
    QWindow* blocker = nullptr;
    QGuiApplicationPrivate::instance()->isWindowBlocked(window, &blocker);
    return " went nowhere: " + nameOf(window) + " is blocked by " + nameOf(blocker);
}

// Why no key reaches the window of `widget`, reported: a modal window blocks
// it, or it is not the active window, which alone has the keyboard. Nothing
// while a popup is open: it takes every key.
std::optional<TestDriver::Reach> noKeys(QWidget* widget, const std::string& what) {
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    if (!window || QApplication::activePopupWidget()) return std::nullopt;
    if (QGuiApplicationPrivate::instance()->isWindowBlocked(window)) return miss(TestDriver::Reach::Blocked, what + wentNowhere(window));
    if (QWidget* active = QApplication::activeWindow(); active != top)
        return miss(TestDriver::Reach::Inactive, what + " went nowhere: " + nameOf(top) + " is not the active window (" +
                                                     (active ? nameOf(active) : std::string("none")) + " is)");
    return std::nullopt;
}

// ---- where an event lands

// The events' own clock. A release moves it a double-click time on, so that
// two clicks never pair into a double click, however close together.
ulong gClock = 1000;
ulong tick(ulong by = 1) { return gClock += by; }

// The buttons held down through the driver, and the window that took their
// press: it has the pointer until the last of them is released.
Qt::MouseButtons gHeld;
QPointer<QWindow> gGrab;
// Presses handed to Qt so far: a hand's later steps wait for its press.
unsigned gPressesHandedOver = 0;

bool staysOnTop(const QWindow* window) {
    return (window->flags() & Qt::WindowStaysOnTopHint) && window->type() != Qt::ToolTip && window->type() != Qt::Popup;
}

bool covers(const QWindow* window, QPointF global) {
    return window->isVisible() && window->geometry().contains(global.toPoint());
}

// The window a desktop shows at `global` over `target`, if any: a window
// kept on top stands over every other, and a modal window over the windows
// it blocks. Other windows are taken to lie under the target: the user has
// brought its window to the front.
QWindow* windowOver(QWindow* target, QPointF global) {
    if (QApplication::activePopupWidget()) return nullptr;  // the popup takes the mouse wherever it is
    if (!staysOnTop(target))
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window != target && staysOnTop(window) && covers(window, global)) return window;
    auto* app = QGuiApplicationPrivate::instance();
    if (!app->isWindowBlocked(target)) return nullptr;
    // Topmost first.
    for (QWindow* modal : app->modalWindowList) {
        if (modal == target) break;
        if (covers(modal, global)) return modal;
    }
    return nullptr;
}

// Before each of the user's actions the window manager has done its part.
void settled() { testdriver_wm::Settle(); }

void activateOnClick(QWindow* window) {
    if (QWidget* top = window ? widgetOf(window) : nullptr) testdriver_wm::ActivateOnClick(top);
}

// Notes whether an event of a type reached a window.
class Arrival : public QObject {
public:
    Arrival(QWindow* window, std::initializer_list<QEvent::Type> types) : FWindow(window), FTypes(types) {
        if (FWindow) FWindow->installEventFilter(this);
    }
    ~Arrival() override {
        if (FWindow) FWindow->removeEventFilter(this);
    }
    bool arrived = false;
    bool eventFilter(QObject*, QEvent* e) override {
        for (QEvent::Type t : FTypes)
            if (e->type() == t) arrived = true;
        return false;
    }

private:
    QPointer<QWindow> FWindow;
    std::vector<QEvent::Type> FTypes;
};

struct Aim {
    QWidget* widget;  // what the user aims at
    QPoint local;     // where on it
    std::string what; // for a report
};

Aim aimAt(TControl* c, QPoint local, const char* action) { return {w(c), local, std::string(action) + " on " + nameOf(c)}; }

// In its own window, what a press at `global` meets: the control that shows
// there, which may not be the one aimed at (the point lies beside it, or
// another control covers it), or may be disabled. Nothing when it is the
// aim, enabled.
std::optional<std::pair<TestDriver::Reach, std::string>> metAt(const Aim& aim, QWindow* window, QPointF global) {
    QWidget* shown = widgetOf(window);
    if (!shown || QApplication::activePopupWidget()) return std::nullopt;
    QWidget* under = shown->childAt(shown->mapFromGlobal(global.toPoint()));
    if (!under) under = shown;
    if (under != aim.widget && !aim.widget->isAncestorOf(under))
        return std::pair{TestDriver::Reach::Elsewhere, aim.what + " landed on " + nameOf(under)};
    if (!under->isEnabled()) return std::pair{TestDriver::Reach::Disabled, aim.what + " did nothing: " + nameOf(under) + " is disabled"};
    return std::nullopt;
}

// A mouse event where the pointer is over `aim`: to the window that has the
// pointer (the one that took a held button's press), else to the window
// that shows at that point. Returns where it went.
TestDriver::Reach mouse(const Aim& aim, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                        bool report = true) {
    auto tell = [report](TestDriver::Reach reach, const std::string& what) { return report ? miss(reach, what) : reach; };
    settled();
    QWidget* top = aim.widget->window();
    QWindow* target = top->windowHandle();
    const bool grabbed = gGrab && type != QEvent::MouseButtonPress;
    // A drag goes on wherever the pointer goes; anything else needs the
    // control on screen.
    if (!grabbed && (!target || !aim.widget->isVisible()))
        return tell(TestDriver::Reach::Hidden, aim.what + " went nowhere: it is not on screen");
    const QPointF global = aim.widget->mapToGlobal(QPointF(aim.local));
    // A disabled control takes nothing, however the pointer gets to it.
    std::optional<std::pair<TestDriver::Reach, std::string>> met;
    if (!aim.widget->isEnabled())
        met = std::pair{TestDriver::Reach::Disabled, aim.what + " did nothing: " + nameOf(aim.widget) + " is disabled"};
    // A pointer that does not move, or a button released that is not held,
    // is nothing a window system hands over.
    if ((type == QEvent::MouseMove && global == QGuiApplicationPrivate::lastCursorPosition &&
         buttons == QGuiApplicationPrivate::mouse_buttons) ||
        (type == QEvent::MouseButtonRelease && !(QGuiApplicationPrivate::mouse_buttons & button)))
        return met ? tell(met->first, met->second) : TestDriver::Reach::Target;
    QWindow* window = target;
    TestDriver::Reach reach = TestDriver::Reach::Target;
    if (grabbed) {
        window = gGrab;
    } else if (QWindow* over = windowOver(target, global)) {
        window = over;
        reach = TestDriver::Reach::Elsewhere;
    }
    // The window that takes a press has the pointer until the last button
    // is released; the release itself still goes to it.
    if (type == QEvent::MouseButtonPress) {
        ++gPressesHandedOver;
        gGrab = window;
        activateOnClick(window);
    }
    if (type == QEvent::MouseButtonRelease && buttons == Qt::NoButton) gGrab.clear();
    // In its own window a press, or a move with no button held, goes to the
    // control that shows at the point; what it meets is judged as it is
    // handed over, before what it sets off changes the window.
    if (!grabbed && reach == TestDriver::Reach::Target &&
        (type == QEvent::MouseButtonPress || (type == QEvent::MouseMove && buttons == Qt::NoButton)))
        met = metAt(aim, window, global);
    Arrival arrival(window, {type});
    WSI::handleMouseEvent<WSI::SynchronousDelivery>(window, tick(), window->mapFromGlobal(global), global, buttons, button,
                                                    type, QGuiApplication::keyboardModifiers());
    if (type == QEvent::MouseButtonRelease)
        tick(static_cast<ulong>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 1);
    if (!arrival.arrived) return tell(TestDriver::Reach::Blocked, aim.what + wentNowhere(window));
    if (reach == TestDriver::Reach::Elsewhere) return tell(reach, aim.what + " landed on " + nameOf(window));
    if (met) return tell(met->first, met->second);
    return reach;
}

TestDriver::Reach press(const Aim& aim, Qt::MouseButton button) {
    gHeld |= button;
    return mouse(aim, QEvent::MouseButtonPress, button, gHeld);
}

TestDriver::Reach release(const Aim& aim, Qt::MouseButton button, bool report = true) {
    gHeld &= ~Qt::MouseButtons(button);
    return mouse(aim, QEvent::MouseButtonRelease, button, gHeld, report);
}

// A press and a release at one point; the press tells where the click went.
TestDriver::Reach click(const Aim& aim, Qt::MouseButton button = Qt::LeftButton) {
    const TestDriver::Reach reach = press(aim, button);
    release(aim, button, reach == TestDriver::Reach::Target);
    QApplication::processEvents();
    return reach;
}

// ---- a hand that holds the button

// The release when the window that took the press has left the screen
// meanwhile, and its hold on the pointer with it: to whichever window the
// window system finds under the pointer (none: Qt only notes that the
// button is up).
void releaseWhereThePointerIs(QPointF global, Qt::MouseButton button) {
    gHeld &= ~Qt::MouseButtons(button);
    if (!(QGuiApplicationPrivate::mouse_buttons & button)) return;
    if (gHeld == Qt::NoButton) gGrab.clear();
    WSI::handleMouseEvent<WSI::SynchronousDelivery>(nullptr, tick(), global, global, gHeld, button,
                                                    QEvent::MouseButtonRelease, QGuiApplication::keyboardModifiers());
    tick(static_cast<ulong>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 1);
}

// A hand's press and what follows it: moves, then the release. Each step
// after the press is handed over from a timer on the application, as a
// window system hands over what the hand does meanwhile: inside whatever
// loop runs then (a modal window that the press brought up runs its own,
// which may not return until long after), never after the code that
// follows that loop.
struct Hand {
    QPointer<QWidget> widget;
    std::string what;
    QPoint at;
    std::vector<QPoint> moves;  // the last one is where the release goes
    int holdMs = 0;
    unsigned pressesBefore = 0;
    bool pressReturned = false;
    bool started = false;  // a step after the press has run
    int armed = 0;         // the timer last armed; earlier ones do nothing
    bool released = false;
    size_t nextMove = 0;
    QPointF lastGlobal;
};

void handStep(const std::shared_ptr<Hand>& hand);

// Hands whose release has not been handed over yet.
int gHandsHolding = 0;

void handNext(const std::shared_ptr<Hand>& hand, int ms) {
    const int timer = ++hand->armed;
    QTimer::singleShot(ms, qApp, [hand, timer] {
        if (timer == hand->armed) handStep(hand);
    });
}

void handStep(const std::shared_ptr<Hand>& hand) {
    // The press itself may still be on its way to Qt.
    if (!hand->pressReturned && gPressesHandedOver == hand->pressesBefore) return handNext(hand, 1);
    hand->started = true;
    if (hand->nextMove < hand->moves.size()) {
        const QPoint to = hand->moves[hand->nextMove++];
        if (hand->widget) {
            hand->lastGlobal = hand->widget->mapToGlobal(QPointF(to));
            mouse({hand->widget, to, "a drag on " + hand->what}, QEvent::MouseMove, Qt::NoButton, gHeld, false);
        }
        return handNext(hand, hand->holdMs);
    }
    const QPoint at = hand->moves.empty() ? hand->at : hand->moves.back();
    // Let go: whatever the release sets off, a modal window's loop
    // included, runs with the hand free.
    --gHandsHolding;
    if (hand->widget) hand->lastGlobal = hand->widget->mapToGlobal(QPointF(at));
    if (hand->widget && (!gGrab || gGrab->isVisible()))
        release({hand->widget, at, "a release on " + hand->what}, Qt::LeftButton, false);
    else
        releaseWhereThePointerIs(hand->lastGlobal, Qt::LeftButton);
    hand->released = true;
}

// Returns what the press reached, once the release has been handed over
// and what it set off has run, as a click does.
TestDriver::Reach handPress(TControl* c, QPoint at, std::vector<QPoint> moves, int holdMs) {
    constexpr int kReleaseDeadlineMs = 60000;
    auto hand = std::make_shared<Hand>();
    hand->widget = w(c);
    hand->what = nameOf(c);
    hand->at = at;
    hand->moves = std::move(moves);
    hand->holdMs = std::max(holdMs, 0);
    hand->pressesBefore = gPressesHandedOver;
    hand->lastGlobal = w(c)->mapToGlobal(QPointF(at));
    ++gHandsHolding;
    // Armed before the press: a press whose own handling runs a loop gets
    // the rest of the hand inside it. Where none ran, the hold counts from
    // the press's return, so that what the press set off to run next (a
    // window shown from a 0 ms timer) comes first however long it took.
    handNext(hand, hand->holdMs);
    const TestDriver::Reach reach = press({w(c), at, "a press on " + hand->what}, Qt::LeftButton);
    hand->pressReturned = true;
    if (!hand->started) handNext(hand, hand->holdMs);
    if (!TestDriver::WaitFor([&] { return hand->released; }, kReleaseDeadlineMs))
        miss(TestDriver::Reach::Hidden, "the release of a press on " + hand->what + " was never handed over");
    QApplication::processEvents();
    return reach;
}

Qt::MouseButton qb(TMouseButton b) { return b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton; }

// ---- keys

// Whether the keys of `widget`'s window reach `widget`: it has the focus
// there, or holds the widget that has it (a combo box's edit field).
bool hasFocus(QWidget* widget, QWidget* focused) {
    return focused && (focused == widget || widget->isAncestorOf(focused) || focused->focusProxy() == widget ||
                       widget->focusProxy() == focused);
}

// What the keyboard hands over for one key: the modifiers pressed first and
// released last, as QTest does, with a repeat count of one.
void sendKeys(QWindow* window, QTest::KeyAction action, int code, const QString& text, Qt::KeyboardModifiers mods,
              bool settle = true) {
    struct Modifier {
        Qt::KeyboardModifier flag;
        Qt::Key key;
    };
    constexpr Modifier modifiers[] = {{Qt::ShiftModifier, Qt::Key_Shift}, {Qt::ControlModifier, Qt::Key_Control},
                                      {Qt::AltModifier, Qt::Key_Alt}, {Qt::MetaModifier, Qt::Key_Meta}};
    QPointer<QWindow> alive(window);
    auto one = [&](QEvent::Type type, int k, Qt::KeyboardModifiers m, const QString& t) {
        if (alive) qt_handleKeyEvent(alive, type, k, m, t, false, 1);
    };
    if (action != QTest::Release) {
        Qt::KeyboardModifiers down;
        for (const Modifier& m : modifiers)
            if (mods & m.flag) {
                one(QEvent::KeyPress, m.key, down, QString());
                down |= m.flag;
            }
        one(QEvent::KeyPress, code, mods, text);
    }
    if (action != QTest::Press) {
        one(QEvent::KeyRelease, code, mods, text);
        Qt::KeyboardModifiers down = mods;
        for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m)
            if (mods & m->flag) {
                one(QEvent::KeyRelease, m->key, down, QString());
                down &= ~Qt::KeyboardModifiers(m->flag);
            }
    }
    if (settle) QApplication::processEvents();
}

// A key stroke to the window of `c`, which gives it to the control that has
// its focus. Returns where it went.
TestDriver::Reach key(TWinControl* c, QTest::KeyAction action, Qt::Key k, const QString& text, Qt::KeyboardModifiers mods,
                      const char* what) {
    QWidget* widget = w(c);
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const std::string aim = std::string(what) + " to " + nameOf(c);
    settled();
    if (!window || !widget->isVisible()) return miss(TestDriver::Reach::Hidden, aim + " went nowhere: it is not on screen");
    if (auto none = noKeys(widget, aim)) return *none;
    QWidget* focused = top->focusWidget();
    Arrival arrival(window, {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride});
    sendKeys(window, action, k, text, mods);
    if (!arrival.arrived) return miss(TestDriver::Reach::Blocked, aim + wentNowhere(window));
    if (!widget->isEnabled())
        return miss(TestDriver::Reach::Disabled, aim + " went to " + nameOf(focused) + ": " + nameOf(c) + " is disabled");
    if (!hasFocus(widget, focused)) return miss(TestDriver::Reach::Elsewhere, aim + " went to " + nameOf(focused) + ", which has the focus");
    return TestDriver::Reach::Target;
}

TestDriver::Reach typeText(TWinControl* c, const QString& text) {
    TestDriver::Reach reach = TestDriver::Reach::Target;
    // Characters beyond ASCII have no key of their own here: they arrive as
    // the text of a key press, as an input method gives them.
    for (const QChar ch : text) {
        const TestDriver::Reach r =
            ch.unicode() < 0x80 ? key(c, QTest::Click, static_cast<Qt::Key>(QTest::asciiToKey(ch.toLatin1())), QString(ch),
                                      Qt::NoModifier, "a typed key")
                                : key(c, QTest::Click, Qt::Key_unknown, QString(ch), Qt::NoModifier, "a typed key");
        if (r != TestDriver::Reach::Target) reach = r;
    }
    return reach;
}

// A window that comes up is made the active one, as a window system makes
// it; its OnActivate and the focus moves inside it (so OnExit) need that.
void activate(QWidget* window) {
    settled();
    QApplication::processEvents();
    testdriver_wm::Activate(window);
}

} // namespace

namespace TestDriver {

MissHandler SetMissHandler(MissHandler handler) { return std::exchange(missHandler(), std::move(handler)); }

MissesExpected::MissesExpected() { expecting().push_back(this); }
MissesExpected::~MissesExpected() { std::erase(expecting(), this); }

Reach Click(TControl* c) { return click(aimAt(c, w(c)->rect().center(), "a click")); }

Reach ClickAt(TControl* c, int x, int y) { return click(aimAt(c, QPoint(x, y), "a click")); }

Reach ClickInWindow(TForm* form, int x, int y) {
    QWidget* top = form->formImpl()->form;
    return click({top, QPoint(x, y), "a click in " + nameOf(top)});
}

Reach MouseDown(TControl* c, int x, int y, TMouseButton b) { return press(aimAt(c, QPoint(x, y), "a press"), qb(b)); }
Reach MouseUp(TControl* c, int x, int y, TMouseButton b) { return release(aimAt(c, QPoint(x, y), "a release"), qb(b)); }

Reach HandClick(TControl* c, int x, int y, int holdMs) { return handPress(c, QPoint(x, y), {}, holdMs); }

Reach HandDrag(TControl* c, int x1, int y1, int x2, int y2, int holdMs) {
    // A few steps of the way, the last on the end point.
    constexpr int kMoves = 3;
    std::vector<QPoint> moves;
    for (int i = 1; i <= kMoves; ++i) moves.emplace_back(x1 + (x2 - x1) * i / kMoves, y1 + (y2 - y1) * i / kMoves);
    return handPress(c, QPoint(x1, y1), std::move(moves), holdMs);
}

bool HandHolds() { return gHandsHolding > 0; }

Reach MouseMove(TControl* c, int x, int y) {
    return mouse(aimAt(c, QPoint(x, y), "a drag"), QEvent::MouseMove, Qt::NoButton, gHeld | Qt::LeftButton);
}

Reach MouseMoveWith(TControl* c, int x, int y, TShiftState buttons) {
    Qt::MouseButtons held = Qt::NoButton;
    if (buttons & ssLeft) held |= Qt::LeftButton;
    if (buttons & ssRight) held |= Qt::RightButton;
    if (buttons & ssMiddle) held |= Qt::MiddleButton;
    // The window system's pointer is where this window believes it: a move
    // that the window sees with these buttons, wherever the press went.
    const QPointer<QWindow> grab = gGrab;
    gGrab.clear();
    const Reach reach = mouse(aimAt(c, QPoint(x, y), "a move"), QEvent::MouseMove, Qt::NoButton, held);
    gGrab = grab;
    return reach;
}

Reach Hover(TControl* c, int x, int y) {
    const Reach reach = mouse(aimAt(c, QPoint(x, y), "a hover"), QEvent::MouseMove, Qt::NoButton, gHeld);
    QApplication::processEvents();
    return reach;
}

Reach ClickUpDown(TUpDown* c, int half) {
    QWidget* widget = w(c);
    const QPoint at(widget->width() / 2, half > 0 ? widget->height() / 4 : widget->height() * 3 / 4);
    return click(aimAt(c, at, "a click"));
}

Reach Wheel(TControl* c, int x, int y, int delta) {
    const Aim aim = aimAt(c, QPoint(x, y), "a wheel turn");
    settled();
    QWindow* target = aim.widget->window()->windowHandle();
    if (!target || !aim.widget->isVisible()) return miss(Reach::Hidden, aim.what + " went nowhere: it is not on screen");
    const QPointF global = aim.widget->mapToGlobal(QPointF(aim.local));
    QWindow* window = target;
    Reach reach = Reach::Target;
    if (QWindow* over = windowOver(target, global)) {
        window = over;
        reach = Reach::Elsewhere;
    }
    const auto met = reach == Reach::Target ? metAt(aim, window, global) : std::nullopt;
    Arrival arrival(window, {QEvent::Wheel});
    WSI::handleWheelEvent(window, tick(), window->mapFromGlobal(global), global, QPoint(), QPoint(0, delta),
                          QGuiApplication::keyboardModifiers());
    WSI::flushWindowSystemEvents();
    QApplication::processEvents();
    if (!arrival.arrived) return miss(Reach::Blocked, aim.what + wentNowhere(window));
    if (reach == Reach::Elsewhere) return miss(reach, aim.what + " landed on " + nameOf(window));
    if (met) return miss(met->first, met->second);
    return reach;
}

Reach Focus(TWinControl* c) {
    QWidget* widget = w(c);
    const Aim aim = aimAt(c, widget->rect().center(), "the focusing click");
    settled();
    QWindow* window = widget->window()->windowHandle();
    if (!window || !widget->isVisible()) return miss(Reach::Hidden, aim.what + " went nowhere: it is not on screen");
    // Where a click into the control would not reach it, nothing is clicked.
    const QPointF global = widget->mapToGlobal(QPointF(aim.local));
    if (QWindow* over = windowOver(window, global)) return miss(Reach::Elsewhere, aim.what + " would land on " + nameOf(over));
    if (QGuiApplicationPrivate::instance()->isWindowBlocked(window)) return miss(Reach::Blocked, aim.what + wentNowhere(window));
    if (auto met = metAt(aim, window, global)) return miss(met->first, met->second);
    activateOnClick(window);
    widget->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // A control that takes no focus leaves it where it was.
    if (!hasFocus(widget, widget->window()->focusWidget()))
        return miss(Reach::Elsewhere, "the focus for " + nameOf(c) + " stayed on " + nameOf(widget->window()->focusWidget()));
    return Reach::Target;
}

Reach TypeText(TWinControl* c, const std::string& text) { return typeText(c, QString::fromStdString(text)); }

Reach Paste(TWinControl* c, const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    return key(c, QTest::Click, Qt::Key_V, QString(), Qt::ControlModifier, "Ctrl+V");
}

Reach KeyDown(TWinControl* c, uint16_t vk, TShiftState shift) {
    const QtKeyStroke k = qtKeyStrokeOf(vk, shift);
    return key(c, QTest::Click, static_cast<Qt::Key>(k.key), k.text, k.mods, "a key");
}

Reach KeypadEnter(TWinControl* c) {
    return key(c, QTest::Click, Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier, "the keypad's Enter");
}

Reach KeyUp(TWinControl* c, uint16_t vk, TShiftState shift) {
    const QtKeyStroke k = qtKeyStrokeOf(vk, shift);
    return key(c, QTest::Release, static_cast<Qt::Key>(k.key), k.text, k.mods, "a key release");
}

Reach Tab(TWinControl* from) {
    return key(from, QTest::Click, Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier, "Tab");
}

Reach CloseBox(TForm* form) {
    QWidget* top = form->formImpl()->form;
    QWindow* window = top->windowHandle();
    const std::string aim = "the close box of " + nameOf(top);
    settled();
    if (!window || !top->isVisible()) return miss(Reach::Hidden, aim + " went nowhere: the window is not on screen");
    Arrival arrival(window, {QEvent::Close});
    WSI::handleCloseEvent<WSI::SynchronousDelivery>(window);
    QApplication::processEvents();
    if (!arrival.arrived) return miss(Reach::Blocked, aim + wentNowhere(window));
    return Reach::Target;
}

bool WindowBlocked(TForm* form) {
    QWindow* window = form->formImpl()->form->windowHandle();
    return window && QGuiApplicationPrivate::instance()->isWindowBlocked(window);
}

} // namespace TestDriver

// ---- for the rest of the driver (menus, lists)

namespace testdriver_input {

TestDriver::Reach ClickWidget(QWidget* widget, QPoint local, const std::string& what) {
    return click({widget, local, what});
}

TestDriver::Reach MoveOver(QWidget* widget, QPoint local, const std::string& what) {
    return mouse({widget, local, what}, QEvent::MouseMove, Qt::NoButton, gHeld);
}

TestDriver::Reach KeyTo(QWidget* widget, QTest::KeyAction action, int key, const QString& text,
                        Qt::KeyboardModifiers mods, const std::string& what, bool settle, bool asItOpens) {
    settled();
    QWindow* window = widget->window()->windowHandle();
    if (!window) return miss(TestDriver::Reach::Hidden, what + " went nowhere: its window is not on screen");
    if (!asItOpens)
        if (auto none = noKeys(widget, what)) return *none;
    Arrival arrival(window, {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride});
    sendKeys(window, action, key, text, mods, settle);
    if (!arrival.arrived) return miss(TestDriver::Reach::Blocked, what + wentNowhere(window));
    return TestDriver::Reach::Target;
}

bool Unreached(QWidget* widget, const std::string& what) {
    settled();
    return noKeys(widget, what).has_value();
}

TestDriver::Reach Miss(TestDriver::Reach reach, const std::string& what) { return miss(reach, what); }

void Activate(QWidget* window) { activate(window); }

} // namespace testdriver_input

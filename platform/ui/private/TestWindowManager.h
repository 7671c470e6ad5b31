#pragma once
// What a window manager does around the test driver's hands, which the
// offscreen platform leaves undone: the window clicked into, or a modal one
// that comes up, becomes the active one, and when the active window goes
// another is made active (platform/ui/TestInput.cpp).

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <vector>

namespace testdriver_wm {

// The window system makes `top` the active window. The offscreen platform
// keeps a window it hid as its focus window, so that window, shown again,
// is not activated through it: the application is told directly then.
inline void Activate(QWidget* top) {
    if (QApplication::activeWindow() == top) return;
    if (QWindow* window = top->windowHandle(); window && QGuiApplication::focusWindow() != window)
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
            window, Qt::ActiveWindowFocusReason);
    if (QApplication::activeWindow() != top) QApplication::setActiveWindow(top);
}

inline bool Ordinary(const QWidget* widget) {
    return widget->isWindow() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip;
}

// When the active window goes off screen, a window manager makes another
// the active one: the modal window still up, else the window that was
// active before. The offscreen platform leaves none active; this does what
// the window manager would, on the next turn of the event loop and at the
// latest before the user's next action. It watches from the driver's first
// action on.
class Manager : public QObject {
public:
    static Manager& Get() {
        static QPointer<Manager> manager;
        if (!manager) {
            manager = new Manager(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(manager);
            // What came up before the watch began (a message box opened
            // ahead of the driver's first action) is judged at the first
            // settle, as though it had just come.
            manager->FDue = true;
        }
        return *manager;
    }
    // Does now what is due.
    void Settle() {
        if (!FDue) return;
        FDue = false;
        // A modal window that came up takes the activation, as a window
        // system gives it (a message box, a dialog shown modally).
        if (QWidget* shown = FShownModal; shown && shown->isVisible() && shown->isModal() && !QApplication::activePopupWidget()) {
            FShownModal = nullptr;
            if (QApplication::activeWindow() != shown) Activate(shown);
            return;
        }
        FShownModal = nullptr;
        if (QApplication::activeWindow() || QApplication::activePopupWidget()) return;
        QWidget* next = QApplication::activeModalWidget();
        for (auto it = FRecent.begin(); !next && it != FRecent.end(); ++it)
            if (*it && (*it)->isVisible()) next = *it;
        if (next) Activate(next);
    }

private:
    explicit Manager(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if ((type != QEvent::WindowActivate && type != QEvent::Hide && type != QEvent::Show) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!Ordinary(widget)) return false;
        if (type == QEvent::Show) {
            if (!widget->isModal()) return false;
            FShownModal = widget;
            if (!FDue) {
                FDue = true;
                QTimer::singleShot(0, this, [this] { Settle(); });
            }
        } else if (type == QEvent::WindowActivate) {
            std::erase_if(FRecent, [widget](const QPointer<QWidget>& w) { return !w || w == widget; });
            FRecent.insert(FRecent.begin(), widget);
        } else if (!FDue) {
            FDue = true;
            QTimer::singleShot(0, this, [this] { Settle(); });
        }
        return false;
    }
    std::vector<QPointer<QWidget>> FRecent;  // most recently active first
    QPointer<QWidget> FShownModal;           // came up modal, not yet made active
    bool FDue = false;
};

inline void Settle() { Manager::Get().Settle(); }

// The window manager makes the window a click lands on the active one; a
// window that a modal window blocks stays as it is (the modal one keeps the
// activation), and an open popup keeps the mouse to itself.
inline void ActivateOnClick(QWidget* top) {
    QWindow* window = top->windowHandle();
    if (!window || !Ordinary(top) || QApplication::activePopupWidget() ||
        QGuiApplicationPrivate::instance()->isWindowBlocked(window))
        return;
    Activate(top);
}

} // namespace testdriver_wm

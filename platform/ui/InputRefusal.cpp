// The user's presses and keys while the program is busy: eaten before they
// reach a window that asks nothing (see SetInputRefusal).
//
// They are taken where the window system hands them to the window, before
// Qt hands them on to a widget: by then a press would already have moved
// the focus, and a field that loses it commits what it holds, which would
// send it to the unit in the middle of the operation.

#include "platform/ui/Forms.h"
#include "platform/ui/private/FormImpl.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace {

// The form whose window is `window`, if it is one of the program's.
FormWidget* formOf(const QWindow* window) {
    for (TForm* form : LiveForms()) {
        FormWidget* widget = form->formImpl()->form;
        if (widget->alive && widget->windowHandle() == window) return widget;
    }
    return nullptr;
}

// Whether the point of the form's window lies on its menu bar.
bool onMenuBar(FormWidget* form, QPointF at) {
    for (QWidget* w = form->childAt(at.toPoint()); w && w != form; w = w->parentWidget())
        if (qobject_cast<QMenuBar*>(w)) return true;
    return false;
}

class InputRefusal : public QObject {
public:
    std::function<bool()> busy;
    std::function<void()> refused;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                           type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
        if (!mouse && type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::Wheel) return false;
        // A shortcut is looked for with the focused widget before the key
        // reaches the window: it is refused there.
        if (type == QEvent::ShortcutOverride) {
            auto* widget = qobject_cast<QWidget*>(watched);
            auto* form = widget ? dynamic_cast<FormWidget*>(widget->window()) : nullptr;
            if (!form || !form->alive || !refusedNow(form)) return false;
            e->accept();
            return true;
        }
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window) return false;
        // The rest of a press that was eaten is eaten too: a control that
        // acts on the release must not act on half a click. The mark goes
        // with that press: its release, or, where the release went to a
        // window that a modal one has blocked since (Qt drops it there), the
        // window system's word that the button is up (the buttons the next
        // mouse event says are held), at the latest a new press of it. A
        // later click is never eaten for it.
        if (mouse && FEatenButtons) {
            const auto* me = static_cast<QMouseEvent*>(e);
            if (type == QEvent::MouseButtonRelease && (FEatenButtons & me->button())) {
                FEatenButtons &= ~me->button();
                return true;
            }
            FEatenButtons &= me->buttons();
            if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
                FEatenButtons &= ~me->button();
            if (type == QEvent::MouseMove && FEatenButtons) return true;
        }
        if (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) return false;
        FormWidget* form = formOf(window);
        if (!form) return false;
        // A window's menu bar opens as ever: its items are the program's to
        // refuse one by one.
        if (mouse && onMenuBar(form, static_cast<QMouseEvent*>(e)->position())) return false;
        if (!refusedNow(form)) return false;
        e->accept();
        if (mouse) FEatenButtons |= static_cast<QMouseEvent*>(e)->button();
        if (type != QEvent::Wheel && !FRefusedDue) {
            FRefusedDue = true;
            // After the event: what `refused` shows may run a loop of its own.
            QTimer::singleShot(0, this, [this] {
                FRefusedDue = false;
                if (refused) RunHandler(refused);
            });
        }
        return true;
    }

private:
    bool refusedNow(const FormWidget* form) {
        // A disabled window takes nothing anyway.
        if (!form->isEnabled()) return false;
        const TForm* target = form->FForm;
        if (target->AsksNow() || target->Role() == frProgress || target->Role() == frMonitor) return false;
        bool refuse = false;
        if (busy) RunHandler([&] { refuse = busy(); });
        return refuse;
    }

    bool FRefusedDue = false;
    Qt::MouseButtons FEatenButtons;
};

} // namespace

void SetInputRefusal(std::function<bool()> busy, std::function<void()> refused) {
    static InputRefusal* filter = nullptr;
    if (!filter) {
        filter = new InputRefusal;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
    filter->busy = std::move(busy);
    filter->refused = std::move(refused);
}

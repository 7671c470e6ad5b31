// The user's presses and keys while the program is busy: eaten before they
// reach a window that asks nothing (see SetInputRefusal).

#include "platform/ui/Forms.h"
#include "platform/ui/private/FormImpl.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

namespace {

class InputRefusal : public QObject {
public:
    std::function<bool()> busy;
    std::function<void()> refused;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        // The rest of a press that was eaten is eaten too: a control that
        // acts on the release must not act on half a click.
        if (FEatenButtons && (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove)) {
            const auto* mouse = static_cast<QMouseEvent*>(e);
            if (type == QEvent::MouseButtonRelease) {
                if (!(FEatenButtons & mouse->button())) return false;
                FEatenButtons &= ~mouse->button();
            }
            return true;
        }
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                           type == QEvent::KeyPress || type == QEvent::ContextMenu;
        const bool quiet = type == QEvent::Wheel || type == QEvent::ShortcutOverride;
        if (!press && !quiet) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // A window's menu bar opens as ever: its items are the program's to
        // refuse one by one.
        if (!widget || qobject_cast<QMenuBar*>(widget)) return false;
        auto* form = dynamic_cast<FormWidget*>(widget->window());
        if (!form || !form->alive) return false;
        const TForm* target = form->FForm;
        if (target->AsksNow() || target->Role() == frProgress || target->Role() == frMonitor) return false;
        bool refuse = false;
        if (busy) RunHandler([&] { refuse = busy(); });
        if (!refuse) return false;
        // Accepted, so that no shortcut acts on a key it overrides.
        e->accept();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            FEatenButtons |= static_cast<QMouseEvent*>(e)->button();
        if (press && !FRefusedDue) {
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

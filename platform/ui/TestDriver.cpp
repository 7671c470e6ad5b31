#include "platform/ui/TestDriver.h"

#include "platform/ui/private/FormImpl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>

namespace tiro::ui {
extern int gPixelsPerInchOverride;
}

namespace {
QWidget* w(TControl* c) { return c->impl()->widget.data(); }

// A window shown again after it was hidden is not made active by the
// offscreen platform, as a window system would make it; its OnActivate and
// the focus moves inside it (so OnExit) need an active window.
void activate(QWidget* window) {
    window->activateWindow();
    QApplication::processEvents();
    if (!window->isActiveWindow()) QApplication::setActiveWindow(window);
}
Qt::MouseButton qb(TMouseButton b) { return b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton; }
} // namespace

namespace TestDriver {

void ShowForm(TForm* form) {
    form->Show();
    QApplication::processEvents();
    activate(form->formImpl()->form);
}

void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qSleep(1);
    }
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qSleep(1);
    }
    return true;
}

void Click(TControl* c) {
    QWidget* widget = w(c);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    QApplication::processEvents();
}

void ClickAt(TControl* c, int x, int y) {
    QTest::mouseClick(w(c), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    QApplication::processEvents();
}

void ClickInWindow(TForm* form, int x, int y) {
    QWidget* top = form->formImpl()->form;
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, top->mapTo(top->window(), QPoint(x, y)));
    QApplication::processEvents();
}

void MouseDown(TControl* c, int x, int y, TMouseButton b) { QTest::mousePress(w(c), qb(b), Qt::NoModifier, QPoint(x, y)); }
void MouseUp(TControl* c, int x, int y, TMouseButton b) { QTest::mouseRelease(w(c), qb(b), Qt::NoModifier, QPoint(x, y)); }

void MouseMove(TControl* c, int x, int y) {
    // QTest's move does not carry the pressed buttons; send the event directly.
    QWidget* widget = w(c);
    QPointF local(x, y);
    QMouseEvent e(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton,
                  QApplication::mouseButtons() | Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

void MouseMoveWith(TControl* c, int x, int y, TShiftState buttons) {
    Qt::MouseButtons held = Qt::NoButton;
    if (buttons & ssLeft) held |= Qt::LeftButton;
    if (buttons & ssRight) held |= Qt::RightButton;
    if (buttons & ssMiddle) held |= Qt::MiddleButton;
    QWidget* widget = w(c);
    QPointF local(x, y);
    QMouseEvent e(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

void Hover(TControl* c, int x, int y) { QTest::mouseMove(w(c), QPoint(x, y)); QApplication::processEvents(); }

void ClickUpDown(TUpDown* c, int half) {
    QWidget* widget = w(c);
    const QPoint at(widget->width() / 2, half > 0 ? widget->height() / 4 : widget->height() * 3 / 4);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

void Wheel(TControl* c, int x, int y, int delta) {
    QWidget* widget = w(c);
    QPointF local(x, y);
    QWheelEvent e(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &e);
}

void Focus(TWinControl* c) {
    QWidget* widget = w(c);
    activate(widget->window());
    widget->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

bool ChooseItem(TComboBox* c, int index) {
    auto* cb = qobject_cast<QComboBox*>(w(c));
    if (!cb || index < 0 || index >= cb->count()) return false;
    int activations = 0;
    auto counted = QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), [&](int) { ++activations; });
    cb->showPopup();
    // The list ignores a release that comes within a double-click time of
    // its opening, as it would be the end of the click that opened it.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QAbstractItemView* view = cb->view();
    const QModelIndex item = cb->model()->index(index, cb->modelColumn());
    view->scrollTo(item);
    QApplication::processEvents();
    // A list as narrow as its box lays its items out wider than it shows
    // them: click inside what shows.
    const QRect rect = view->visualRect(item).intersected(view->viewport()->rect());
    const QPoint at = rect.center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    QObject::disconnect(counted);
    if (view->isVisible()) cb->hidePopup();
    return activations > 0 && cb->currentIndex() == index;
}

void TypeText(TWinControl* c, const std::string& text) {
    // Characters beyond ASCII have no key of their own here: they arrive as
    // the text of a key press, as an input method gives them.
    for (const QChar ch : QString::fromStdString(text)) {
        if (ch.unicode() < 0x80) QTest::keyClick(w(c), ch.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, w(c), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void KeyDown(TWinControl* c, uint16_t vk, TShiftState shift) {
    const QtKeyStroke k = qtKeyStrokeOf(vk, shift);
    QTest::sendKeyEvent(QTest::Click, w(c), static_cast<Qt::Key>(k.key), k.text, k.mods);
}

void KeypadEnter(TWinControl* c) {
    QTest::sendKeyEvent(QTest::Click, w(c), Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier);
}

void KeyUp(TWinControl* c, uint16_t vk, TShiftState shift) {
    const QtKeyStroke k = qtKeyStrokeOf(vk, shift);
    QTest::sendKeyEvent(QTest::Release, w(c), static_cast<Qt::Key>(k.key), k.text, k.mods);
}

void Tab(TWinControl* from) {
    QWidget* widget = w(from);
    activate(widget->window());
    QWidget* next = widget->nextInFocusChain();
    while (next && next != widget && !(next->focusPolicy() & Qt::TabFocus && next->isVisible() && next->isEnabled()))
        next = next->nextInFocusChain();
    if (next) next->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

void CloseBox(TForm* form) {
    form->formImpl()->form->close();
    QApplication::processEvents();
}

void SetPixelsPerInch(int ppi) { tiro::ui::gPixelsPerInchOverride = ppi; }

bool RenderToPng(TForm* form, const std::string& path) {
    QWidget* widget = form->formImpl()->form;
    QPixmap pm = widget->grab();
    return pm.save(QString::fromStdString(path), "PNG");
}

bool RenderControlToPng(TControl* c, const std::string& path) {
    return w(c)->grab().save(QString::fromStdString(path), "PNG");
}

bool ModalFormShowing() { return QApplication::activeModalWidget() != nullptr; }

} // namespace TestDriver

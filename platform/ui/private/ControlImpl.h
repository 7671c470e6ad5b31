#pragma once
// Qt side of a control. Only files of platform/ui include this.

#include "platform/ui/Controls.h"

#include <QEvent>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <functional>

QString toQ(const std::string& s);
std::string fromQ(const QString& s);
QColor toQColor(TColor c);
QFont toQFont(const TFont& f);
class QKeyEvent;
// Key codes as the key handlers see them. The keypad's plus and minus differ
// from the main keyboard's (VK_ADD, VK_SUBTRACT against VK_OEM_PLUS, VK_OEM_MINUS).
uint16_t virtualKeyOf(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
uint16_t virtualKeyOf(const QKeyEvent* e);
int qtKeyOf(uint16_t vk);
// The key event a key code makes on this keyboard, with Shift as given.
struct QtKeyStroke {
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
};
QtKeyStroke qtKeyStrokeOf(uint16_t vk, TShiftState shift);
TShiftState shiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);

// Routes the widget's input events to the control's event handlers.
class ControlEventFilter : public QObject {
public:
    explicit ControlEventFilter(TControl* control) : QObject(nullptr), FControl(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    TControl* FControl;
    bool FAlive = true;
    // A button is held since a press on the control: the control has the mouse.
    bool FHeld = false;

private:
    void LoseMouse();
};

struct ControlImpl {
    explicit ControlImpl(QWidget* w);
    virtual ~ControlImpl();
    QPointer<QWidget> widget;
    // The filter is a child of the widget; Qt may delete it with a parent widget first.
    QPointer<ControlEventFilter> filter;
    // Widget that receives the input events (the widget itself by default).
    void attach(TControl* control, QWidget* eventSource = nullptr);
    void detach();
    static ControlImpl* of(const TControl* c) { return c->impl(); }
};

// The widget in which a control's children are placed (a form's client area).
QWidget* childHost(TWinControl* parent);
// The same for a control's constructor, where the parent may be missing. A
// widget is best made on its parent: made alone and moved there, it
// resolves its font and palette twice, and a combo box builds its whole
// drop-down list on the way (most of a window's building time).
QWidget* hostFor(TWinControl* parent);

// The Qt widget of a control, as the kind the control created.
template <class W>
W* widgetOf(const TControl* c) {
    return static_cast<W*>(c->impl()->widget.data());
}

// A widget painted by a function of its control.
class PaintedWidget : public QWidget {
public:
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!paint) return;
        QPainter p(this);
        paint(p);
    }
};

/*
 * Puts a plain content widget inside a Qt scroll area and lets the box's handlers see keys and
 * wheel turns before Qt scrolls. The area keeps a pointer back to its box, set in the constructor,
 * and calls the handlers through it. Positions and ranges are not stored here: they are read from
 * the scroll bars, which follow the content's size.
 */
#include "platform/ui/ScrollBox.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/ControlImpl.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
// The area hands keys and wheel turns to its control before scrolling.
class ScrollArea : public QScrollArea {
public:
    TScrollBox* FBox = nullptr;

protected:
    // A wheel turn over the area's frame arrives here rather than through
    // the viewport; both are handled alike.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Wheel) {
            wheelEvent(static_cast<QWheelEvent*>(e));
            return true;
        }
        return QScrollArea::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (FBox && FBox->OnKeyDown) {
            // The handler gets this local variable and can clear it; a key left non-zero goes on
            // to Qt's own scrolling.
            uint16_t key = virtualKeyOf(e);
            RunHandler([&] { FBox->OnKeyDown(FBox, key, shiftOf(e->modifiers())); });
            if (key == 0) {
                e->accept();
                return;
            }
        }
        QScrollArea::keyPressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        if (FBox && FBox->OnMouseWheel) {
            bool handled = false;
            const QPoint p = e->position().toPoint();
            RunHandler([&] {
                // The delta is in eighths of a degree: a common wheel's 15-degree notch gives 120,
                // negative when turned towards the user.
                FBox->OnMouseWheel(FBox, shiftOf(e->modifiers(), e->buttons()), e->angleDelta().y(), TPoint{p.x(), p.y()}, handled);
            });
            if (handled) {
                e->accept();
                return;
            }
        }
        QScrollArea::wheelEvent(e);
    }
};

ScrollArea* newArea() {
    auto* area = new ScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The content must keep the size SetContentSize gives it; a resizable one would be stretched
    // to the viewport. It starts at 0 by 0, so there is nothing to scroll until a size is set.
    area->setWidgetResizable(false);
    area->setFocusPolicy(Qt::StrongFocus);
    auto* content = new QWidget;
    content->resize(0, 0);
    area->setWidget(content);
    return area;
}

QScrollArea* areaOf(const TControl* c) { return widgetOf<QScrollArea>(c); }
} // namespace

TScrollBox::TScrollBox(TComponent* owner, TWinControl* parent)
    : TWinControl(owner, parent, std::make_unique<ControlImpl>(newArea())) {
    // The cast holds because newArea made this widget. Until this line runs FBox is null, which
    // the event handlers check for.
    static_cast<ScrollArea*>(areaOf(this))->FBox = this;
}

void TScrollBox::Apply(const Props& p) {
    ApplyWinControlProps(p);
    // With clNone the palettes stay as they are. Otherwise the viewport is coloured too, since
    // content smaller than the box leaves part of it showing.
    if (p.Color != clNone) {
        areaOf(this)->widget()->setAutoFillBackground(true);
        QPalette pal = areaOf(this)->widget()->palette();
        pal.setColor(QPalette::Window, toQColor(p.Color));
        areaOf(this)->widget()->setPalette(pal);
        areaOf(this)->viewport()->setPalette(pal);
    }
    SetContentSize(p.ContentWidth, p.ContentHeight);
}

void TScrollBox::SetContentSize(int width, int height) { areaOf(this)->widget()->resize(width, height); }

int TScrollBox::VertPosition() const { return areaOf(this)->verticalScrollBar()->value(); }
void TScrollBox::SetVertPosition(int pos) { areaOf(this)->verticalScrollBar()->setValue(pos); }
// Content 500 high in a viewport 200 high gives a range of 300, and setting position 400 then
// stops at 300. Content that fits gives 0.
int TScrollBox::VertRange() const { return areaOf(this)->verticalScrollBar()->maximum(); }
int TScrollBox::HorzPosition() const { return areaOf(this)->horizontalScrollBar()->value(); }
void TScrollBox::SetHorzPosition(int pos) { areaOf(this)->horizontalScrollBar()->setValue(pos); }
int TScrollBox::HorzRange() const { return areaOf(this)->horizontalScrollBar()->maximum(); }

/*
 * Looks up the Qt widgets behind forms and controls to report what is on screen at the moment of
 * the call, and sends a key press or a window move to them. Nothing is remembered between calls,
 * so an answer can go stale once events run. Most functions reach the widget through the control's
 * or form's impl, and hidden or absent widgets mostly give an empty result rather than an error.
 * Positions are in screen coordinates, except the slider thumb and the points passed in, which are
 * relative to the control.
 */
#include "platform/ui/TestScreen.h"

#include "platform/ui/private/ControlImpl.h"
#include "platform/ui/private/FormImpl.h"
#include "platform/ui/private/TestInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QThread>

#include <algorithm>

namespace {

// Takes the first visible message box among the top-level widgets, whether or not it is the active
// window.
QMessageBox* boxUp() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
    return nullptr;
}

// A caption as the user reads it: a single "&" marks the access key and
// does not show; "&&" shows as one "&".
std::string readable(QString text) {
    // The pairs must be parked under a placeholder before single marks are removed, or both halves
    // would vanish. "Save && E&xit" becomes "Save & Exit".
    text.replace(QStringLiteral("&&"), QChar(0x1));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text.toStdString();
}

} // namespace

namespace TestScreen {

std::vector<std::string> MessageBoxButtons() {
    std::vector<std::string> captions;
    QMessageBox* box = boxUp();
    if (!box) return captions;
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : box->buttons())
        if (b->isVisible()) buttons.push_back(b);
    // The box's own list need not follow the layout, so sorting by screen x gives the captions
    // from left to right.
    std::sort(buttons.begin(), buttons.end(),
              [](QAbstractButton* a, QAbstractButton* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
    for (QAbstractButton* b : buttons) captions.push_back(readable(b->text()));
    return captions;
}

TForm* ActiveForm() {
    for (TForm* f : LiveForms())
        if (f->formImpl()->form == QApplication::activeWindow()) return f;
    return nullptr;
}

// With no active window the cast gets null and the answer is false. A box that is visible but not
// active also gives false, though MessageBoxButtons still lists its buttons.
bool MessageBoxActive() { return qobject_cast<QMessageBox*>(QApplication::activeWindow()) != nullptr; }

std::vector<MenuEntry> MenuBarEntries(TForm* form) {
    std::vector<MenuEntry> entries;
    QMenuBar* bar = form->formImpl()->menuBar;
    if (!bar || !bar->isVisible()) return entries;
    for (QAction* a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        MenuEntry entry{readable(a->text())};
        // Each test adds 0 or 1, so a menu with two visible rows, a separator and a hidden row
        // adds 2.
        if (QMenu* menu = a->menu())
            for (QAction* row : menu->actions()) entry.rows += row->isVisible() && !row->isSeparator();
        entries.push_back(entry);
    }
    return entries;
}

std::vector<TControl*> ControlsInUse(TForm* form) {
    std::vector<TControl*> shown;
    QWidget* window = form->formImpl()->form;
    if (!window->isVisible()) return shown;
    for (const auto& c : form->Components()) {
        auto* control = dynamic_cast<TControl*>(c.get());
        if (!control || control == form || !control->impl()) continue;
        QWidget* widget = control->impl()->widget.data();
        // Qt counts a widget as visible only if its ancestors are shown too, so controls on a
        // hidden page drop out. One covered by a sibling still passes; ShowsAt can tell that.
        if (widget && widget->isVisible() && widget->isEnabled() && widget->width() > 0 && widget->height() > 0)
            shown.push_back(control);
    }
    return shown;
}

bool TakesTyping(TEdit* field) {
    auto* line = field && field->impl() ? qobject_cast<QLineEdit*>(field->impl()->widget.data()) : nullptr;
    return line && !line->isReadOnly();
}

// The centre of the thumb in the slider's own coordinates; OnScreen turns it into a screen
// position.
Point SliderThumb(TTrackBar* slider) {
    auto* widget = slider && slider->impl() ? qobject_cast<QSlider*>(slider->impl()->widget.data()) : nullptr;
    if (!widget) return {};
    // The slider's own style option, as it paints itself.
    QStyleOptionSlider option;
    option.initFrom(widget);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = widget->orientation();
    option.maximum = widget->maximum();
    option.minimum = widget->minimum();
    option.tickPosition = widget->tickPosition();
    option.tickInterval = widget->tickInterval();
    // Reads the direction that initFrom copied, so it must run before that is overwritten below. A
    // horizontal, non-inverted slider in a right-to-left layout gives false != true, so its
    // minimum lies at the right.
    option.upsideDown = widget->orientation() == Qt::Horizontal
                            ? widget->invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !widget->invertedAppearance();
    // Mirroring is already folded into upsideDown; leaving right-to-left here would let the style
    // mirror the thumb a second time.
    option.direction = Qt::LeftToRight;
    // With tracking off, the position runs ahead of the value during a drag, so both are passed.
    option.sliderPosition = widget->sliderPosition();
    option.sliderValue = widget->value();
    option.singleStep = widget->singleStep();
    option.pageStep = widget->pageStep();
    if (widget->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    const QRect thumb = widget->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, widget);
    return {thumb.center().x(), thumb.center().y()};
}

TestDriver::Reach KeyToActiveWindow(uint16_t vk, TShiftState shift) {
    // An open popup such as a menu takes the keys while the window behind it can still be the
    // active one, so it is asked first.
    QWidget* target = QApplication::activePopupWidget();
    if (!target) {
        QWidget* active = QApplication::activeWindow();
        if (!active || !active->isVisible()) return TestDriver::Reach::Hidden;
        target = active->focusWidget() ? active->focusWidget() : active;
    }
    const QtKeyStroke k = qtKeyStrokeOf(vk, shift);
    return testdriver_input::KeyTo(target, QTest::Click, k.key, k.text, k.mods, "a key to the active window");
}

TestDriver::Reach DragWindowBy(TForm* form, int dx, int dy) {
    QWidget* window = form->formImpl()->form;
    if (!window->isVisible()) return TestDriver::Reach::Hidden;
    window->move(window->pos() + QPoint(dx, dy));
    // Lets the pending move events be handled before the caller looks at the window again.
    QApplication::processEvents();
    return TestDriver::Reach::Target;
}

// Only the control's centre is tested, so a stay-on-top form covering just an edge gives null. If
// several cover it, the first in LiveForms order is returned, not necessarily the uppermost.
TForm* KeptOnTopOver(TControl* control) {
    QWidget* widget = control->impl()->widget.data();
    if (!widget || !widget->isVisible()) return nullptr;
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    QWidget* own = widget->window();
    for (TForm* f : LiveForms()) {
        QWidget* window = f->formImpl()->form;
        if (window == own || !window->isVisible() || !(window->windowFlags() & Qt::WindowStaysOnTopHint)) continue;
        if (window->frameGeometry().contains(centre)) return f;
    }
    return nullptr;
}

// The area inside the window frame, without title bar or borders.
Box WindowBox(TForm* form) {
    const QWidget* window = form->formImpl()->form;
    const QPoint at = window->mapToGlobal(QPoint(0, 0));
    return {at.x(), at.y(), window->width(), window->height()};
}

namespace {
Box boxOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
} // namespace

Box ScreenArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? boxOf(screen->availableGeometry()) : Box{};
}

bool ShowsAt(TControl* control, int x, int y) {
    QWidget* widget = control && control->impl() ? control->impl()->widget.data() : nullptr;
    if (!widget || !widget->isVisible()) return false;
    QWidget* window = widget->window();
    // childAt sees only this window's children, so other windows lying on top go unnoticed. A hit
    // on a descendant counts as the control, since a composite widget is often covered by its own
    // inner parts.
    QWidget* under = window->childAt(widget->mapTo(window, QPoint(x, y)));
    return under == widget || (under && widget->isAncestorOf(under));
}

Point OnScreen(TControl* control, int x, int y) {
    QWidget* widget = control && control->impl() ? control->impl()->widget.data() : nullptr;
    if (!widget) return {};
    const QPoint at = widget->mapToGlobal(QPoint(x, y));
    return {at.x(), at.y()};
}

namespace {

MessagePlaces placesOf(QLabel* label) {
    MessagePlaces places;
    const QPoint at = label->mapToGlobal(QPoint(0, 0));
    places.text = boxOf(testdriver_input::TextRectOf(label).translated(at));
    places.label = boxOf(QRect(at, label->size()));
    places.view = places.label;
    // A scroll area holds its widget inside a viewport, so the area is the label's grandparent.
    // The view then becomes the area's rectangle, while the label's may be larger and partly
    // scrolled away.
    QWidget* viewport = label->parentWidget();
    if (auto* area = qobject_cast<QScrollArea*>(viewport ? viewport->parentWidget() : nullptr); area && area->widget() == label) {
        places.view = boxOf(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()));
        places.scrolls = true;
    }
    QWidget* window = label->window();
    places.window = boxOf(window->frameGeometry());
    places.screen = boxOf(window->screen()->availableGeometry());
    return places;
}
} // namespace

// Shared edges count as inside: left 10 with width 90 fits an outer box of left 0 and width 100,
// as 100 <= 100.
bool Inside(const Box& inner, const Box& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

MessagePlaces PlacesOf(TLabel* label) { return placesOf(static_cast<QLabel*>(label->impl()->widget.data())); }

MessagePlaces MessageBoxPlaces() {
    QMessageBox* box = boxUp();
    // Looked up by the object name Qt gives the text label, because the box's icon is a QLabel as
    // well.
    auto* label = box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
    return label ? placesOf(label) : MessagePlaces{};
}

// Zero when no event loop runs in the calling thread; each nested loop, such as a modal dialog's
// exec, adds one.
int EventLoopDepth() { return QThread::currentThread()->loopLevel(); }

} // namespace TestScreen

#include "platform/ui/TestDriver.h"

#include "platform/ui/Dialogs.h"

#include "platform/ui/private/BitmapImpl.h"
#include "platform/ui/private/FormImpl.h"
#include "platform/ui/private/MenuImpl.h"
#include "platform/ui/private/MessageFit.h"
#include "platform/ui/private/TestInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBackingStore>
#include <QComboBox>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <climits>

namespace tiro::ui {
extern int gPixelsPerInchOverride;
}

namespace {
QWidget* w(TControl* c) { return c->impl()->widget.data(); }

void activate(QWidget* window) { testdriver_input::Activate(window); }

// Keys typed into the window of `target`, one after the other with
// nothing in between: its focused control takes them.
void typeInto(QWidget* target, const QString& text) {
    // Characters beyond ASCII have no key of their own here: they arrive as
    // the text of a key press, as an input method gives them.
    for (const QChar ch : text) {
        const int key = ch.unicode() < 0x80 ? QTest::asciiToKey(ch.toLatin1()) : Qt::Key_unknown;
        testdriver_input::KeyTo(target, QTest::Click, key, QString(ch), Qt::NoModifier, "a key typed as the window opened",
                                false, true);
    }
    QApplication::processEvents();
}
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

void RunPendingEvents() {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

namespace {
// Notes every paint event the application delivers.
class PaintWatch : public QObject {
public:
    std::vector<std::string> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::string name = watched->objectName().toStdString();
            for (QObject* c : watched->children())
                if (auto* f = dynamic_cast<ControlEventFilter*>(c); f && f->FAlive && f->FControl)
                    name = f->FControl->Name();
            painted.push_back(name.empty() ? watched->metaObject()->className() : name);
        }
        return false;
    }
};
} // namespace

std::vector<std::string> PaintsDuring(const std::function<void()>& act) {
    RunPendingEvents();
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    act();
    RunPendingEvents();
    qApp->removeEventFilter(&watch);
    return watch.painted;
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

bool WaitPainted(TControl* c, int ms) {
    class PaintSeen : public QObject {
    public:
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) seen = true;
            return false;
        }
    } probe;
    QWidget* widget = w(c);
    widget->installEventFilter(&probe);
    widget->update();
    // A paint pass paints the control and its children in one go; what they
    // post runs on the next turn of the loop.
    const bool painted = WaitFor([&] { return probe.seen; }, ms);
    widget->removeEventFilter(&probe);
    QApplication::processEvents();
    return painted;
}

bool ChooseItem(TComboBox* c, int index) {
    auto* cb = qobject_cast<QComboBox*>(w(c));
    if (!cb || index < 0 || index >= cb->count()) return false;
    int activations = 0;
    auto counted = QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), [&](int) { ++activations; });
    // Opened as the user opens it: a click on the box.
    const QPoint opened = cb->rect().center();
    if (testdriver_input::ClickWidget(cb, opened, "a click on the list box " + c->Name()) != Reach::Target) {
        QObject::disconnect(counted);
        return false;
    }
    QAbstractItemView* view = cb->view();
    if (!WaitFor([view] { return view->isVisible(); }, 1000)) {
        QObject::disconnect(counted);
        return false;
    }
    const QModelIndex item = cb->model()->index(index, cb->modelColumn());
    view->scrollTo(item);
    QApplication::processEvents();
    // A list as narrow as its box lays its items out wider than it shows
    // them: click inside what shows.
    const QRect rect = view->visualRect(item).intersected(view->viewport()->rect());
    // For a double-click time after the opening press the list takes a
    // release within a few pixels of it as the end of that click; the
    // pointer goes to the point of the item farthest from the box's centre,
    // and waits only when even that is as close.
    QWidget* port = view->viewport();
    auto away = [&](QPoint p) { return (port->mapToGlobal(p) - cb->mapToGlobal(opened)).manhattanLength(); };
    QPoint at = rect.center();
    for (QPoint p : {QPoint(rect.left() + 2, rect.center().y()), QPoint(rect.right() - 2, rect.center().y())})
        if (away(p) > away(at)) at = p;
    if (away(at) < 12) QTest::qWait(QApplication::doubleClickInterval() + 50);
    // The pointer passes over the item first, as a hand moves it.
    testdriver_input::MoveOver(port, at, "the pointer over an item of " + c->Name());
    testdriver_input::ClickWidget(port, at, "a click on an item of " + c->Name());
    QObject::disconnect(counted);
    if (view->isVisible()) cb->hidePopup();
    return activations > 0 && cb->currentIndex() == index;
}

void TypeTextOnShow(TForm* form, const std::string& text) {
    // Seen before the form's own show handling; the keys are queued so that
    // they come right after it, before the window system's activation, which
    // is handled after the queued events.
    class OnShow : public QObject {
    public:
        OnShow(QWidget* form, QString text) : QObject(form), FText(std::move(text)) {}
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (watched != parent() || e->type() != QEvent::Show) return false;
            QPointer<QWidget> top = static_cast<QWidget*>(parent());
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [top, text = FText] {
                    if (!top) return;
                    typeInto(top->focusWidget() ? top->focusWidget() : top.data(), text);
                },
                Qt::QueuedConnection);
            deleteLater();
            parent()->removeEventFilter(this);
            return false;
        }

    private:
        QString FText;
    };
    QWidget* top = form->formImpl()->form;
    top->installEventFilter(new OnShow(top, QString::fromStdString(text)));
}

void SwitchAwayAndBack() {
    QWidget* was = QApplication::activeWindow();
    {
        QWidget other;
        other.setWindowTitle(QStringLiteral("Another program"));
        other.resize(200, 100);
        other.show();
        activate(&other);
    }
    QApplication::processEvents();
    if (was && was->isVisible()) activate(was);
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

} // namespace TestDriver

QRect testdriver_input::TextRectOf(const QLabel* label) {
    const int flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())) |
                      (label->wordWrap() ? Qt::TextWordWrap : 0);
    return QFontMetrics(label->font()).boundingRect(LabelTextBox(label), flags, label->text());
}

namespace TestDriver {

std::vector<std::string> ClippedLabels(TForm* form) {
    // A text may pass its box by its last pixel column: that is the blank
    // bearing after its last letter, not ink.
    constexpr int kBearing = 1;
    std::vector<std::string> clipped;
    QWidget* window = form->formImpl()->form;
    for (const auto& c : form->Components()) {
        auto* control = dynamic_cast<TControl*>(c.get());
        if (!control || !w(control)->isVisibleTo(window)) continue;
        // A check box or radio button writes its caption beside its mark.
        if (auto* b = qobject_cast<QAbstractButton*>(w(control));
            b && (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) && !b->text().isEmpty()) {
            QStyleOptionButton option;
            option.initFrom(b);
            option.text = b->text();
            const bool radio = qobject_cast<QRadioButton*>(b);
            const QRect room =
                b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, b);
            const QRect text = QFontMetrics(b->font()).boundingRect(room, Qt::AlignLeft | Qt::AlignVCenter, b->text());
            if (text.width() > room.width() + kBearing) clipped.push_back(control->Name());
            continue;
        }
        auto* l = qobject_cast<QLabel*>(w(control));
        if (!l || l->text().isEmpty()) continue;
        TControl* label = control;
        const QWidget* parent = l->parentWidget();
        // A label placed wholly outside its parent is hidden on purpose.
        if (parent && !parent->rect().intersects(l->geometry())) continue;
        const QRect box = LabelTextBox(l);
        const QRect text = testdriver_input::TextRectOf(l);
        const QRect shown = text.intersected(box).translated(l->pos());
        const bool wider = text.width() > box.width() + kBearing;
        // One line taller than its box still shows its letters; a wrapped
        // text taller than its box loses whole lines.
        const bool taller = l->wordWrap() && text.height() > box.height();
        const bool pastParent = parent && (shown.left() < -kBearing || shown.right() > parent->width() - 1 + kBearing);
        if (wider || taller || pastParent) clipped.push_back(label->Name());
    }
    return clipped;
}

TColor RenderedPixel(TControl* c, int x, int y) {
    const QColor p = w(c)->grab().toImage().pixelColor(x, y);
    return RGBColor(p.red(), p.green(), p.blue());
}

namespace {
// The image the window system paints the control's window into, if it keeps one.
const QImage* windowImage(QWidget* widget) {
    QBackingStore* store = widget->window()->backingStore();
    if (store == nullptr || store->paintDevice() == nullptr || store->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    return static_cast<const QImage*>(store->paintDevice());
}
} // namespace

TColor ScreenPixel(TControl* c, int x, int y) {
    QWidget* widget = w(c);
    const QImage* image = windowImage(widget);
    const QPoint at = widget->mapTo(widget->window(), QPoint(x, y));
    if (image == nullptr || !image->valid(at)) return clNone;
    const QRgb p = image->pixel(at);
    return RGBColor(qRed(p), qGreen(p), qBlue(p));
}

int PixelsUnlikeOwnRendering(TControl* c, const std::string& png) {
    QWidget* widget = w(c);
    const QImage* image = windowImage(widget);
    if (image == nullptr) return -1;
    const QRect place(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    const QImage screen = image->copy(place).convertToFormat(QImage::Format_RGB32);
    const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (own.size() != screen.size()) return -1;
    // Dimmed, so that the marks stand out.
    QImage marks = own.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    {
        QPainter dim(&marks);
        dim.fillRect(marks.rect(), QColor(0, 0, 0, 160));
    }
    int differing = 0;
    for (const QRect& r : widget->visibleRegion())
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (screen.pixel(x, y) != own.pixel(x, y)) {
                    ++differing;
                    marks.setPixel(x, y, qRgb(255, 0, 0));
                }
    if (!png.empty()) {
        constexpr int kGap = 8;
        QImage sheet(3 * screen.width() + 2 * kGap, screen.height(), QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        p.drawImage(0, 0, screen);
        p.drawImage(screen.width() + kGap, 0, own);
        p.drawImage(2 * (screen.width() + kGap), 0, marks);
        p.end();
        sheet.save(QString::fromStdString(png), "PNG");
    }
    return differing;
}

namespace {
// A paint engine that keeps the texts drawn through it and draws nothing.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<DrawnText> texts;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        // Coordinates reach the engine untransformed (it claims to transform them itself).
        const QPoint p = state->transform().map(at).toPoint();
        const QColor c = state->pen().color();
        texts.push_back({item.text().toStdString(), p.x(), p.y(), RGBColor(c.red(), c.green(), c.blue())});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
};

class TextRecording : public QPaintDevice {
public:
    explicit TextRecording(QSize size) : FSize(size) {}
    ~TextRecording() override = default;
    QPaintEngine* paintEngine() const override { return &FEngine; }
    const std::vector<DrawnText>& Texts() const { return FEngine.texts; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return FSize.width();
        case PdmHeight: return FSize.height();
        case PdmWidthMM: return FSize.width() * 254 / 960;
        case PdmHeightMM: return FSize.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize FSize;
    mutable TextRecorder FEngine;
};
} // namespace

std::vector<DrawnText> TextsDrawn(TControl* c) {
    QWidget* widget = w(c);
    TextRecording recording(widget->size());
    widget->render(&recording, QPoint(), QRegion(), QWidget::DrawChildren);
    return recording.Texts();
}

// ---- menus

namespace {
// A menu text as the user reads it: access-key marks taken out.
std::string plainText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') out += u'&', ++i;
            continue;
        }
        out += text[i];
    }
    return out.toStdString();
}

QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

std::vector<QAction*> visibleRows(QMenu* menu) {
    std::vector<QAction*> rows;
    for (QAction* a : menu->actions())
        if (a->isVisible()) rows.push_back(a);
    return rows;
}

// Where the keyboard's keys go in the form: its focused widget, else the form.
QWidget* keyTarget(TForm* form) {
    QWidget* window = form->formImpl()->form;
    QWidget* focused = QApplication::focusWidget();
    return focused && focused->window() == window ? focused : window;
}
} // namespace

bool ClickMenuBar(TForm* form, const std::string& caption) {
    QMenuBar* bar = form->formImpl()->menuBar;
    if (!bar || !bar->isVisible()) return false;
    for (QAction* a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator() || plainText(a->text()) != caption) continue;
        const QRect place = bar->actionGeometry(a);
        if (place.isEmpty()) return false;
        return testdriver_input::ClickWidget(bar, place.center(), "a click on the menu bar's " + caption) ==
               Reach::Target;
    }
    return false;
}

std::vector<MenuRow> OpenMenuRows() {
    std::vector<MenuRow> rows;
    QMenu* menu = openMenu();
    if (!menu) return rows;
    for (QAction* a : visibleRows(menu))
        rows.push_back({a->isSeparator() ? std::string() : plainText(a->text()), a->isSeparator(), a->isEnabled(),
                        a->isChecked(), menu->activeAction() == a});
    return rows;
}

bool ClickOpenMenuRow(int row) {
    QMenu* menu = openMenu();
    if (!menu) return false;
    const std::vector<QAction*> rows = visibleRows(menu);
    if (row < 0 || row >= static_cast<int>(rows.size())) return false;
    const QPoint at = menu->actionGeometry(rows[static_cast<std::size_t>(row)]).center();
    // The pointer passes over the row before the click, as a hand moves it.
    testdriver_input::MoveOver(menu, at, "the pointer over a menu row");
    return testdriver_input::ClickWidget(menu, at, "a click on a menu row") == Reach::Target;
}

bool ChooseMenuItem(const std::string& caption) {
    const std::vector<MenuRow> rows = OpenMenuRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].separator && rows[i].caption == caption) return ClickOpenMenuRow(static_cast<int>(i));
    return false;
}

bool ChooseMenu(TForm* form, const std::vector<std::string>& path) {
    if (path.empty() || !ClickMenuBar(form, path[0])) return false;
    for (std::size_t i = 1; i < path.size(); ++i)
        if (!ChooseMenuItem(path[i])) return false;
    return true;
}

void TapAlt(TForm* form) {
    // Alt alone, handed over by the window system, does not put Qt's menu
    // bar in keyboard mode on the offscreen platform (it does on a desktop):
    // the key goes straight to the focused control, once the window is
    // known to take keys at all.
    QWidget* target = keyTarget(form);
    if (testdriver_input::Unreached(target, "Alt")) return;
    QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(target, Qt::Key_Alt, Qt::NoModifier);
    QApplication::processEvents();
}

void MenuKey(TForm* form, uint16_t vk, TShiftState shift) {
    Qt::KeyboardModifiers m;
    if (shift & ssShift) m |= Qt::ShiftModifier;
    if (shift & ssCtrl) m |= Qt::ControlModifier;
    if (shift & ssAlt) m |= Qt::AltModifier;
    QWidget* target = openMenu() ? static_cast<QWidget*>(openMenu()) : keyTarget(form);
    testdriver_input::KeyTo(target, QTest::Click, qtKeyOf(vk), QString(), m, "a key in the menus");
}

std::string MenuBarHighlight(TForm* form) {
    QMenuBar* bar = form->formImpl()->menuBar;
    QAction* active = bar ? bar->activeAction() : nullptr;
    return active ? plainText(active->text()) : std::string();
}

bool MenuOpen() { return openMenu() != nullptr; }

void CloseMenus() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QApplication::processEvents();
}

bool RenderOpenMenuToPng(const std::string& path) {
    QMenu* menu = openMenu();
    return menu && menu->grab().save(QString::fromStdString(path), "PNG");
}

std::string TitleBarText(TForm* form) {
    const QString title = form->formImpl()->form->windowTitle();
    // The display name falls back to the application name when none was
    // set; a set one stays when the application name changes.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name + QChar(0x01));
    const QString display = QGuiApplication::applicationDisplayName();
    const bool displaySet = display != QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name);
    if (!displaySet || display.isEmpty() || title.endsWith(display)) return title.toStdString();
    if (title.isEmpty()) return display.toStdString();
    return (title + QString::fromUtf8(" \xe2\x80\x94 ") + display).toStdString();
}

bool ModalFormShowing() { return QApplication::activeModalWidget() != nullptr; }

namespace {
QMessageBox* messageBoxUp() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
    return nullptr;
}
} // namespace

std::string MessageBoxText() {
    QMessageBox* box = messageBoxUp();
    return box ? box->text().toStdString() : std::string();
}

Reach ClickMessageBoxButton(const std::string& caption) {
    const std::string what = "a click on the message box's " + caption;
    QMessageBox* box = messageBoxUp();
    if (!box) return testdriver_input::Miss(Reach::Hidden, what + " went nowhere: no message box is up");
    for (QAbstractButton* button : box->buttons())
        if (plainText(button->text()) == caption) return testdriver_input::ClickWidget(button, button->rect().center(), what);
    return testdriver_input::Miss(Reach::Hidden, what + " went nowhere: \"" + box->text().toStdString() + "\" has no such button");
}

bool RenderMessageBoxToPng(const std::string& path) {
    QMessageBox* box = messageBoxUp();
    return box && box->grab().save(QString::fromStdString(path), "PNG");
}

Reach MessageBoxKey(uint16_t vk) {
    const std::string what = "a key in the message box";
    QMessageBox* box = messageBoxUp();
    if (!box) return testdriver_input::Miss(Reach::Hidden, what + " went nowhere: no message box is up");
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    return testdriver_input::KeyTo(target, QTest::Click, qtKeyOf(vk), QString(), Qt::NoModifier, what);
}

std::string WindowsOnScreen() {
    std::string out;
    auto add = [&out](const std::string& line) { out += (out.empty() ? "" : ", ") + line; };
    for (TForm* f : LiveForms())
        if (f->Visible())
            add((f->Name().empty() ? f->Caption() : f->Name()) + (TForm::Held() == f ? " (held)" : f->Modal() ? " (modal)" : ""));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible() && !dynamic_cast<FormWidget*>(top)) {
            const auto* box = qobject_cast<QMessageBox*>(dialog);
            add("\"" + (box ? box->text() : dialog->windowTitle()).toStdString() + "\" (modal)");
        }
    return out.empty() ? "none" : out;
}

namespace {
// Goes with the application.
QPointer<QTimer>& rescueTimer() {
    static QPointer<QTimer> timer;
    return timer;
}
} // namespace

void ArmRescue(std::chrono::milliseconds after, std::function<void(const std::string& windows)> fail) {
    DialogSeam::SetRescuing(false);
    auto& timer = rescueTimer();
    if (!timer) timer = new QTimer(QCoreApplication::instance());
    timer->stop();
    QObject::disconnect(timer, nullptr, nullptr, nullptr);
    // Once due, it goes on ending every wait the test still starts, each
    // half second, until disarmed: the test runs to its end.
    QObject::connect(timer, &QTimer::timeout, [timer = timer.data(), fail = std::move(fail)] {
        if (timer->isSingleShot() && fail) fail(WindowsOnScreen());
        timer->setSingleShot(false);
        timer->setInterval(500);
        DialogSeam::SetRescuing(true);
        EndEveryWaitForRescue();
    });
    timer->setSingleShot(true);
    timer->start(static_cast<int>(after.count()));
}

void DisarmRescue() {
    if (auto& timer = rescueTimer()) timer->stop();
    DialogSeam::SetRescuing(false);
}

std::optional<std::chrono::milliseconds> RescueDueIn() {
    const QPointer<QTimer>& timer = rescueTimer();
    if (!timer || !timer->isActive() || !timer->isSingleShot()) return std::nullopt;
    return std::chrono::milliseconds(timer->remainingTime());
}

void TextOutPlain(TBitmap& bitmap, int x, int y, const std::string& text) {
    TCanvas& c = bitmap.Canvas();
    QPainter* p = bitmap.impl()->painter.get();
    const QFont f = toQFont(c.Font);
    p->setFont(f);
    const QFontMetrics fm(f);
    if (c.Brush.Style != bsClear) p->fillRect(x, y, fm.horizontalAdvance(toQ(text)), fm.height(), toQColor(c.Brush.Color));
    p->setPen(toQColor(c.Font.Color));
    p->drawText(x, y + fm.ascent(), toQ(text));
}

} // namespace TestDriver

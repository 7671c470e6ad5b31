/*
 * Builds the simple controls on Qt widgets: each visible control hands a new widget to a
 * ControlImpl, attaches itself, and copies its Props in Apply. Shapes and paint boxes draw from a
 * callback that reads the control's fields at paint time, so a setter stores a value and asks for
 * a repaint. The up-down is split in two: its widget turns presses, repeats and keys into Step
 * calls, while the TUpDown owns the position and the held half. Program handlers are run through
 * RunHandler.
 */
#include "platform/ui/ExtCtrls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/CanvasBackend.h"
#include "platform/ui/private/ControlImpl.h"
#include "platform/ui/private/Pictures.h"

#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>


// ---- TImage

namespace {
// Decodes its picture when it is first shown or painted: most windows stay
// hidden for the whole session, and decoding their artwork at start-up cost
// more than building them.
class PictureLabel : public QLabel {
public:
    // Source still to be decoded; empty when there is nothing left to do.
    std::string pending;

    void decodePending() {
        const std::string source = std::move(pending);
        // Emptied before setPixmap, so an event arriving during that call finds nothing to decode
        // again. The explicit clear is needed because a moved-from string has no guaranteed
        // content.
        pending.clear();
        setPixmap(SharedPixmap(source));
    }

protected:
    bool event(QEvent* e) override {
        // Decoding precedes the base handling, so the paint that triggered it already draws the
        // picture.
        if (!pending.empty() && (e->type() == QEvent::Show || e->type() == QEvent::Paint)) decodePending();
        return QLabel::event(e);
    }
};
} // namespace

TImage::TImage(TComponent* owner, TWinControl* parent) : TControl(owner, parent, std::make_unique<ControlImpl>(new PictureLabel)) {
    FImpl->attach(this);
    widgetOf<QLabel>(this)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TImage::Apply(const Props& p) {
    ApplyControlProps(p);
    widgetOf<QLabel>(this)->setScaledContents(p.Stretch);
    if (!p.Picture.empty()) LoadPicture(p.Picture);
}

// True means that the picture's size could be read; the decoding itself may come later. On failure
// the label keeps the picture it had.
bool TImage::LoadPicture(const std::string& source) {
    const QSize size = SharedPictureSize(source);
    if (size.isEmpty()) return false;
    auto* l = widgetOf<PictureLabel>(this);
    l->pending = source;
    if (l->isVisible()) l->decodePending();
    // One zero side is enough to take the picture's whole size: a 0 x 40 label given a 32 x 32
    // picture becomes 32 x 32. A label with both sides set keeps its size.
    if (l->width() == 0 || l->height() == 0) l->resize(size);
    return true;
}

bool TImage::HasPicture() const {
    auto* l = widgetOf<PictureLabel>(this);
    // A picture waiting to be decoded counts too, so a hidden image answers the same as a visible
    // one.
    return !l->pending.empty() || !l->pixmap().isNull();
}

void TImage::AlignClient() {
    if (auto* w = FImpl->widget.data(); w && w->parentWidget()) w->setGeometry(w->parentWidget()->rect());
}

// ---- TShape

TShape::TShape(TComponent* owner, TWinControl* parent) : TControl(owner, parent, std::make_unique<ControlImpl>(new PaintedWidget)) {
    FImpl->attach(this);
    widgetOf<PaintedWidget>(this)->paint = [this](QPainter& p) {
        QWidget* w = FImpl->widget;
        TCanvasBackend backend(&p);
        TCanvas canvas(&backend);
        canvas.Pen = FPen;
        canvas.Brush = FBrush;
        // Half the pen's width, rounded down, keeps the outline inside the widget, since a stroke
        // is centred on its path: pen 5 gives an inset of 2, pen 1 gives 0.
        int pw = std::max(1, FPen.Width) / 2;
        int x1 = pw, y1 = pw, x2 = w->width() - pw + (FPen.Width > 1 ? 0 : 0), y2 = w->height() - pw;
        if (FShape == stSquare || FShape == stCircle || FShape == stRoundSquare) {
            // The largest centred square: in a 100 x 60 widget with pen 1, s is 60 and x runs from
            // 20 to 80.
            int s = std::min(x2 - x1, y2 - y1);
            x1 = (w->width() - s) / 2;
            y1 = (w->height() - s) / 2;
            x2 = x1 + s;
            y2 = y1 + s;
        }
        if (FShape == stEllipse || FShape == stCircle) canvas.Ellipse(x1, y1, x2, y2);
        else canvas.Rectangle(x1, y1, x2, y2);
    };
}

void TShape::Apply(const Props& p) {
    ApplyControlProps(p);
    FShape = p.Shape;
    FPen = p.Pen;
    FBrush = p.Brush;
    Invalidate();
}

void TShape::SetBrushColor(TColor c) {
    FBrush.Color = c;
    Invalidate();
}

void TShape::SetPenColor(TColor c) {
    FPen.Color = c;
    Invalidate();
}

// ---- TPaintBox

TPaintBox::TPaintBox(TComponent* owner, TWinControl* parent)
    : TControl(owner, parent, std::make_unique<ControlImpl>(new PaintedWidget)) {
    FImpl->attach(this);
    // Without tracking, Qt reports mouse moves only while a button is down.
    widgetOf<PaintedWidget>(this)->setMouseTracking(true);
    widgetOf<PaintedWidget>(this)->paint = [this](QPainter& p) {
        // Looked up at each paint, so the handler may be set or replaced at any time. The canvas
        // lives on this stack frame: a handler must not keep a reference to it.
        if (!OnPaint) return;
        TCanvasBackend backend(&p);
        TCanvas canvas(&backend);
        RunHandler([&] { OnPaint(this, canvas); });
    };
}

void TPaintBox::Apply(const Props& p) {
    ApplyControlProps(p);
    OnPaint = p.OnPaint;
}

// ---- TTimer

struct TTimer::Impl {
    QTimer timer;
};

TTimer::TTimer(TComponent* owner) : TComponent(owner), FImpl(std::make_unique<Impl>()) {
    QObject::connect(&FImpl->timer, &QTimer::timeout, [this] {
        if (OnTimer) RunHandler([&] { OnTimer(this); });
    });
}

TTimer::~TTimer() { FImpl->timer.stop(); }

void TTimer::Apply(const Props& p) {
    OnTimer = p.OnTimer;
    SetPrecise(p.Precise);
    // The interval goes before the enabling, so a new timer starts once, with the right interval,
    // instead of starting at the old one and then restarting.
    SetInterval(p.Interval);
    SetEnabled(p.Enabled);
}

void TTimer::SetEnabled(bool v) {
    // Enabling a timer that runs already changes nothing: its interval is not
    // restarted (a one-shot started twice still fires at the first time).
    if (v == FEnabled) return;
    FEnabled = v;
    // An interval of 0 is not passed to Qt, which would fire on every pass of the event loop. The
    // timer then counts as enabled but waits for SetInterval to bring a positive value.
    if (v && FInterval > 0) FImpl->timer.start(static_cast<int>(FInterval));
    else FImpl->timer.stop();
}

void TTimer::SetInterval(unsigned ms) {
    // A changed interval starts counting from now; the same one changes nothing.
    if (ms == FInterval) return;
    FInterval = ms;
    if (FEnabled && ms > 0) FImpl->timer.start(static_cast<int>(ms));
}

void TTimer::SetPrecise(bool v) { FImpl->timer.setTimerType(v ? Qt::PreciseTimer : Qt::CoarseTimer); }

void TTimer::Restart() {
    // Also turns on a disabled timer, and goes round SetEnabled because that returns early for one
    // already running.
    FEnabled = true;
    if (FInterval > 0) FImpl->timer.start(static_cast<int>(FInterval));
}

// ---- TUpDown

struct UpDownAccess {
    static int held(const TUpDown* u) { return u->FHeldHalf; }
    // The sunken look is drawn from the held half, so each change of it asks for a repaint.
    static void hold(TUpDown* u, int half) {
        u->FHeldHalf = half;
        u->Invalidate();
    }
};

namespace {
// Both arrow halves drawn, the held one sunken; the press, its repeat while
// held, the arrow keys and the wheel are handled here.
class UpDownWidget : public QWidget {
public:
    explicit UpDownWidget(TUpDown* owner) : FOwner(owner) {
        FRepeat.setSingleShot(false);
        QObject::connect(&FRepeat, &QTimer::timeout, [this] {
            // The first timeout comes after the long delay and switches to the short interval: a
            // held arrow steps at 0, 400, 480, 560 ms and so on.
            FRepeat.setInterval(kRepeatMs);
            if (int half = UpDownAccess::held(FOwner)) FOwner->Step(half);
        });
    }

protected:
    // Held down, the arrow repeats after a pause, as the window system's does.
    static constexpr int kDelayMs = 400, kRepeatMs = 80;

    // Splits at the same row as paintEvent: with height 21, rows 0 to 9 step up and rows 10 to 20
    // step down.
    int halfAt(QPoint p) const { return p.y() < height() / 2 ? +1 : -1; }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const int half = halfAt(e->position().toPoint());
        // Holding and starting the repeat come before Step, because its handlers may hide or
        // disable this widget. The release that follows must find the timer running to stop it;
        // started afterwards, it would repeat with no press.
        UpDownAccess::hold(FOwner, half);
        FRepeat.start(kDelayMs);
        FOwner->Step(half);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        release();
    }
    // A widget hidden or disabled under the mouse may not see the button come up, so the press
    // ends here.
    void hideEvent(QHideEvent*) override { release(); }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::EnabledChange && !isEnabled()) release();
        QWidget::changeEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // A key held down repeats through the keyboard's own events; neither the repeat timer nor
        // the sunken look is involved.
        if (e->key() == Qt::Key_Up) FOwner->Step(+1);
        else if (e->key() == Qt::Key_Down) FOwner->Step(-1);
        else QWidget::keyPressEvent(e);
    }
    // Ignoring the event lets Qt offer it to the parent, which may scroll.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int h = height(), w = width(), mid = h / 2;
        paintHalf(p, QRect(0, 0, w, mid), +1);
        paintHalf(p, QRect(0, mid, w, h - mid), -1);
    }

private:
    void release() {
        FRepeat.stop();
        if (UpDownAccess::held(FOwner)) UpDownAccess::hold(FOwner, 0);
    }

    void paintHalf(QPainter& p, QRect r, int half) {
        const bool sunken = UpDownAccess::held(FOwner) == half;
        const QPalette& pal = palette();
        p.fillRect(r, pal.color(QPalette::Button));
        const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
        p.setPen(sunken ? dark : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(sunken ? light : dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        // A small filled triangle pointing the way the half steps.
        const int size = std::max(2, std::min(r.width() - 6, r.height() - 4) / 2 + 1);
        const QPointF c = QRectF(r).center() + (sunken ? QPointF(1, 1) : QPointF(0, 0));
        // Negative dy points the triangle up: with size 4 the upper half has dy -2, so the base
        // lies 2 below the centre and the tip 2 above.
        const double dy = half > 0 ? -size / 2.0 : size / 2.0;
        QPolygonF tri{QPointF(c.x() - size, c.y() - dy), QPointF(c.x() + size, c.y() - dy), QPointF(c.x(), c.y() + dy)};
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? pal.color(QPalette::ButtonText) : dark);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawPolygon(tri);
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    TUpDown* FOwner;
    QTimer FRepeat;
};
} // namespace

// The widget receives `this` before the TUpDown is fully built, so its constructor may only store
// the pointer.
TUpDown::TUpDown(TComponent* owner, TWinControl* parent)
    : TWinControl(owner, parent, std::make_unique<ControlImpl>(new UpDownWidget(this))) {
    FImpl->attach(this);
    SetTabStop(true);
}

void TUpDown::Apply(const Props& p) {
    ApplyWinControlProps(p);
    FMin = p.Min;
    // std::clamp needs Min <= Max, so a reversed range collapses onto Min: 10 and 5 become 10 and
    // 10. The position is then written directly, without asking the handler.
    FMax = std::max(p.Min, p.Max);
    FIncrement = std::max(1, p.Increment);
    FPosition = std::clamp(p.Position, FMin, FMax);
    OnChangingEx = p.OnChangingEx;
    OnButtonClick = p.OnButtonClick;
}

namespace {
// The direction an up-down reports for a request to go from `from` to `to`:
// none when it would leave the range.
int directionOf(int from, int to, int min, int max) {
    if ((to < min && to < from) || (to > max && to > from)) return updNone;
    return to > from ? updUp : to < from ? updDown : updNone;
}
} // namespace

// The change is allowed unless the handler clears `allow`. FAsking is set just around the handler
// and sends a nested SetPosition down its short path.
bool TUpDown::AskChange(int value, int direction) {
    bool allow = true;
    if (!OnChangingEx) return allow;
    FAsking = true;
    RunHandler([&] { OnChangingEx(this, allow, value, direction); });
    FAsking = false;
    return allow;
}

void TUpDown::SetPosition(int v) {
    // The handler setting this up-down's own position while it is asked is
    // not asked again: that would only come back to it without end. The
    // position it sets is the one that stands after the step.
    if (FAsking) {
        FSetWhileAsking = true;
        FPosition = std::clamp(v, FMin, FMax);
        return;
    }
    if (v == FPosition) return;
    FSetWhileAsking = false;
    // The handler is asked about the unlimited value; limiting comes after. From 95 with Max 100,
    // setting 105 asks about 105 with updNone and then stands at 100.
    if (AskChange(v, directionOf(FPosition, v, FMin, FMax)) && !FSetWhileAsking) FPosition = std::clamp(v, FMin, FMax);
}

void TUpDown::Step(int direction) {
    if (!Enabled()) return;
    // A step that would overshoot does not move at all, unlike SetPosition: from 95 with Increment
    // 10 and Max 100, the handler is asked about 105 with updNone and the position stays 95.
    const int next = FPosition + (direction > 0 ? FIncrement : -FIncrement);
    const int reported = directionOf(FPosition, next, FMin, FMax);
    FSetWhileAsking = false;
    if (!AskChange(next, reported)) return;
    // A handler that put the up-down on a position of its own (a step
    // trigger following the value it steps) keeps it there.
    if (reported != updNone && !FSetWhileAsking) FPosition = std::clamp(next, FMin, FMax);
    // Runs after any step not refused, including one at the end of the range that left the
    // position where it was.
    if (OnButtonClick) RunHandler([&] { OnButtonClick(this, direction > 0 ? btNext : btPrev); });
}

// ---- TProgressBar

TProgressBar::TProgressBar(TComponent* owner, TWinControl* parent)
    : TControl(owner, parent, std::make_unique<ControlImpl>(new QProgressBar)) {
    FImpl->attach(this);
    widgetOf<QProgressBar>(this)->setTextVisible(false);
}

void TProgressBar::Apply(const Props& p) {
    ApplyControlProps(p);
    FMin = p.Min;
    FMax = p.Max;
    FPosition = p.Position;
    Changed();
}

void TProgressBar::SetMin(int v) {
    FMin = v;
    Changed();
}
void TProgressBar::SetMax(int v) {
    FMax = v;
    Changed();
}
void TProgressBar::SetPosition(int v) {
    FPosition = v;
    Changed();
}

// The fields keep what was set and only the widget gets limited values: position 150 with Max 100
// shows 100, and shows 150 once Max becomes 200. The range goes first because QProgressBar ignores
// a value outside its current one.
void TProgressBar::Changed() {
    auto* bar = widgetOf<QProgressBar>(this);
    bar->setRange(FMin, std::max(FMin, FMax));
    bar->setValue(std::clamp(FPosition, FMin, std::max(FMin, FMax)));
}

void TAdvProgressBar::Changed() {
    TProgressBar::Changed();
    int span = std::max(1, FMax - FMin);
    // Whole per cent, rounded down: Min 20, Max 220 and position 160 give 140 * 100 / 200 = 70,
    // the first amber value. The span of at least 1 avoids dividing by zero on an empty range.
    int percent = (FPosition - FMin) * 100 / span;
    TColor c = percent >= 90 ? RGBColor(220, 60, 40) : percent >= 70 ? RGBColor(230, 170, 40) : RGBColor(60, 140, 220);
    auto* bar = widgetOf<QProgressBar>(this);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Highlight, toQColor(c));
    bar->setPalette(pal);
}

// ---- TStatusBar

TStatusBar::TStatusBar(TComponent* owner, TWinControl* parent)
    : TControl(owner, parent, std::make_unique<ControlImpl>(new QStatusBar)) {
    FImpl->attach(this);
    widgetOf<QStatusBar>(this)->setSizeGripEnabled(false);
}

void TStatusBar::Apply(const Props& p) {
    ApplyControlProps(p);
    SetSimpleText(p.SimpleText);
}

void TStatusBar::SetSimpleText(const std::string& text) {
    // Kept here because the widget's message is a temporary one that Qt can clear; SimpleText
    // reads this copy.
    FText = text;
    widgetOf<QStatusBar>(this)->showMessage(toQ(text));
}

void TStatusBar::AlignBottom() {
    QWidget* w = FImpl->widget;
    if (!w || !w->parentWidget()) return;
    // At least 19 pixels high: a hint of 16 in a parent 300 high puts the bar at y 281. The
    // parent's size is taken as it is at this call.
    int h = std::max(19, w->sizeHint().height());
    QRect r = w->parentWidget()->rect();
    w->setGeometry(0, r.height() - h, r.width(), h);
}

#include "platform/ui/ExtCtrls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/CanvasBackend.h"
#include "platform/ui/private/ControlImpl.h"

#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>


// ---- TImage

TImage::TImage(TComponent* owner, TWinControl* parent) : TControl(owner, parent, std::make_unique<ControlImpl>(new QLabel)) {
    FImpl->attach(this);
    widgetOf<QLabel>(this)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TImage::Apply(const Props& p) {
    ApplyControlProps(p);
    widgetOf<QLabel>(this)->setScaledContents(p.Stretch);
    if (!p.Picture.empty()) LoadPicture(p.Picture);
}

bool TImage::LoadPicture(const std::string& source) {
    QImage img(toQ(source));
    if (img.isNull()) return false;
    auto* l = widgetOf<QLabel>(this);
    l->setPixmap(QPixmap::fromImage(img));
    if (l->width() == 0 || l->height() == 0) l->resize(img.size());
    return true;
}

bool TImage::HasPicture() const {
    auto* l = widgetOf<QLabel>(this);
    return !l->pixmap().isNull();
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
        int pw = std::max(1, FPen.Width) / 2;
        int x1 = pw, y1 = pw, x2 = w->width() - pw + (FPen.Width > 1 ? 0 : 0), y2 = w->height() - pw;
        if (FShape == stSquare || FShape == stCircle || FShape == stRoundSquare) {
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
    widgetOf<PaintedWidget>(this)->setMouseTracking(true);
    widgetOf<PaintedWidget>(this)->paint = [this](QPainter& p) {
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
    SetInterval(p.Interval);
    SetEnabled(p.Enabled);
}

void TTimer::SetEnabled(bool v) {
    // Enabling a timer that runs already changes nothing: its interval is not
    // restarted (a one-shot started twice still fires at the first time).
    if (v == FEnabled) return;
    FEnabled = v;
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
    FEnabled = true;
    if (FInterval > 0) FImpl->timer.start(static_cast<int>(FInterval));
}

// ---- TUpDown

namespace {
class UpDownWidget : public QAbstractSpinBox {
public:
    std::function<void(int)> step;
    void stepBy(int steps) override {
        if (step) step(steps > 0 ? 1 : -1);
    }

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};
} // namespace

TUpDown::TUpDown(TComponent* owner, TWinControl* parent)
    : TWinControl(owner, parent, std::make_unique<ControlImpl>(new UpDownWidget)) {
    FImpl->attach(this);
    auto* w = widgetOf<UpDownWidget>(this);
    w->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    w->setFrame(false);
    w->step = [this](int d) { Step(d); };
}

void TUpDown::Apply(const Props& p) {
    ApplyWinControlProps(p);
    FMin = p.Min;
    FMax = p.Max;
    FIncrement = p.Increment;
    FPosition = std::clamp(p.Position, FMin, FMax);
    OnChangingEx = p.OnChangingEx;
}

void TUpDown::SetPosition(int v) { FPosition = std::clamp(v, FMin, FMax); }

void TUpDown::Step(int direction) {
    int next = std::clamp(FPosition + direction * FIncrement, FMin, FMax);
    bool allow = true;
    if (OnChangingEx)
        RunHandler([&] { OnChangingEx(this, allow, next, direction > 0 ? updUp : updDown); });
    if (allow) FPosition = next;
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

void TProgressBar::Changed() {
    auto* bar = widgetOf<QProgressBar>(this);
    bar->setRange(FMin, std::max(FMin, FMax));
    bar->setValue(std::clamp(FPosition, FMin, std::max(FMin, FMax)));
}

void TAdvProgressBar::Changed() {
    TProgressBar::Changed();
    int span = std::max(1, FMax - FMin);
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
    FText = text;
    widgetOf<QStatusBar>(this)->showMessage(toQ(text));
}

void TStatusBar::AlignBottom() {
    QWidget* w = FImpl->widget;
    if (!w || !w->parentWidget()) return;
    int h = std::max(19, w->sizeHint().height());
    QRect r = w->parentWidget()->rect();
    w->setGeometry(0, r.height() - h, r.width(), h);
}

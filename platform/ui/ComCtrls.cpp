#include "platform/ui/ComCtrls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/ControlImpl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimerEvent>

#include <algorithm>

namespace {

// A press held on the groove steps the slider a page, then again and again
// until the release. A modal window brought up meanwhile (a message, a busy
// window) takes that release: Qt drops it at the slider's window, and the
// steps would run on by themselves to the end of the range, each a change
// the user never made. They end when a window is blocked or a press lands
// elsewhere while they run, and at a step due with no button held.
class Slider : public QSlider {
protected:
    void mousePressEvent(QMouseEvent* e) override {
        QSlider::mousePressEvent(e);
        if (repeatAction() != SliderNoAction) qApp->installEventFilter(this);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        qApp->removeEventFilter(this);
        QSlider::mouseReleaseEvent(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        const bool lost = e->type() == QEvent::WindowBlocked || (e->type() == QEvent::MouseButtonPress && watched != this);
        if (lost) StopSteps();
        return false;
    }
    void timerEvent(QTimerEvent* e) override {
        if (repeatAction() != SliderNoAction && QGuiApplication::mouseButtons() == Qt::NoButton) return StopSteps();
        QSlider::timerEvent(e);
    }

private:
    void StopSteps() {
        setRepeatAction(SliderNoAction);
        qApp->removeEventFilter(this);
    }
};

} // namespace

TTrackBar::TTrackBar(TComponent* owner, TWinControl* parent)
    : TWinControl(owner, parent, std::make_unique<ControlImpl>(new Slider)) {
    FImpl->attach(this);
    auto* s = widgetOf<QSlider>(this);
    s->setTickPosition(QSlider::TicksBothSides);
    QObject::connect(s, &QSlider::valueChanged, [this](int v) { Moved(v); });
}

void TTrackBar::Apply(const Props& p) {
    ApplyWinControlProps(p);
    auto* s = widgetOf<QSlider>(this);
    const QSignalBlocker quiet(s);
    s->setOrientation(p.Orientation == trVertical ? Qt::Vertical : Qt::Horizontal);
    FMin = p.Min;
    FMax = std::max(p.Min, p.Max);
    s->setRange(FMin, FMax);
    s->setSingleStep(1);
    FPageSize = std::max(1, p.PageSize);
    s->setPageStep(FPageSize);
    s->setTickInterval(std::max(1, p.PageSize));
    FPosition = std::clamp(p.Position, FMin, FMax);
    s->setValue(FPosition);
    OnChange = p.OnChange;
}

void TTrackBar::SetPosition(int v) {
    v = std::clamp(v, FMin, FMax);
    ShowPosition(v);
    Moved(v);
}

void TTrackBar::ShowPosition(int v) {
    auto* s = widgetOf<QSlider>(this);
    const QSignalBlocker quiet(s);
    s->setValue(v);
}

void TTrackBar::Moved(int v) {
    if (v == FPosition) return;
    Changed(v);
}

void TTrackBar::Changed(int v) {
    FPosition = v;
    if (OnChange) RunHandler([&] { OnChange(this); });
}

void TAdvTrackBar::SetPosition(int v) {
    if (v == Position()) return;
    v = std::clamp(v, Min(), Max());
    ShowPosition(v);
    Changed(v);
}

#include "platform/ui/ComCtrls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/ControlImpl.h"

#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

TTrackBar::TTrackBar(TComponent* owner, TWinControl* parent)
    : TWinControl(owner, parent, std::make_unique<ControlImpl>(new QSlider)) {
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

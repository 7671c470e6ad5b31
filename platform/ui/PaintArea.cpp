#include "platform/ui/private/PaintArea.h"

#include <QImage>
#include <QPaintEngine>

#include <cmath>

namespace paintarea {
namespace {
// Offsets beyond this are no place on any image.
constexpr double kFar = 1 << 20;
} // namespace

bool WholePixelMove(const QTransform& t) {
    return t.type() <= QTransform::TxTranslate && t.dx() == std::trunc(t.dx()) && t.dy() == std::trunc(t.dy()) &&
           std::abs(t.dx()) < kFar && std::abs(t.dy()) < kFar;
}

std::optional<QRegion> Writable(const QPainter& p) {
    const QPaintEngine* e = p.paintEngine();
    if (!p.isActive() || e == nullptr || e->type() != QPaintEngine::Raster) return std::nullopt;
    const QPaintDevice* target = e->paintDevice();
    const QPaintDevice* device = p.device();
    if (target == nullptr || device == nullptr || target->devType() != QInternal::Image) return std::nullopt;
    // The device transform is the painter's own one followed by the move of
    // the painted device onto the image (a widget's place in its window, a
    // grab's offset). The engine's system rectangle does not tell that place:
    // it holds the widget's geometry in its parent's coordinates.
    bool invertible = false;
    const QTransform own = p.combinedTransform().inverted(&invertible);
    if (!invertible || !WholePixelMove(p.deviceTransform())) return std::nullopt;
    const QTransform onto = own * p.deviceTransform();
    if (!WholePixelMove(onto)) return std::nullopt;
    const QPoint origin(static_cast<int>(onto.dx()), static_cast<int>(onto.dy()));

    QRegion area(static_cast<const QImage*>(target)->rect());
    area &= QRect(origin, QSize(device->width(), device->height()));
    if (const QRegion sys = e->systemClip(); !sys.isEmpty()) area &= sys;
    if (p.hasClipping())
        area &= p.clipRegion().translated(static_cast<int>(p.deviceTransform().dx()),
                                          static_cast<int>(p.deviceTransform().dy()));
    return area;
}

} // namespace paintarea

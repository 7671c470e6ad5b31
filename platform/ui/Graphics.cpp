#include "platform/ui/Graphics.h"

#include "platform/ui/private/BandStroke.h"
#include "platform/ui/private/BitmapImpl.h"
#include "platform/ui/private/CanvasBackend.h"
#include "platform/ui/private/ControlImpl.h"
#include "platform/ui/private/PaintArea.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
QPen qtPen(const TPen& p) {
    if (p.Style == psClear) return QPen(Qt::NoPen);
    QPen pen(toQColor(p.Color));
    pen.setWidth(std::max(1, p.Width));
    switch (p.Style) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    default: break;
    }
    return pen;
}
QBrush qtBrush(const TBrush& b) { return b.Style == bsClear ? QBrush(Qt::NoBrush) : QBrush(toQColor(b.Color)); }
} // namespace

TCanvas::TCanvas(TCanvasBackend* backend) : FBackend(backend) {}
TCanvas::~TCanvas() = default;

void TCanvas::MoveTo(int x, int y) { FPenPos = {x, y}; }

namespace {
// Whether an aliased one-pixel solid line along an axis may be filled as a
// rectangle: the raster engine sets exactly the pixels from one end to the
// other, both included, so the picture is the same at a fraction of the cost
// (plot grids are dozens of such lines).
bool FillsAsRect(const QPainter& p, const TPen& pen, int x1, int y1, int x2, int y2) {
    if (pen.Style != psSolid || pen.Width > 1 || (x1 != x2 && y1 != y2)) return false;
    if (toQColor(pen.Color).alpha() != 255) return false;
    if (p.paintEngine() == nullptr || p.paintEngine()->type() != QPaintEngine::Raster) return false;
    if (p.testRenderHint(QPainter::Antialiasing) || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // The whole way to the pixels: a control rendered through another
    // painter carries that painter's transform in the move onto the image.
    return paintarea::WholePixelMove(p.deviceTransform());
}
} // namespace

void TCanvas::LineTo(int x, int y) {
    QPainter* p = FBackend->painter;
    if (FillsAsRect(*p, Pen, FPenPos.X, FPenPos.Y, x, y)) {
        const int left = std::min(FPenPos.X, x), top = std::min(FPenPos.Y, y);
        p->fillRect(left, top, std::abs(x - FPenPos.X) + 1, std::abs(y - FPenPos.Y) + 1, toQColor(Pen.Color));
        FPenPos = {x, y};
        return;
    }
    p->setPen(qtPen(Pen));
    p->drawLine(FPenPos.X, FPenPos.Y, x, y);
    FPenPos = {x, y};
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    QPainter* p = FBackend->painter;
    p->setPen(qtPen(Pen));
    p->setBrush(qtBrush(Brush));
    // The window system's rectangle excludes the right and bottom edges.
    p->drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

void TCanvas::FillRect(const TRect& r) {
    if (Brush.Style == bsClear) return;
    FBackend->painter->fillRect(r.Left, r.Top, r.Width(), r.Height(), toQColor(Brush.Color));
}

void TCanvas::FrameRect(const TRect& r) {
    QPainter* p = FBackend->painter;
    p->setPen(QPen(toQColor(Brush.Color)));
    p->setBrush(Qt::NoBrush);
    p->drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    QPainter* p = FBackend->painter;
    p->setPen(qtPen(Pen));
    p->setBrush(qtBrush(Brush));
    p->drawEllipse(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.size() < 2) return;
    QPainter* p = FBackend->painter;
    p->setPen(qtPen(Pen));
    QPolygon poly;
    poly.reserve(static_cast<int>(points.size()));
    for (auto& pt : points) poly << QPoint(pt.X, pt.Y);
    p->drawPolyline(poly);
    FPenPos = points.back();
}

void TCanvas::PolylineF(const std::vector<TPointF>& points, bool antialias) {
    if (points.size() < 2) return;
    QPainter* p = FBackend->painter;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, antialias);
    p->setPen(qtPen(Pen));
    QPolygonF poly;
    poly.reserve(static_cast<int>(points.size()));
    for (auto& pt : points) poly << QPointF(pt.X, pt.Y);
    p->drawPolyline(poly);
    p->restore();
}

namespace {
// The rows and columns of the painter's logical coordinates that can show:
// on a raster image, those of the pixels this paint may change; elsewhere,
// those of the painted device and the painter's clip.
QRect visibleArea(const QPainter& p) {
    if (const std::optional<QRegion> area = paintarea::Writable(p))
        return area->boundingRect().translated(-static_cast<int>(p.deviceTransform().dx()),
                                               -static_cast<int>(p.deviceTransform().dy()));
    const QPaintDevice* d = p.device();
    QRect vis = p.transform().inverted().mapRect(QRect(0, 0, d->width(), d->height()));
    if (p.hasClipping()) vis &= p.clipBoundingRect().toAlignedRect();
    return vis;
}

// The pixels whose centres lie inside the polygon (even-odd rule), as runs
// along the rows; rows whose runs are those of the row above extend them.
std::vector<QRect> insideRuns(const std::vector<TPointF>& points, const QRect& vis) {
    std::vector<QRect> runs;
    if (vis.isEmpty()) return runs;
    const int top = vis.top(), rows = vis.height();
    auto firstRow = [&](double y) { return static_cast<int>(std::clamp(std::ceil(y - 0.5), -1e9, 1e9)); };
    // Each edge that crosses rows' centres within the area, with those rows.
    auto eachEdge = [&](auto&& visit) {
        const std::size_t n = points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const TPointF& a = points[i];
            const TPointF& b = points[(i + 1) % n];
            if (a.Y == b.Y || !std::isfinite(a.Y + b.Y + a.X + b.X)) continue;
            const int r0 = std::max(firstRow(std::min(a.Y, b.Y)), top);
            const int r1 = std::min(firstRow(std::max(a.Y, b.Y)), top + rows);
            if (r0 < r1) visit(a, b, r0, r1);
        }
    };
    // Where the edges cross the rows' centres, counted then bucketed by row.
    std::vector<int> start(rows + 1, 0);
    eachEdge([&](const TPointF&, const TPointF&, int r0, int r1) {
        for (int r = r0; r < r1; ++r) ++start[r - top + 1];
    });
    for (int r = 0; r < rows; ++r) start[r + 1] += start[r];
    std::vector<double> xs(start[rows]);
    std::vector<int> fill(start.begin(), start.end() - 1);
    eachEdge([&](const TPointF& a, const TPointF& b, int r0, int r1) {
        const double slope = (b.X - a.X) / (b.Y - a.Y);
        for (int r = r0; r < r1; ++r) xs[fill[r - top]++] = a.X + (r + 0.5 - a.Y) * slope;
    });
    std::size_t above = 0, aboveEnd = 0;  // the runs of the row above
    for (int r = 0; r < rows; ++r) {
        // Indices, not pointers: with no crossings at all the list has no
        // storage to point into.
        const int b = start[r], e = start[r + 1];
        std::sort(xs.begin() + b, xs.begin() + e);
        const std::size_t first = runs.size();
        for (int i = b; i + 1 < e; i += 2) {
            const double from = std::max(std::ceil(xs[i] - 0.5), static_cast<double>(vis.left()));
            const double to = std::min(std::ceil(xs[i + 1] - 0.5), static_cast<double>(vis.right()) + 1);
            if (from < to) runs.push_back(QRect(static_cast<int>(from), top + r, static_cast<int>(to - from), 1));
        }
        bool same = runs.size() - first == aboveEnd - above && first != above;
        for (std::size_t k = 0; same && k < runs.size() - first; ++k)
            same = runs[first + k].left() == runs[above + k].left() && runs[first + k].width() == runs[above + k].width() &&
                   runs[above + k].bottom() == top + r - 1;
        if (same) {
            for (std::size_t k = 0; k < aboveEnd - above; ++k) runs[above + k].setBottom(top + r);
            runs.resize(first);
        } else {
            above = first;
            aboveEnd = runs.size();
        }
    }
    return runs;
}
} // namespace

void TCanvas::PolygonAlpha(const std::vector<TPointF>& points, TColor fill, int alpha, TColor outline, int outlineAlpha) {
    if (points.size() < 3) return;
    QPainter* p = FBackend->painter;
    p->save();
    // The area is filled by whole pixels, each once: an antialiased fill of
    // a long curve costs several times as much, and its edge is the outline's.
    QColor f = toQColor(fill);
    f.setAlpha(alpha);
    const std::vector<QRect> runs = insideRuns(points, visibleArea(*p));
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(Qt::NoPen);
    p->setBrush(f);
    if (!runs.empty()) p->drawRects(runs.data(), static_cast<int>(runs.size()));
    if (outlineAlpha > 0) {
        QColor o = toQColor(outline);
        o.setAlpha(outlineAlpha);
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(QPen(o));
        p->setBrush(Qt::NoBrush);
        QPolygonF poly;
        poly.reserve(static_cast<int>(points.size()));
        for (auto& pt : points) poly << QPointF(pt.X, pt.Y);
        p->drawPolygon(poly);
    }
    p->restore();
}

void TCanvas::PolylineSmooth(const std::vector<TPointF>& points) {
    if (points.size() < 2 || Pen.Style == psClear) return;
    if (Pen.Width > 2) {
        PolylineF(points, true);
        return;
    }
    QPainter* p = FBackend->painter;
    // On an image the band is written straight into the pixels, once.
    if (Pen.Width == 2 && bandstroke::Stroke(*p, points, Pen.Color)) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(toQColor(Pen.Color), 1);
    pen.setCosmetic(true);
    p->setPen(pen);
    QPolygonF poly;
    poly.reserve(static_cast<int>(points.size()));
    for (auto& pt : points) poly << QPointF(pt.X, pt.Y);
    if (Pen.Width <= 1) {
        p->drawPolyline(poly);
    } else {
        // Four hairlines half a pixel off in each direction cover a
        // two-pixel band evenly whichever way the line runs.
        poly.translate(0, -0.5);
        p->drawPolyline(poly);
        poly.translate(0.5, 0.5);
        p->drawPolyline(poly);
        poly.translate(-0.5, 0.5);
        p->drawPolyline(poly);
        poly.translate(-0.5, -0.5);
        p->drawPolyline(poly);
    }
    p->restore();
}

void TCanvas::PolylineAlpha(const std::vector<TPointF>& points, TColor colour, int alpha, int width) {
    if (points.size() < 2) return;
    QPainter* p = FBackend->painter;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    QColor c = toQColor(colour);
    c.setAlpha(alpha);
    p->setPen(QPen(c, std::max(1, width)));
    p->setBrush(Qt::NoBrush);
    QPolygonF poly;
    poly.reserve(static_cast<int>(points.size()));
    for (auto& pt : points) poly << QPointF(pt.X, pt.Y);
    p->drawPolyline(poly);
    p->restore();
}

namespace {
// A TFont resolved to Qt's font and metrics. Resolving costs more than drawing
// a short label, and a plot draws dozens of labels in a few fonts per paint,
// so the last fonts used stay resolved.
struct ResolvedFont {
    TFont key;  // its colour is not part of the font
    QFont font;
    QFontMetrics metrics;
    int ascent = 0;
    int height = 0;
};

bool sameFont(const TFont& a, const TFont& b) { return a.Height == b.Height && a.Style == b.Style && a.Name == b.Name; }

const ResolvedFont& resolved(const TFont& f) {
    constexpr std::size_t kKept = 8;
    thread_local std::vector<std::unique_ptr<ResolvedFont>> kept;  // the most recent last
    for (std::size_t i = kept.size(); i-- > 0;)
        if (sameFont(kept[i]->key, f)) {
            if (i + 1 != kept.size()) std::rotate(kept.begin() + i, kept.begin() + i + 1, kept.end());
            return *kept.back();
        }
    if (kept.size() == kKept) kept.erase(kept.begin());
    const QFont q = toQFont(f);
    QFontMetrics m(q);
    kept.push_back(std::make_unique<ResolvedFont>(ResolvedFont{f, q, m, m.ascent(), m.height()}));
    return *kept.back();
}

// Qt draws glyphs from its glyph cache up to this pixel size and fills their
// outlines above it, which for a big caption costs milliseconds per paint.
constexpr int kOutlineTextPixels = 64;

// Text too big for the glyph cache, drawn once on a transparent picture. The
// outline fill blends each pixel as colour x coverage over the rest, and so
// does the blit of the picture's premultiplied pixels, so the same pixels come
// out where the target is a 32-bit raster image and the picture lies on whole
// pixels. The coverage itself depends on where the outline lies (its curves
// are flattened in device coordinates), so the picture is drawn at the same
// device place as the text: it is kept for one place on the device.
struct TextPicture {
    QString text;
    TFont font;  // colour included
    QPoint device;  // the text's origin on the device
    QImage image;  // device coordinates, from (0, 0)
    QRect ink;  // the part that holds the text, device coordinates
};

bool picturesFit(const QPainter& p) {
    const QPaintEngine* e = p.paintEngine();
    if (e == nullptr || e->type() != QPaintEngine::Raster || e->paintDevice() == nullptr) return false;
    if (e->paintDevice()->devType() != QInternal::Image) return false;
    const QImage::Format f = static_cast<const QImage*>(e->paintDevice())->format();
    if (f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_RGB32) return false;
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver || !p.testRenderHint(QPainter::TextAntialiasing))
        return false;
    return paintarea::WholePixelMove(p.deviceTransform());
}

const TextPicture* pictureOf(const QPainter& p, const ResolvedFont& rf, const TFont& font, const QString& text,
                             QPoint origin) {
    if (rf.font.pixelSize() < kOutlineTextPixels || text.isEmpty() || !picturesFit(p)) return nullptr;
    const QTransform t = p.deviceTransform();
    const QPoint device = origin + QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    constexpr std::size_t kKept = 8;
    thread_local std::vector<std::unique_ptr<TextPicture>> kept;  // the most recent last
    for (std::size_t i = kept.size(); i-- > 0;)
        if (kept[i]->device == device && kept[i]->font == font && kept[i]->text == text) {
            if (i + 1 != kept.size()) std::rotate(kept.begin() + i, kept.begin() + i + 1, kept.end());
            return kept.back().get();
        }
    QPainterPath outline;
    outline.addText(0, 0, rf.font, text);
    // Room round the outline for the edges' coverage.
    const QRect ink = outline.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2).translated(device);
    if (ink.left() < 0 || ink.top() < 0 || (ink.right() + 1) * static_cast<qint64>(ink.bottom() + 1) > 4'000'000)
        return nullptr;
    auto pic = std::make_unique<TextPicture>();
    pic->text = text;
    pic->font = font;
    pic->device = device;
    pic->ink = ink;
    pic->image = QImage(ink.right() + 1, ink.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
    pic->image.fill(Qt::transparent);
    {
        QPainter ip(&pic->image);
        ip.setFont(rf.font);
        ip.setPen(toQColor(font.Color));
        ip.drawText(QPointF(device), text);
    }
    if (kept.size() == kKept) kept.erase(kept.begin());
    kept.push_back(std::move(pic));
    return kept.back().get();
}
} // namespace

void TCanvas::TextOut(int x, int y, const std::string& text) {
    QPainter* p = FBackend->painter;
    const ResolvedFont& rf = resolved(Font);
    const QString s = toQ(text);
    if (Brush.Style != bsClear) p->fillRect(x, y, rf.metrics.horizontalAdvance(s), rf.height, toQColor(Brush.Color));
    const QPoint origin(x, y + rf.ascent);
    if (const TextPicture* pic = pictureOf(*p, rf, Font, s, origin)) {
        p->drawImage(origin + (pic->ink.topLeft() - pic->device), pic->image, pic->ink);
        return;
    }
    p->setFont(rf.font);
    p->setPen(toQColor(Font.Color));
    p->drawText(origin, s);
}

int TCanvas::TextWidth(const std::string& text) const { return resolved(Font).metrics.horizontalAdvance(toQ(text)); }
int TCanvas::TextHeight(const std::string&) const { return resolved(Font).height; }

void TCanvas::SetOrigin(int x, int y) {
    FBackend->painter->resetTransform();
    FBackend->painter->translate(x, y);
}
void TCanvas::ResetOrigin() { FBackend->painter->resetTransform(); }

void TCanvas::SetClip(const TRect& r) { FBackend->painter->setClipRect(r.Left, r.Top, r.Width(), r.Height()); }
void TCanvas::ClearClip() { FBackend->painter->setClipping(false); }
void TCanvas::SetAntialias(bool on) { FBackend->painter->setRenderHint(QPainter::Antialiasing, on); }

// ---- TBitmap

TBitmap::TBitmap() : FImpl(std::make_unique<Impl>()) {}
TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }
TBitmap::~TBitmap() { FImpl->endPaint(); }

bool TBitmap::LoadFromFile(const std::string& path) {
    FImpl->endPaint();
    QImage img(toQ(path));
    if (img.isNull()) return false;
    FImpl->image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

bool TBitmap::SaveToFile(const std::string& path) const {
    FImpl->endPaint();
    return FImpl->image.save(toQ(path));
}

void TBitmap::SetSize(int width, int height) {
    FImpl->endPaint();
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    FImpl->image = img;
}

int TBitmap::Width() const { return FImpl->image.width(); }
int TBitmap::Height() const { return FImpl->image.height(); }
bool TBitmap::Empty() const { return FImpl->image.isNull(); }

TColor TBitmap::Pixel(int x, int y) const {
    FImpl->endPaint();
    if (!FImpl->image.valid(x, y)) return clNone;
    QColor c = FImpl->image.pixelColor(x, y);
    return RGBColor(c.red(), c.green(), c.blue());
}

TCanvas& TBitmap::Canvas() {
    if (!FImpl->canvas) {
        FImpl->painter = std::make_unique<QPainter>(&FImpl->image);
        FImpl->backend = std::make_unique<TCanvasBackend>(FImpl->painter.get());
        FImpl->canvas = std::make_unique<TCanvas>(FImpl->backend.get());
    }
    return *FImpl->canvas;
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    bitmap.impl()->endPaint();
    FBackend->painter->drawImage(x, y, bitmap.impl()->image);
}

void TCanvas::DrawPart(int x, int y, const TBitmap& bitmap, const TRect& source) {
    if (source.Width() <= 0 || source.Height() <= 0) return;
    bitmap.impl()->endPaint();
    FBackend->painter->drawImage(QPoint(x, y), bitmap.impl()->image,
                                 QRect(source.Left, source.Top, source.Width(), source.Height()));
}

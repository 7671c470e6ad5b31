#include "platform/ui/private/BandStroke.h"

#include "platform/ui/private/PaintArea.h"

#include <QImage>
#include <QPaintEngine>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace bandstroke {
namespace {

// The band is two pixels across, measured square to the line, so a line
// weighs the same whichever way it runs.
constexpr double kHalfWidth = 1.0;
// Points this far out, and areas this large, are left to Qt's stroker.
constexpr double kFar = 1 << 20;
constexpr long long kMostCells = 1 << 24;

// floor and ceil for the coordinates let through (|v| < kFar), without the
// library call the baseline instruction set needs for them.
inline int floorInt(double v) {
    const int i = static_cast<int>(v);
    return i - (v < i);
}
inline int ceilInt(double v) { return -floorInt(-v); }

QImage* targetImage(const QPainter& p) {
    const QPaintEngine* e = p.paintEngine();
    if (!p.isActive() || e == nullptr || e->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* d = e->paintDevice();
    if (d == nullptr || d->devType() != QInternal::Image) return nullptr;
    auto* img = static_cast<QImage*>(d);
    const QImage::Format f = img->format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied ? img : nullptr;
}

// The band's coverage of the pixels of one polyline, kept per pixel as the
// largest any of its segments gives, so that joins are neither gapped nor
// darkened twice. The cells are all zero between polylines; `touched` lists
// the cells in use, as (row << 16 | column) within `area`.
struct Coverage {
    std::vector<std::uint8_t> cells;
    std::vector<std::uint32_t> touched;
    QRect area;

    void begin(const QRect& a) {
        area = a;
        const auto need = static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height());
        if (cells.size() < need) cells.resize(need);
    }
    std::uint8_t at(int x, int y) const {
        return cells[static_cast<std::size_t>(y - area.top()) * area.width() + (x - area.left())];
    }
    void add(int x, int y, unsigned c) {
        const int col = x - area.left(), row = y - area.top();
        std::uint8_t& cell = cells[static_cast<std::size_t>(row) * area.width() + col];
        if (c <= cell) return;
        if (cell == 0) touched.push_back(static_cast<std::uint32_t>(row) << 16 | static_cast<std::uint32_t>(col));
        cell = static_cast<std::uint8_t>(c);
    }
};

// Adds the band around the segment a-b, Wu-style: at each pixel centre
// along the segment's longer axis (u) that the segment reaches, the band's
// cut across (v) is taken exactly, each pixel getting the part of it it
// holds. The cut is 2 * sqrt(1 + slope^2) long, two pixels square to the
// line. Ends are cut square at those centres, so the short links of a steep
// curve's staircase do not widen its steps, and neighbouring segments meet
// on a shared centre without a gap.
template <bool Steep>
void addSegment(Coverage& cov, double ax, double ay, double bx, double by) {
    double au = Steep ? ay : ax, av = Steep ? ax : ay;
    double bu = Steep ? by : bx, bv = Steep ? bx : by;
    if (bu < au) std::swap(au, bu), std::swap(av, bv);
    const QRect& r = cov.area;
    const int u0 = Steep ? r.top() : r.left(), u1 = Steep ? r.bottom() : r.right();
    const int v0 = Steep ? r.left() : r.top(), v1 = Steep ? r.right() : r.bottom();
    const double slope = (bv - av) / (bu - au);
    const double half = kHalfWidth * std::sqrt(1.0 + slope * slope);
    const int i0 = std::max(u0, ceilInt(au - 0.5));
    const int i1 = std::min(u1, floorInt(bu - 0.5));
    for (int i = i0; i <= i1; ++i) {
        const double vc = av + (i + 0.5 - au) * slope;
        const double lo = vc - half, hi = vc + half;
        const int j0 = std::max(v0, floorInt(lo));
        const int j1 = std::min(v1, ceilInt(hi) - 1);
        for (int j = j0; j <= j1; ++j) {
            const double part = std::min(j + 1.0, hi) - std::max(static_cast<double>(j), lo);
            const unsigned c = part >= 1.0 ? 255u : static_cast<unsigned>(part * 255.0 + 0.5);
            if (c == 0) continue;
            if (Steep) cov.add(j, i, c);
            else cov.add(i, j, c);
        }
    }
}

// The pixels within a pixel's width of the segment a-b (or of the point a,
// when b is a): full within half a pixel, fading to nothing at one. Put on
// every point of a polyline, this fills the pixel a sharp turn or an end
// passes through, which the square-cut ends leave open; a segment too short
// to reach a pixel centre along its longer axis (a wiggle inside one pixel)
// is drawn with it alone. Neither reaches past the band of a straight line.
void addDot(Coverage& cov, double ax, double ay, double bx, double by) {
    const QRect& r = cov.area;
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double inv = len2 > 0 ? 1.0 / len2 : 0.0;
    const int x0 = std::max(r.left(), floorInt(std::min(ax, bx) - 1.5));
    const int x1 = std::min(r.right(), ceilInt(std::max(ax, bx) + 0.5));
    const int y0 = std::max(r.top(), floorInt(std::min(ay, by) - 1.5));
    const int y1 = std::min(r.bottom(), ceilInt(std::max(ay, by) + 0.5));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5 - ax, py = y + 0.5 - ay;
            const double t = std::clamp((px * dx + py * dy) * inv, 0.0, 1.0);
            const double ex = px - t * dx, ey = py - t * dy;
            const double d2 = ex * ex + ey * ey;
            if (d2 >= 1.0) continue;
            const unsigned c = d2 <= 0.25 ? 255u : static_cast<unsigned>(2.0 * (1.0 - std::sqrt(d2)) * 255.0 + 0.5);
            if (c != 0) cov.add(x, y, c);
        }
}

// Whether a pixel centre lies on the segment's span along its longer axis.
bool reachesACentre(double a, double b) { return ceilInt(std::min(a, b) - 0.5) <= floorInt(std::max(a, b) - 0.5); }

// Source over with an opaque source at coverage c (0..255), two channels at a
// time; alpha comes out 255 for either format.
inline std::uint32_t blend(std::uint32_t dst, std::uint32_t src, std::uint32_t c) {
    if (c == 255) return src;
    const std::uint32_t ic = 255 - c;
    std::uint32_t rb = (src & 0xff00ff) * c + (dst & 0xff00ff) * ic;
    std::uint32_t ag = ((src >> 8) & 0xff00ff) * c + ((dst >> 8) & 0xff00ff) * ic;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    ag = ((ag + ((ag >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    return rb | (ag << 8);
}

thread_local Coverage t_coverage;

} // namespace

namespace {
// The pixels the band may be written into, when it may be written at all.
std::optional<QRegion> writableFor(const QPainter& p) {
    if (targetImage(p) == nullptr) return std::nullopt;
    if (p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver) return std::nullopt;
    if (!p.paintEngine()->coordinateOffset().isNull()) return std::nullopt;
    return paintarea::Writable(p);
}
} // namespace

bool Applies(const QPainter& p) { return writableFor(p).has_value(); }

bool Stroke(QPainter& p, const std::vector<TPointF>& points, TColor colour) {
    if ((colour >> 24) != 0) return false;
    const std::optional<QRegion> writable = writableFor(p);
    if (!writable) return false;
    double xmin = kFar, ymin = kFar, xmax = -kFar, ymax = -kFar;
    for (const TPointF& pt : points) {
        // NaN fails this too.
        if (!(std::abs(pt.X) < kFar && std::abs(pt.Y) < kFar)) return false;
        xmin = std::min(xmin, pt.X), xmax = std::max(xmax, pt.X);
        ymin = std::min(ymin, pt.Y), ymax = std::max(ymax, pt.Y);
    }
    if (points.size() < 2) return true;
    QImage* img = targetImage(p);
    // A whole-pixel move well inside the coordinates' range, as the area found it.
    const int tx = static_cast<int>(p.deviceTransform().dx()), ty = static_cast<int>(p.deviceTransform().dy());
    const QRegion& clip = *writable;
    const QRect reach(QPoint(floorInt(xmin) + tx - 2, floorInt(ymin) + ty - 2),
                      QPoint(ceilInt(xmax) + tx + 2, ceilInt(ymax) + ty + 2));
    const QRect area = clip.boundingRect() & reach;
    if (area.isEmpty()) return true;
    if (area.width() >= 1 << 16 || area.height() >= 1 << 16 ||
        static_cast<long long>(area.width()) * area.height() > kMostCells)
        return false;

    Coverage& cov = t_coverage;
    cov.begin(area);
    bool drawn = false;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const double ax = points[k - 1].X + tx, ay = points[k - 1].Y + ty;
        const double bx = points[k].X + tx, by = points[k].Y + ty;
        // A segment without length adds nothing its neighbours do not; a
        // polyline of nothing else draws nothing, as Qt's stroker does.
        if (ax == bx && ay == by) continue;
        drawn = true;
        const bool steep = std::abs(by - ay) > std::abs(bx - ax);
        if (!reachesACentre(steep ? ay : ax, steep ? by : bx)) addDot(cov, ax, ay, bx, by);
        else if (steep) addSegment<true>(cov, ax, ay, bx, by);
        else addSegment<false>(cov, ax, ay, bx, by);
    }
    // The dots go only where the segments left the point's own pixel short
    // (most points of a curve lie on a pixel centre the segments filled).
    if (drawn)
        for (const TPointF& pt : points) {
            const double x = pt.X + tx, y = pt.Y + ty;
            const int px = floorInt(x), py = floorInt(y);
            const bool inside = px >= area.left() && px <= area.right() && py >= area.top() && py <= area.bottom();
            const bool near = px >= area.left() - 2 && px <= area.right() + 2 && py >= area.top() - 2 &&
                              py <= area.bottom() + 2;
            if (inside ? cov.at(px, py) < 255 : near) addDot(cov, x, y, x, y);
        }

    // Writes go to the buffer the painter itself draws into.
    auto* bits = const_cast<uchar*>(img->constBits());
    const qsizetype stride = img->bytesPerLine();
    const std::uint32_t src = 0xff000000u | RedOf(colour) << 16 | GreenOf(colour) << 8 | BlueOf(colour);
    const bool oneRect = clip.rectCount() == 1;
    for (const std::uint32_t cell : cov.touched) {
        const int row = static_cast<int>(cell >> 16), col = static_cast<int>(cell & 0xffff);
        std::uint8_t& c = cov.cells[static_cast<std::size_t>(row) * area.width() + col];
        const std::uint32_t amount = c;
        c = 0;
        const int x = area.left() + col, y = area.top() + row;
        if (!oneRect && !clip.contains(QPoint(x, y))) continue;
        auto* px = reinterpret_cast<std::uint32_t*>(bits + y * stride) + x;
        *px = blend(*px, src, amount);
    }
    cov.touched.clear();
    return true;
}

} // namespace bandstroke

// The two-pixel antialiased line that response curves are drawn with
// (TCanvas::PolylineSmooth at pen width 2), on the image formats the plot
// pages and the screen use: where it puts its colour, how much of it, and
// where it must not.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/private/BandStroke.h"
#include "platform/ui/private/CanvasBackend.h"
#include "platform/ui/private/ControlImpl.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 48;
constexpr TColor kPen = RGBColor(255, 160, 32);
constexpr QRgb kPenPixel = 0xffffa020;

// A picture of one polyline on a clear image of the format: transparent for
// the premultiplied pages, black for the opaque screen format.
struct Picture {
    QImage image;

    explicit Picture(QImage::Format format) : image(kSize, kSize, format) {
        image.fill(format == QImage::Format_RGB32 ? QColor(Qt::black) : QColor(Qt::transparent));
    }
    void draw(const std::vector<TPointF>& points, const std::function<void(TCanvas&)>& setUp = {}) {
        QPainter p(&image);
        TCanvasBackend backend(&p);
        TCanvas canvas(&backend);
        if (setUp) setUp(canvas);
        // The direct path is the one under test, not Qt's fallback.
        ASSERT_TRUE(bandstroke::Applies(p));
        canvas.Pen = {kPen, 2, psSolid};
        canvas.PolylineSmooth(points);
    }
    QRgb at(int x, int y) const { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; }
    // How much of the pixel the line covers, 0..1: the alpha on a clear
    // page, the red share on black.
    double coverage(int x, int y) const {
        const QRgb c = at(x, y);
        return (image.format() == QImage::Format_RGB32 ? qRed(c) : qAlpha(c)) / 255.0;
    }
    bool clear(int x, int y) const { return coverage(x, y) == 0.0; }
};

const QImage::Format kFormats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32};

std::string formatName(QImage::Format f) { return f == QImage::Format_RGB32 ? "RGB32" : "ARGB32_Premultiplied"; }

// Distance of the pixel's centre from the segment a-b.
double distance(int x, int y, TPointF a, TPointF b) {
    const double px = x + 0.5 - a.X, py = y + 0.5 - a.Y, dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * dx, py - t * dy);
}

struct LineCase {
    const char* name;
    TPointF a, b;
    double step;  // the polyline's points are this far apart along x (or y when steep); 0: a and b alone
};

std::vector<TPointF> pointsOf(const LineCase& c) {
    if (c.step == 0) return {c.a, c.b};
    std::vector<TPointF> pts;
    const bool steep = std::abs(c.b.Y - c.a.Y) > std::abs(c.b.X - c.a.X);
    const double len = steep ? c.b.Y - c.a.Y : c.b.X - c.a.X;
    const int n = static_cast<int>(std::round(std::abs(len) / c.step));
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        pts.push_back({c.a.X + t * (c.b.X - c.a.X), c.a.Y + t * (c.b.Y - c.a.Y)});
    }
    return pts;
}

} // namespace

// A straight line, alone or as a polyline of short segments, whichever way it
// runs: each pixel column it crosses (rows when it is steep) holds the pen's
// full colour where the line passes and in all about the band's width cut
// across, 2 * sqrt(1 + slope^2); no pixel far from the line is touched.
TEST(CurveBand, StraightLinesCarryTheirWidthInEveryColumn) {
    const LineCase cases[] = {
        {"flat between pixel rows", {4, 20}, {44, 20}, 0},
        {"flat through pixel centres", {4, 20.5}, {44, 20.5}, 0},
        {"flat, a quarter down", {44, 20.25}, {4, 20.25}, 0},
        {"gentle slope", {4, 10.3}, {44, 22.7}, 0},
        {"diagonal", {4.5, 4.5}, {43.5, 43.5}, 0},
        {"diagonal upwards", {4, 44}, {44, 4.6}, 0},
        {"steep", {20.2, 4}, {31.7, 44}, 0},
        {"upright", {24.5, 44}, {24.5, 4}, 0},
        {"segments a column apart", {4.5, 12.2}, {44.5, 30.4}, 1.0},
        {"segments a fifth of a pixel apart", {4, 30.3}, {44, 18.1}, 0.2},
        {"steep segments of a third of a pixel", {15.1, 4}, {27.3, 44}, 0.3},
    };
    for (const QImage::Format format : kFormats)
        for (const LineCase& c : cases) {
            SCOPED_TRACE(formatName(format) + ": " + c.name);
            Picture pic(format);
            pic.draw(pointsOf(c));
            const bool steep = std::abs(c.b.Y - c.a.Y) > std::abs(c.b.X - c.a.X);
            const double slope = steep ? (c.b.X - c.a.X) / (c.b.Y - c.a.Y) : (c.b.Y - c.a.Y) / (c.b.X - c.a.X);
            const double cut = 2.0 * std::sqrt(1.0 + slope * slope);
            const double u0 = std::min(steep ? c.a.Y : c.a.X, steep ? c.b.Y : c.b.X);
            const double u1 = std::max(steep ? c.a.Y : c.a.X, steep ? c.b.Y : c.b.X);
            // Columns (rows) well inside the line's ends.
            for (int u = static_cast<int>(std::ceil(u0)) + 1; u < static_cast<int>(std::floor(u1)) - 1; ++u) {
                double sum = 0;
                for (int v = 0; v < kSize; ++v) sum += steep ? pic.coverage(v, u) : pic.coverage(u, v);
                EXPECT_NEAR(sum, cut, 0.03) << (steep ? "row " : "column ") << u;
                const double t = (u + 0.5 - (steep ? c.a.Y : c.a.X)) / ((steep ? c.b.Y : c.b.X) - (steep ? c.a.Y : c.a.X));
                const int v = static_cast<int>(std::floor(steep ? c.a.X + t * (c.b.X - c.a.X) : c.a.Y + t * (c.b.Y - c.a.Y)));
                EXPECT_EQ(steep ? pic.at(v, u) : pic.at(u, v), kPenPixel) << "on the line at " << u << "," << v;
            }
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    if (distance(x, y, c.a, c.b) > 2.0) {
                        ASSERT_TRUE(pic.clear(x, y)) << "far pixel " << x << "," << y;
                    }
        }
}

// Where a curve turns, its segments overlap: the overlap is not inked twice
// (no pixel covered more than the pen's colour, no column heavier than a
// straight band of the steeper segment), and the turn leaves no hole.
TEST(CurveBand, TurnsNeitherGapNorDoubleUp) {
    struct Turn {
        const char* name;
        std::vector<TPointF> points;
    };
    const Turn turns[] = {
        {"peak", {{4.5, 40.2}, {24.5, 8.7}, {44.5, 40.2}}},
        {"shallow bend", {{4.5, 20.2}, {24.5, 24.1}, {44.5, 20.2}}},
        {"steep staircase", {{10.5, 4.3}, {10.5, 9.8}, {11.5, 10.2}, {11.5, 15.9}, {12.5, 16.1}, {12.5, 22.0},
                             {13.5, 22.4}, {13.5, 27.7}, {14.5, 28.3}, {14.5, 34.0}, {15.5, 34.2}, {15.5, 44.0}}},
        {"column with a notch", {{4.5, 20.2}, {20.5, 20.6}, {21.5, 20.9}, {21.5, 41.0}, {21.5, 21.3},
                                 {22.5, 21.0}, {44.5, 21.2}}},
        {"back on itself", {{6.5, 20.3}, {40.5, 20.3}, {12.5, 20.3}}},
    };
    for (const QImage::Format format : kFormats)
        for (const Turn& t : turns) {
            SCOPED_TRACE(formatName(format) + ": " + t.name);
            Picture pic(format);
            pic.draw(t.points);
            // No hole: every pixel the curve passes through takes at least
            // half the colour, and the ones holding its points all of it.
            for (size_t k = 0; k < t.points.size(); ++k) {
                const TPointF& a = t.points[k];
                ASSERT_DOUBLE_EQ(pic.coverage(static_cast<int>(a.X), static_cast<int>(a.Y)), 1.0) << "point " << k;
                if (k == 0) continue;
                const TPointF& p = t.points[k - 1];
                for (double s = 0; s <= 1.0; s += 0.02) {
                    const int x = static_cast<int>(std::floor(p.X + s * (a.X - p.X)));
                    const int y = static_cast<int>(std::floor(p.Y + s * (a.Y - p.Y)));
                    ASSERT_GE(pic.coverage(x, y), 0.5) << "hole at " << x << "," << y << " on segment " << k;
                }
            }
            // Every pixel is the pen's colour at some share: the channels
            // keep the pen's proportions on either format.
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const double c = pic.coverage(x, y);
                    const QRgb px = pic.at(x, y);
                    ASSERT_NEAR(qGreen(px), 160 * c, 1.0) << x << "," << y;
                    ASSERT_NEAR(qBlue(px), 32 * c, 1.0) << x << "," << y;
                }
        }
    // A two-segment turn, column by column: the heavier of the two bands,
    // never their sum.
    Picture pic(QImage::Format_RGB32);
    pic.draw({{4.5, 30.5}, {24.5, 10.5}, {44.5, 30.5}});
    for (int x = 6; x < 43; ++x) {
        double sum = 0;
        for (int y = 0; y < kSize; ++y) sum += pic.coverage(x, y);
        EXPECT_LE(sum, 2.0 * std::sqrt(2.0) + 0.6) << "column " << x;
        EXPECT_GE(sum, 2.0 * std::sqrt(2.0) - 0.03) << "column " << x;
    }
}

// The canvas's origin moves the line and its clip cuts it: the picture is
// the one drawn at the corner, moved, with nothing outside the clip.
TEST(CurveBand, FollowsTheOriginAndStaysInsideTheClip) {
    const std::vector<TPointF> curve = {{2.5, 30.3}, {10.5, 12.1}, {18.5, 8.4}, {26.5, 25.0}, {27.5, 2.0}, {40.5, 3.3}};
    struct Case {
        TPoint origin;
        TRect clip;  // in the moved coordinates; empty: none
    };
    const Case cases[] = {
        {{0, 0}, {6, 5, 22, 20}}, {{5, 3}, {}}, {{-4, 7}, {}}, {{3, -2}, {0, 10, 48, 14}}, {{7, 7}, {20, 0, 21, 48}},
    };
    for (const QImage::Format format : kFormats) {
        Picture reference(format);
        reference.draw(curve);
        for (const Case& c : cases) {
            SCOPED_TRACE(formatName(format) + " origin " + std::to_string(c.origin.X) + "," +
                         std::to_string(c.origin.Y));
            const bool clipped = c.clip.Width() > 0;
            Picture pic(format);
            pic.draw(curve, [&](TCanvas& canvas) {
                canvas.SetOrigin(c.origin.X, c.origin.Y);
                if (clipped) canvas.SetClip(c.clip);
            });
            int inked = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const int lx = x - c.origin.X, ly = y - c.origin.Y;
                    bool shown = lx >= 0 && ly >= 0 && lx < kSize && ly < kSize;
                    if (clipped)
                        shown = shown && lx >= c.clip.Left && lx < c.clip.Right && ly >= c.clip.Top && ly < c.clip.Bottom;
                    const QRgb want = shown ? reference.at(lx, ly) : reference.at(0, 0);
                    ASSERT_EQ(pic.at(x, y), want) << "at " << x << "," << y;
                    inked += shown && !reference.clear(lx, ly);
                }
            EXPECT_GT(inked, 0);
        }
    }
}

// A point repeated, or a polyline of one point twice, adds nothing; a
// repeated point inside a curve changes nothing.
TEST(CurveBand, RepeatedPointsAddNothing) {
    for (const QImage::Format format : kFormats) {
        SCOPED_TRACE(formatName(format));
        Picture dot(format);
        dot.draw({{20.3, 20.7}, {20.3, 20.7}});
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) ASSERT_TRUE(dot.clear(x, y)) << x << "," << y;
        Picture plain(format), repeated(format);
        plain.draw({{4.5, 30.2}, {20.5, 12.6}, {40.5, 22.9}});
        repeated.draw({{4.5, 30.2}, {20.5, 12.6}, {20.5, 12.6}, {40.5, 22.9}, {40.5, 22.9}});
        EXPECT_TRUE(plain.image == repeated.image);
    }
}

namespace {
class TfmCurveBox : public TForm {
public:
    explicit TfmCurveBox(TComponent* owner) : TForm(owner) {
        Apply({.Caption = "Curve", .ClientWidth = 120, .ClientHeight = 90});
        pbCurve = Add<TPaintBox>("pbCurve", {30, 20, 40, 30}, {.OnPaint = Method(this, &TfmCurveBox::pbCurvePaint)});
    }
    // Lines that run on past the box on every side.
    void pbCurvePaint(TObject*, TCanvas& canvas) {
        canvas.Pen = {kPen, 2, psSolid};
        canvas.PolylineSmooth({{-20.5, 10.5}, {60.5, 10.5}});
        canvas.PolylineSmooth({{25.5, -20}, {25.5, 60}});
        canvas.PolylineSmooth({{-10, -10}, {50, 50}});
    }
    TPaintBox* pbCurve;
};
} // namespace

// On screen (the window's own backing image, where a paint box draws) the
// line lands where the box is and stays inside it.
TEST(CurveBand, StaysInsideItsPaintBoxOnScreen) {
    TfmCurveBox f(nullptr);
    TestDriver::ShowForm(&f);
    ASSERT_TRUE(TestDriver::WaitPainted(f.pbCurve));
    QWidget* box = f.pbCurve->impl()->widget.data();
    QWidget* window = box->window();
    QPaintDevice* screen = window->backingStore()->paintDevice();
    ASSERT_EQ(screen->devType(), QInternal::Image);
    const QImage shot = static_cast<QImage*>(screen)->copy();
    const QPoint at = box->mapTo(window, QPoint(0, 0));
    auto pixel = [&](int x, int y) { return shot.pixel(at.x() + x, at.y() + y); };
    const QRgb pen = qRgb(255, 160, 32), back = pixel(-12, -12);
    ASSERT_NE(back, pen);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(pixel(x, 10), pen) << "row 10 of the box, " << x;
    for (int y = 0; y < 30; ++y) EXPECT_EQ(pixel(25, y), pen) << "column 25 of the box, " << y;
    // The lines run on past the box on every side; around it nothing moved.
    for (int y = -12; y < 42; ++y)
        for (int x = -12; x < 52; ++x) {
            if (x >= 0 && x < 40 && y >= 0 && y < 30) continue;
            ASSERT_EQ(pixel(x, y), back) << "outside the box at " << x << "," << y;
        }
}

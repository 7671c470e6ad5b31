// One response curve stroked two pixels wide on a plot page of the
// equaliser windows' size: as the canvas draws it (the band written straight
// into the page), and, for comparison in the same run, as Qt's stroker drew
// it before, four antialiased hairlines half a pixel apart.
#include "controls/PlotGeometry.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/private/CanvasBackend.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 570, kHeight = 315, kPoints = 4096;

// A curve with a flat stretch, a peak, a narrow deep notch and a steep
// high-pass wall, reduced to pixel columns as the plot reduces its curves.
std::vector<std::vector<TPointF>> curveRuns() {
    std::vector<double> xs(kPoints), ys(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double t = static_cast<double>(i) / (kPoints - 1);
        const double peak = (t - 0.55) / 0.06, notch = (t - 0.3) / 0.004;
        xs[i] = t;
        ys[i] = 8.0 / (1.0 + peak * peak) - 30.0 / (1.0 + notch * notch) - (t < 0.15 ? 600.0 * (0.15 - t) : 0.0);
    }
    const plotgeo::Axis x{0.0, 1.0}, y{-18.0, 18.0};
    std::vector<std::vector<TPointF>> runs;
    for (const auto& run : plotgeo::ReduceToColumns(xs.data(), ys.data(), kPoints, x, y, kWidth, kHeight)) {
        runs.emplace_back();
        for (const auto& p : run) runs.back().push_back({p.X, p.Y});
    }
    return runs;
}

void BM_CurveStroke(benchmark::State& state) {
    const auto runs = curveRuns();
    QImage page(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::black);
    QPainter p(&page);
    TCanvasBackend backend(&p);
    TCanvas canvas(&backend);
    canvas.Pen = {RGBColor(255, 160, 32), 2, psSolid};
    for (auto _ : state)
        for (const auto& run : runs) canvas.PolylineSmooth(run);
    benchmark::DoNotOptimize(page.constBits());
}
BENCHMARK(BM_CurveStroke)->Unit(benchmark::kMicrosecond);

void BM_CurveStrokeAsFourHairlines(benchmark::State& state) {
    std::vector<QPolygonF> polys;
    for (const auto& run : curveRuns()) {
        polys.emplace_back();
        for (const auto& pt : run) polys.back() << QPointF(pt.X, pt.Y);
    }
    QImage page(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::black);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(255, 160, 32), 1);
    pen.setCosmetic(true);
    p.setPen(pen);
    for (auto _ : state)
        for (QPolygonF poly : polys) {
            poly.translate(0, -0.5);
            p.drawPolyline(poly);
            poly.translate(0.5, 0.5);
            p.drawPolyline(poly);
            poly.translate(-0.5, 0.5);
            p.drawPolyline(poly);
            poly.translate(-0.5, -0.5);
            p.drawPolyline(poly);
        }
    benchmark::DoNotOptimize(page.constBits());
}
BENCHMARK(BM_CurveStrokeAsFourHairlines)->Unit(benchmark::kMicrosecond);

} // namespace

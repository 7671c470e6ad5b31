/*
 * Draws channels of points as curves and markers over two linear axes with ticks, labels and grid
 * lines. A channel reports each change of its points to the plot, which queues a single check and
 * repaints only if the points then differ from those painted last. Apply replaces the properties
 * and all channels. Painting and PixelOf share the same frame and mapping functions, so a reported
 * pixel agrees with what is drawn.
 */
#include "platform/ui/XYPlot.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/ControlImpl.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

// ---- TiPlotChannel

int TiPlotChannel::AddXY(double x, double y) {
    FPoints.push_back({x, y});
    FPlot->PointsChanged();
    return Count() - 1;
}

void TiPlotChannel::DeletePoints(int count) {
    if (count <= 0) return;
    // Removes the oldest points first. A count beyond the size empties the channel, and the early
    // return above keeps a negative count from becoming a huge unsigned one.
    FPoints.erase(FPoints.begin(), FPoints.begin() + std::min<size_t>(static_cast<size_t>(count), FPoints.size()));
    FPlot->PointsChanged();
}

// A curve is drawn anew point by point (the old points deleted, the new
// ones added); whether the plot shows anything new is decided once that
// is done, against what it painted last.
void TiXYPlot::PointsChanged() {
    // Without an Application there is no queue to post to, so the repaint is asked for directly.
    if (!Application) {
        Invalidate();
        return;
    }
    // One waiting check covers all changes made before it runs: adding 500 points in a row leads
    // to one comparison.
    if (FCheckPosted) return;
    FCheckPosted = true;
    // The queued call can run after the plot is gone. The weak reference lets it find that out
    // before it touches any member.
    std::weak_ptr<bool> alive = FAlive;
    Application->Post([this, alive] {
        if (alive.expired()) return;
        FCheckPosted = false;
        if (Points() != FPainted) Invalidate();
    });
}

// Returns a full copy in channel order, so the cost of each check and each paint grows with the
// total number of points.
std::vector<std::vector<TPointF>> TiXYPlot::Points() const {
    std::vector<std::vector<TPointF>> all;
    for (const auto& c : FChannels) all.push_back(c->FPoints);
    return all;
}

void TiPlotChannel::Clear() { DeletePoints(Count()); }

// ---- painting

namespace {
double majorStep(const TiPlotAxis& a) {
    if (a.Increment > 0) return a.Increment;
    // Aims at about six intervals, rounded up to 1, 2 or 5 times a power of ten. A span of 100
    // gives 16.7, with a decade of 10, and so a step of 20.
    const double raw = std::abs(a.Span) / 6.0;
    // A zero or non-finite span has no usable logarithm; a step of 1 stands in.
    if (raw <= 0 || !std::isfinite(raw)) return 1;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    // The small tolerance keeps a value that rounding has lifted just above 2 from jumping to 5.
    for (double f : {1.0, 2.0, 5.0})
        if (raw <= f * decade * 1.0001) return f * decade;
    return 10 * decade;
}

// Values of the major ticks within the axis.
std::vector<double> majorTicks(const TiPlotAxis& a) {
    std::vector<double> ticks;
    const double step = majorStep(a);
    // A negative Span makes the axis run backwards, so the ends are sorted before ticks are
    // sought.
    const double lo = std::min(a.Min, a.Min + a.Span), hi = std::max(a.Min, a.Min + a.Span);
    // Each tick is a whole multiple of the step, which avoids the error that repeated adding would
    // build up. From 5 with a step of 20 the first tick is 20. The tolerances keep ticks lying on
    // either end, and the cap of 1000 bounds the work for a tiny Increment.
    for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9 && ticks.size() < 1000; k += 1)
        ticks.push_back(k * step);
    return ticks;
}

QString tickText(double v) {
    // Rounding can leave a tiny remainder or a negative zero at the origin; both are labelled 0.
    if (std::abs(v) < 1e-9) v = 0;
    return QString::number(v, 'g', 6);
}

// Room the axes' labels and ticks need outside the data area.
struct Frame {
    QRect data;
};
} // namespace

struct XYPlotPainter {
    static Frame frame(const TiXYPlot* plot) {
        QWidget* w = plot->impl()->widget;
        const auto& p = plot->FProps;
        const QFontMetrics fm(w->font());
        int labelW = 0;
        // The widest Y label sets how far the data area moves in from the left.
        for (double v : majorTicks(p.YAxis)) labelW = std::max(labelW, fm.horizontalAdvance(tickText(v)));
        const int yTick = std::max(p.YAxis.MajorLength, p.YAxis.MinorLength);
        const int xTick = std::max(p.XAxis.MajorLength, p.XAxis.MinorLength);
        const int left = p.MarginLeft + labelW + 3 + yTick;
        // Half a text line is kept free above, as the topmost Y label is centred on its tick.
        const int top = p.MarginTop + fm.height() / 2;
        const int right = w->width() - p.MarginRight - 1;
        const int bottom = w->height() - p.MarginBottom - fm.height() - 2 - xTick;
        // However small the control, the area keeps at least two pixels each way.
        return {QRect(QPoint(left, top), QPoint(std::max(left + 1, right), std::max(top + 1, bottom)))};
    }

    static QPointF map(const TiXYPlot* plot, const QRect& d, double x, double y) {
        const auto& p = plot->FProps;
        // An axis without span puts every value on its starting edge instead of dividing by zero.
        const double sx = p.XAxis.Span != 0 ? (x - p.XAxis.Min) / p.XAxis.Span : 0;
        const double sy = p.YAxis.Span != 0 ? (y - p.YAxis.Min) / p.YAxis.Span : 0;
        // Y is subtracted because pixels count downwards. With the left edge at 40, a width of 201
        // and an axis from 0 to 100, x = 50 lands at 40 + 0.5 * 200 = 140. Values beyond the axis
        // land outside the area.
        return {d.left() + sx * (d.width() - 1), d.bottom() - sy * (d.height() - 1)};
    }

    static void paint(const TiXYPlot* plot, QPainter& painter) {
        QWidget* w = plot->impl()->widget;
        const auto& p = plot->FProps;
        painter.fillRect(w->rect(), toQColor(plot->Color() == clNone ? clBlack : plot->Color()));
        const QRect d = frame(plot).data;
        const QFontMetrics fm(w->font());
        painter.setFont(w->font());

        // Grid lines at the major ticks, then the ticks and labels outside the area.
        painter.setPen(QPen(toQColor(p.GridColor), 1));
        for (double v : majorTicks(p.XAxis))
            if (p.XAxis.GridLines) {
                // Rounded the same way as the tick marks below, so a grid line and its tick share
                // one pixel column.
                const int x = static_cast<int>(std::lround(map(plot, d, v, p.YAxis.Min).x()));
                painter.drawLine(x, d.top(), x, d.bottom());
            }
        for (double v : majorTicks(p.YAxis))
            if (p.YAxis.GridLines) {
                const int y = static_cast<int>(std::lround(map(plot, d, p.XAxis.Min, v).y()));
                painter.drawLine(d.left(), y, d.right(), y);
            }

        const double xStep = majorStep(p.XAxis), yStep = majorStep(p.YAxis);
        // X axis along the bottom edge.
        painter.setPen(QPen(toQColor(p.XAxis.LabelColor), 1));
        painter.drawLine(d.bottomLeft(), d.bottomRight());
        for (double v : majorTicks(p.XAxis)) {
            const int x = static_cast<int>(std::lround(map(plot, d, v, p.YAxis.Min).x()));
            painter.drawLine(x, d.bottom(), x, d.bottom() + p.XAxis.MajorLength);
            const QString t = tickText(v);
            // drawText takes the baseline, so the ascent is added to put the top of the label two
            // pixels below the longest tick.
            painter.drawText(x - fm.horizontalAdvance(t) / 2, d.bottom() + std::max(p.XAxis.MajorLength, p.XAxis.MinorLength) + 2 + fm.ascent(), t);
            for (int m = 1; m <= p.XAxis.MinorCount; ++m) {
                // Divides the interval after a major tick evenly: a step of 20 with a MinorCount
                // of 3 gives ticks 5, 10 and 15 further on.
                const double mv = v + xStep * m / (p.XAxis.MinorCount + 1);
                // The interval after the last major tick may reach past the axis, so the minor
                // ticks stop at its end.
                if (mv > std::max(p.XAxis.Min, p.XAxis.Min + p.XAxis.Span) + 1e-9) break;
                const int mx = static_cast<int>(std::lround(map(plot, d, mv, p.YAxis.Min).x()));
                painter.drawLine(mx, d.bottom(), mx, d.bottom() + p.XAxis.MinorLength);
            }
        }
        // Y axis along the left edge.
        painter.setPen(QPen(toQColor(p.YAxis.LabelColor), 1));
        painter.drawLine(d.topLeft(), d.bottomLeft());
        for (double v : majorTicks(p.YAxis)) {
            const int y = static_cast<int>(std::lround(map(plot, d, p.XAxis.Min, v).y()));
            painter.drawLine(d.left() - p.YAxis.MajorLength, y, d.left(), y);
            const QString t = tickText(v);
            // Aligns labels on the right, with the same gap of 3 pixels that frame() reserves.
            const int tx = d.left() - std::max(p.YAxis.MajorLength, p.YAxis.MinorLength) - 3 - fm.horizontalAdvance(t);
            painter.drawText(tx, y + fm.ascent() / 2 - 1, t);
            for (int m = 1; m <= p.YAxis.MinorCount; ++m) {
                const double mv = v + yStep * m / (p.YAxis.MinorCount + 1);
                if (mv > std::max(p.YAxis.Min, p.YAxis.Min + p.YAxis.Span) + 1e-9) break;
                const int my = static_cast<int>(std::lround(map(plot, d, p.XAxis.Min, mv).y()));
                painter.drawLine(d.left() - p.YAxis.MinorLength, my, d.left(), my);
            }
        }

        // The channels, over everything and not clipped to the axes. Drawn
        // without smoothing, so a trace shows its own colour exactly.
        for (const auto& ch : plot->FChannels) {
            const auto& s = ch->FStyle;
            const QColor c = toQColor(s.Color);
            // A line needs two points; a single one shows only through its marker.
            if (s.TraceVisible && ch->FPoints.size() > 1) {
                QPen pen(c, std::max(1, s.LineWidth), s.TraceDotted ? Qt::DotLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                painter.setPen(pen);
                QPolygonF line;
                for (const auto& pt : ch->FPoints) line << map(plot, d, pt.X, pt.Y);
                painter.drawPolyline(line);
            }
            if (s.MarkersVisible) {
                painter.setPen(QPen(c, std::max(1, s.MarkerPenWidth)));
                painter.setBrush(s.MarkerFilled ? QBrush(c) : QBrush(Qt::NoBrush));
                for (const auto& pt : ch->FPoints) {
                    const QPointF at = map(plot, d, pt.X, pt.Y);
                    // MarkerSize is a radius: 3 gives a circle about 6 pixels across.
                    painter.drawEllipse(at, s.MarkerSize, s.MarkerSize);
                }
                painter.setBrush(Qt::NoBrush);
            }
        }
    }
};

// ---- TiXYPlot

TiXYPlot::TiXYPlot(TComponent* owner, TWinControl* parent)
    : TControl(owner, parent, std::make_unique<ControlImpl>(new PaintedWidget)) {
    FImpl->attach(this);
    static_cast<PaintedWidget*>(FImpl->widget.data())->paint = [this](QPainter& p) {
        XYPlotPainter::paint(this, p);
        // Records what has just been drawn, which PointsChanged later compares with the current
        // points.
        FPainted = Points();
    };
}

TiXYPlot::~TiXYPlot() = default;

void TiXYPlot::Apply(const Props& p) {
    ApplyControlProps(p);
    FProps = p;
    // Destroys the old channels with their points, so pointers obtained from Channel() must not be
    // used after Apply.
    FChannels.clear();
    for (const auto& style : p.Channels) FChannels.push_back(std::unique_ptr<TiPlotChannel>(new TiPlotChannel(this, style)));
    Invalidate();
}

TiPlotChannel* TiXYPlot::Channel(int index) const {
    // An index out of range gives null, which callers must expect. The plot keeps ownership of the
    // channel returned.
    if (index < 0 || index >= ChannelCount()) return nullptr;
    return FChannels[static_cast<size_t>(index)].get();
}

TPointF TiXYPlot::PixelOf(double x, double y) const {
    // The frame is worked out anew on each call, so the result follows the present size and font.
    // It is not rounded to whole pixels.
    const QPointF p = XYPlotPainter::map(this, XYPlotPainter::frame(this).data, x, y);
    return {p.x(), p.y()};
}

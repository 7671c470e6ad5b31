// A paint box drawn with every shortcut of the canvas (the curve band written
// into the image, the translucent area filled by runs, a big caption from its
// cached picture, axis lines filled as rectangles), each running past the
// box's edges, placed deep among containers: the window shows exactly the
// box's own rendering where the box shows, and nothing of it anywhere else.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/private/ControlImpl.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWidth = 200, kHeight = 120;

struct Nesting {
    const char* name;
    std::vector<TPlace> holders;  // each inside the one before, the first on the form
    TPlace box;
};

class TfmNested : public TForm {
public:
    TfmNested(TComponent* owner, const Nesting& n) : TForm(owner) {
        Apply({.Caption = "Nested", .ClientWidth = 480, .ClientHeight = 330});
        TWinControl* parent = this;
        for (size_t k = 0; k < n.holders.size(); ++k) {
            const std::string name = "holder" + std::to_string(k);
            if (k % 2 == 0)
                parent = parent->Add<TGroupBox>(name, n.holders[k], {.Color = clNavy, .Caption = "Group"});
            else
                parent = parent->Add<TPanel>(name, n.holders[k], {.Color = clTeal});
        }
        pbBox = parent->Add<TPaintBox>("pbBox", n.box, {.OnPaint = Method(this, &TfmNested::pbBoxPaint)});
    }

    void pbBoxPaint(TObject*, TCanvas& c) {
        ++Paints;
        // The box is opaque, as the plot is: the window shows its own background.
        c.Brush = {clBlack, bsSolid};
        c.FillRect({0, 0, kWidth, kHeight});
        if (!Drawing) return;
        c.Pen = {clGreen, 1, psSolid};
        for (int x = -10; x < kWidth + 20; x += 23) {
            c.MoveTo(x, -15);
            c.LineTo(x, kHeight + 15);
        }
        c.MoveTo(-30, 50);
        c.LineTo(kWidth + 30, 50);
        c.PolygonAlpha({{-40, 20.3}, {kWidth + 40, 60.7}, {kWidth + 40, kHeight + 40}, {-40, kHeight + 40}}, clSilver,
                       72, clSilver, 0);
        c.Font = {.Name = "Times New Roman", .Height = -80, .Color = clBtnFace};
        c.Brush.Style = bsClear;
        c.TextOut(90, 50, "BYPASS");
        c.Pen = {CurveColour, 2, psSolid};
        c.PolylineSmooth({{-20.5, 100.2}, {60.3, 30.6}, {120.7, 90.1}, {kWidth + 30.0, -12.0}});
        c.PolylineSmooth({{-15, -15}, {kWidth + 15, kHeight + 15}});
        // As the plot draws its live curves: origin moved, clipped inside.
        c.SetOrigin(20, 10);
        c.SetClip({0, 0, kWidth - 40, kHeight - 20});
        c.PolylineSmooth({{-10.5, 40.5}, {static_cast<double>(kWidth), 70.5}});
        c.ClearClip();
        c.ResetOrigin();
    }

    TPaintBox* pbBox;
    bool Drawing = true;
    TColor CurveColour = RGBColor(255, 160, 32);
    int Paints = 0;
};

QImage windowImage(QWidget* window) {
    QPaintDevice* d = window->backingStore()->paintDevice();
    return static_cast<QImage*>(d)->convertToFormat(QImage::Format_RGB32);
}

// Pixels of the two window pictures that differ outside `except` (window coordinates).
int differingOutside(const QImage& a, const QImage& b, const QRegion& except) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += !except.contains(QPoint(x, y)) && a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

TEST(NestedPaint, WindowShowsTheBoxsOwnRenderingWhereverItSits) {
    const Nesting cases[] = {
        {"on the form", {}, {30, 20, kWidth, kHeight}},
        {"in a group box, as the response plot", {{155, 59, 260, 200}}, {0, 16, kWidth, kHeight}},
        {"three levels down", {{40, 30, 420, 290}, {12, 20, 380, 240}, {9, 18, 300, 200}}, {7, 16, kWidth, kHeight}},
        {"reaching past its holder's edges", {{155, 59, 150, 100}}, {60, 40, kWidth, kHeight}},
    };
    for (const Nesting& n : cases) {
        SCOPED_TRACE(n.name);
        TfmNested f(nullptr, n);
        TestDriver::ShowForm(&f);
        ASSERT_TRUE(TestDriver::WaitPainted(f.pbBox));
        QWidget* box = f.pbBox->impl()->widget.data();
        QWidget* window = box->window();
        ASSERT_EQ(window->backingStore()->paintDevice()->devType(), QInternal::Image);
        const QRegion shown = box->visibleRegion().translated(box->mapTo(window, QPoint(0, 0)));
        ASSERT_FALSE(shown.isEmpty());

        EXPECT_EQ(TestDriver::PixelsUnlikeOwnRendering(f.pbBox), 0);
        const QImage drawn = windowImage(window);

        // Without the box's drawing, the window differs inside the box only.
        f.Drawing = false;
        ASSERT_TRUE(TestDriver::WaitPainted(f.pbBox));
        const QImage blank = windowImage(window);
        EXPECT_EQ(differingOutside(drawn, blank, shown), 0);
        EXPECT_GT(differingOutside(drawn, blank, QRegion()), 500) << "the drawing reached the window";

        // A repaint of part of the box changes that part alone.
        f.Drawing = true;
        ASSERT_TRUE(TestDriver::WaitPainted(f.pbBox));
        f.CurveColour = RGBColor(40, 200, 255);
        const QRect part(50, 30, 60, 40);
        const int paints = f.Paints;
        box->update(part);
        ASSERT_TRUE(TestDriver::WaitFor([&] { return f.Paints > paints; }, 10000));
        const QImage repainted = windowImage(window);
        const QRegion changed = QRegion(part.translated(box->mapTo(window, QPoint(0, 0)))) & shown;
        EXPECT_EQ(differingOutside(drawn, repainted, changed), 0);
        EXPECT_GT(differingOutside(drawn, repainted, QRegion()), 0) << "the part was painted anew";
    }
}

namespace {
class TfmAxisLines : public TForm {
public:
    explicit TfmAxisLines(TComponent* owner) : TForm(owner) {
        Apply({.Caption = "Axis lines", .ClientWidth = 120, .ClientHeight = 90});
        pbLines = Add<TPaintBox>("pbLines", {10, 10, 60, 40}, {.OnPaint = Method(this, &TfmAxisLines::pbLinesPaint)});
    }
    void pbLinesPaint(TObject*, TCanvas& c) {
        c.Brush = {clBlack, bsSolid};
        c.FillRect({0, 0, 60, 40});
        c.Pen = {clLime, 1, psSolid};
        c.MoveTo(5, 7);
        c.LineTo(50, 7);
        c.MoveTo(20, 3);
        c.LineTo(20, 35);
    }
    TPaintBox* pbLines;
};
} // namespace

// A control rendered through another painter's scale (a picture of it at
// twice its size) takes that scale in its way onto the image: its axis
// lines come out as Qt draws such lines, not as rectangles of one pixel.
TEST(NestedPaint, AxisLinesThroughAScaledPainterComeOutAsQtDrawsThem) {
    TfmAxisLines f(nullptr);
    QImage drawn(120, 80, QImage::Format_RGB32), plain(120, 80, QImage::Format_RGB32);
    {
        QPainter p(&drawn);
        p.scale(2, 2);
        f.pbLines->impl()->widget->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    {
        QPainter p(&plain);
        p.scale(2, 2);
        p.fillRect(0, 0, 60, 40, Qt::black);
        p.setPen(QPen(QColor(0, 255, 0), 1));
        p.drawLine(5, 7, 50, 7);
        p.drawLine(20, 3, 20, 35);
    }
    int differing = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) differing += drawn.pixel(x, y) != plain.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

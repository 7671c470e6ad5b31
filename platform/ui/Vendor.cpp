#include "platform/ui/Vendor.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/CanvasBackend.h"
#include "platform/ui/private/ControlImpl.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <map>

namespace {
// Pictures are decoded once and shared by every button that shows them.
const QImage& picture(const std::string& source) {
    static std::map<std::string, QImage> cache;
    auto it = cache.find(source);
    if (it == cache.end()) it = cache.emplace(source, source.empty() ? QImage() : QImage(toQ(source))).first;
    return it->second;
}
} // namespace

// ---- TRzBmpButton

struct BmpButtonPainter {
    static void paint(TRzBmpButton* b, QPainter& p) {
        QWidget* w = b->impl()->widget;
        const bool disabled = !w->isEnabled();
        const bool down = b->FDown || b->FPressed;
        const std::string& src = disabled && !b->FDisabled.empty() ? b->FDisabled : down && !b->FDownPic.empty() ? b->FDownPic : b->FUp;
        const QImage& img = picture(src);
        QRect r = w->rect();
        if (!img.isNull()) {
            p.drawImage(r, img);
        } else {
            // Without artwork the button draws a plain bevelled face.
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, down ? QColor(40, 44, 52) : QColor(92, 98, 110));
            g.setColorAt(1, down ? QColor(70, 76, 88) : QColor(50, 54, 62));
            p.fillRect(r, g);
            p.setPen(down ? QColor(20, 22, 26) : QColor(140, 146, 158));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (!b->FCaption.empty()) {
            p.setFont(w->font());
            QColor c = toQColor(b->Font().Color);
            if (disabled) c = QColor(128, 128, 128);
            p.setPen(c);
            p.drawText(down ? r.translated(1, 1) : r, Qt::AlignCenter, toQ(b->FCaption));
        }
    }
};

TRzBmpButton::TRzBmpButton(TComponent* owner, TWinControl* parent)
    : TWinControl(owner, parent, std::make_unique<ControlImpl>(new PaintedWidget)) {
    FImpl->attach(this);
    static_cast<PaintedWidget*>(FImpl->widget.data())->paint = [this](QPainter& p) { BmpButtonPainter::paint(this, p); };
    FFont.Color = clWhite;
}

void TRzBmpButton::Apply(const Props& p) {
    ApplyWinControlProps(p);
    FCaption = p.Caption;
    FUp = p.PictureUp;
    FDownPic = p.PictureDown;
    FDisabled = p.PictureDisabled;
    FGroupIndex = p.GroupIndex;
    FAllowAllUp = p.AllowAllUp;
    if (p.Down) SetDown(true);
    Invalidate();
}

void TRzBmpButton::SetCaption(const std::string& text) {
    FCaption = text;
    Invalidate();
}

void TRzBmpButton::SetPictures(const std::string& up, const std::string& down, const std::string& disabled) {
    FUp = up;
    FDownPic = down;
    FDisabled = disabled;
    Invalidate();
}

void TRzBmpButton::SetPressed(bool p) {
    FPressed = p;
    Invalidate();
}

void TRzBmpButton::SetDown(bool down) {
    if (FGroupIndex == 0) down = false;  // a plain push button never stays down
    FDown = down;
    if (down && Parent()) {
        for (auto& c : Owner()->Components()) {
            auto* other = dynamic_cast<TRzBmpButton*>(c.get());
            if (other && other != this && other->Parent() == Parent() && other->FGroupIndex == FGroupIndex && other->FDown) {
                other->FDown = false;
                other->Invalidate();
            }
        }
    }
    Invalidate();
}

void TRzBmpButton::Click() {
    if (FGroupIndex != 0) {
        if (!FDown) SetDown(true);
        else if (FAllowAllUp) SetDown(false);
    }
    TControl::Click();
}

// ---- TAdvSmoothSplashScreen

struct TAdvSmoothSplashScreen::Impl {
    std::unique_ptr<PaintedWidget> window;
};

TAdvSmoothSplashScreen::TAdvSmoothSplashScreen(TComponent* owner) : TComponent(owner), FImpl(std::make_unique<Impl>()) {}
TAdvSmoothSplashScreen::~TAdvSmoothSplashScreen() = default;

void TAdvSmoothSplashScreen::Apply(const Props& p) {
    FProps = p;
    OnClose = p.OnClose;
}

void TAdvSmoothSplashScreen::Show() {
    if (!FImpl->window) {
        FImpl->window = std::make_unique<PaintedWidget>();
        FImpl->window->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        FImpl->window->resize(FProps.Width, FProps.Height);
        FImpl->window->paint = [this](QPainter& p) {
            QRect r = FImpl->window->rect();
            const QImage& img = picture(FProps.Picture);
            if (!img.isNull()) p.drawImage(r, img);
            else p.fillRect(r, QColor(28, 31, 36));
            p.setPen(QColor(230, 232, 236));
            QFont f(QStringLiteral("Tahoma"));
            f.setPixelSize(12);
            p.setFont(f);
            p.drawText(r.adjusted(16, 0, -16, -12), Qt::AlignLeft | Qt::AlignBottom, toQ(FProps.Loading));
        };
    }
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect a = s->availableGeometry();
        FImpl->window->move(a.center() - QPoint(FProps.Width / 2, FProps.Height / 2));
    }
    FImpl->window->show();
    FImpl->window->repaint();
}

void TAdvSmoothSplashScreen::Hide() {
    if (FImpl->window && FImpl->window->isVisible()) {
        FImpl->window->hide();
        if (OnClose) RunHandler([&] { OnClose(this); });
    }
}

bool TAdvSmoothSplashScreen::Visible() const { return FImpl->window && FImpl->window->isVisible(); }

// ---- TVrLevelBar

struct LevelBarPainter {
    static void paint(TVrLevelBar* b, QPainter& p) {
        QWidget* w = b->impl()->widget;
        QRect r = w->rect();
        p.fillRect(r, QColor(12, 14, 16));
        const int segments = std::max(4, (b->FProps.Vertical ? r.height() : r.width()) / 4);
        const int span = std::max(1, b->FProps.Max - b->FProps.Min);
        const int lit = (std::clamp(b->FPosition, b->FProps.Min, b->FProps.Max) - b->FProps.Min) * segments / span;
        for (int i = 0; i < segments; ++i) {
            double frac = (i + 1.0) / segments;
            TColor c = frac > 0.9 ? b->FProps.Palette3 : frac > 0.7 ? b->FProps.Palette2 : b->FProps.Palette1;
            QColor q = toQColor(c);
            if (i >= lit) q = q.darker(400);
            QRect seg = b->FProps.Vertical ? QRect(1, r.height() - (i + 1) * r.height() / segments + 1, r.width() - 2,
                                                   std::max(1, r.height() / segments - 1))
                                           : QRect(i * r.width() / segments + 1, 1, std::max(1, r.width() / segments - 1),
                                                   r.height() - 2);
            p.fillRect(seg, q);
        }
    }
};

TVrLevelBar::TVrLevelBar(TComponent* owner, TWinControl* parent)
    : TControl(owner, parent, std::make_unique<ControlImpl>(new PaintedWidget)) {
    FImpl->attach(this);
    static_cast<PaintedWidget*>(FImpl->widget.data())->paint = [this](QPainter& p) { LevelBarPainter::paint(this, p); };
}

void TVrLevelBar::Apply(const Props& p) {
    ApplyControlProps(p);
    FProps = p;
    FPosition = p.Position;
}

void TVrLevelBar::SetPosition(int v) {
    if (v == FPosition) return;
    FPosition = v;
    Invalidate();
}

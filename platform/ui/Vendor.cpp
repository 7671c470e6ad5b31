/*
 * Implements buttons, a status lamp, a splash window and a level meter as widgets painted by
 * callbacks that read the control's current fields. Setters store new state and call Invalidate,
 * and most return early when nothing changed, so drawing happens later from whatever the fields
 * then hold. For buttons, the face widget reports input through two callbacks: holding drives
 * SetPressed, which alters only the look, while Space goes to UserClick, where toggle state
 * changes before Click runs the handler. Apply writes fields directly and ends in one repaint.
 */
#include "platform/ui/Vendor.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/CanvasBackend.h"
#include "platform/ui/private/ControlImpl.h"
#include "platform/ui/private/Pictures.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {
// A drawn button face: tells its control when the left button holds it down
// and when Space is pressed on it.
class FaceWidget : public PaintedWidget {
public:
    // Gets true on a left press and false on release or hiding. It may be empty, so it is tested
    // before each call.
    std::function<void(bool)> held;
    std::function<void()> space;

protected:
    // Only the held look changes here; no click is raised. The base handler is not called, so the
    // event stays accepted and does not travel on to the parent widget.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && held) held(true);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && held) held(false);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Auto-repeat is left out so that keeping Space down clicks once. Repeats and other keys
        // go on to the base class.
        if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && space) space();
        else PaintedWidget::keyPressEvent(e);
    }
    void hideEvent(QHideEvent*) override {
        // A button hidden while pressed may get no release, and would come back still drawn as
        // held.
        if (held) held(false);
    }
};

FaceWidget* makeFace() { return new FaceWidget; }

QColor dimmed(QColor c, QColor ground) {
    // The midpoint of each channel: 200 on a ground of 50 gives 125. Alpha is not carried over.
    return QColor((c.red() + ground.red()) / 2, (c.green() + ground.green()) / 2, (c.blue() + ground.blue()) / 2);
}

// A plain bevelled face for buttons without artwork.
void paintPlainFace(QPainter& p, QRect r, bool down) {
    // Raised, the face runs from light at the top to dark at the bottom; held down it runs the
    // other way, which makes it look sunken.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, down ? QColor(40, 44, 52) : QColor(92, 98, 110));
    g.setColorAt(1, down ? QColor(70, 76, 88) : QColor(50, 54, 62));
    p.fillRect(r, g);
    p.setPen(down ? QColor(20, 22, 26) : QColor(140, 146, 158));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so the
    // rectangle is shrunk to keep the right and bottom edges inside the face.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// Writes a caption centred on a button face. The forms were sized for faces
// this desktop may lack; where the stand-in face makes a caption wider than
// its button, the caption is written a little smaller rather than cut at
// both ends.
void drawCaption(QPainter& p, QRect r, const QFont& font, const QString& caption) {
    constexpr int kMargin = 1;
    QFont f = font;
    const int room = r.width() - 2 * kMargin;
    // Steps down a pixel at a time until the caption fits or the size reaches 6. In an 80 pixel
    // button the room is 78: a caption 84 wide at 12 px and 77 at 11 px is written at 11. A font
    // sized in points reports -1 here and is left as it is.
    for (int px = f.pixelSize(); px > 6 && QFontMetrics(f).horizontalAdvance(caption) > room; --px) f.setPixelSize(px - 1);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, caption);
}
} // namespace

// ---- TDrawnButton

TDrawnButton::TDrawnButton(TComponent* owner, TWinControl* parent)
    : TWinControl(owner, parent, std::make_unique<ControlImpl>(makeFace())) {
    FImpl->attach(this);
    // The cast holds because the constructor's initialiser made this widget with makeFace.
    auto* face = static_cast<FaceWidget*>(FImpl->widget.data());
    face->held = [this](bool h) { SetPressed(h); };
    // UserClick is virtual, so Space follows the same toggle rule of the derived button as a mouse
    // click does.
    face->space = [this] { UserClick(); };
}

void TDrawnButton::SetCaption(const std::string& text) {
    if (text == FCaption) return;
    FCaption = text;
    Invalidate();
}

void TDrawnButton::SetPressed(bool p) {
    // A release and a later hide both report false; the second finds nothing to change and causes
    // no repaint.
    if (p == FPressed) return;
    FPressed = p;
    Invalidate();
}

// ---- TRzBmpButton

struct BmpButtonPainter {
    static void paint(TRzBmpButton* b, QPainter& p) {
        QWidget* w = b->impl()->widget;
        const bool disabled = !w->isEnabled();
        const bool held = b->FPressed;
        // Holding wins over staying down, so a toggle that is already down shows its ordinary down
        // picture while pressed.
        const bool stayDown = b->FDown && !held;
        const std::string& downPic = b->FDownPic.empty() ? b->FUp : b->FDownPic;
        // The first case that fits wins: disabled, held, staying down, up. A disabled button
        // without a picture for it falls through to the others; if it is also down and has no
        // stay-down picture, it shows the down picture, or the up picture when that is empty too.
        const std::string& src = disabled && !b->FDisabled.empty() ? b->FDisabled
                                 : held                           ? downPic
                                 : stayDown                       ? (b->FStayDown.empty() ? downPic : b->FStayDown)
                                                                  : b->FUp;
        const QImage img = SharedImage(src);
        QRect r = w->rect();
        // Covers both held and staying down, and moves the caption one pixel right and down to
        // follow the face.
        const bool down = held || b->FDown;
        // The picture is stretched to the whole button; one that could not be had gives the plain
        // bevelled face instead.
        if (!img.isNull()) p.drawImage(r, img);
        else paintPlainFace(p, r, down);
        if (!b->FCaption.empty()) {
            QColor c = toQColor(b->Font().Color);
            if (disabled) c = QColor(128, 128, 128);
            p.setPen(c);
            drawCaption(p, down ? r.translated(1, 1) : r, w->font(), toQ(b->FCaption));
        }
    }
};

TRzBmpButton::TRzBmpButton(TComponent* owner, TWinControl* parent) : TDrawnButton(owner, parent) {
    // The painter is set on the widget the base constructor made; the cast is valid because
    // FaceWidget derives from PaintedWidget.
    static_cast<PaintedWidget*>(FImpl->widget.data())->paint = [this](QPainter& p) { BmpButtonPainter::paint(this, p); };
    FFont.Color = clWhite;
}

void TRzBmpButton::Apply(const Props& p) {
    ApplyWinControlProps(p);
    FCaption = p.Caption;
    FUp = p.PictureUp;
    FDownPic = p.PictureDown;
    FDisabled = p.PictureDisabled;
    FStayDown = p.PictureStayDown;
    FGroupIndex = p.GroupIndex;
    FAllowAllUp = p.AllowAllUp;
    // Must come after FGroupIndex is stored: SetDown reads it and turns true into false for group
    // 0.
    if (p.Down) SetDown(true);
    Invalidate();
}

void TRzBmpButton::SetDown(bool down) {
    if (FGroupIndex == 0) down = false;  // a plain push button never stays down
    // Already so: its group is as it should be too, and nothing shows anew.
    if (down == FDown) return;
    FDown = down;
    // Only a button going down affects others. With A and B in group 1 and B down, setting A
    // raises B and leaves group 2 alone. The search goes through the owner's components, so
    // buttons of one group must share an owner as well as a parent.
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

void TRzBmpButton::UserClick() {
    // The state changes before Click, so a handler that reads Down() sees the new value. Clicking
    // a button that is down without FAllowAllUp leaves it down, yet Click still runs.
    if (FGroupIndex != 0) {
        if (!FDown) SetDown(true);
        else if (FAllowAllUp) SetDown(false);
    }
    Click();
}

// ---- TVrPowerButton

struct PowerButtonPainter {
    static void paint(TVrPowerButton* b, QPainter& p) {
        QWidget* w = b->impl()->widget;
        const QRect r = w->rect();
        // clNone stands for no colour set and becomes black. The same ground is what the lamp and
        // text are blended towards when disabled.
        const QColor ground = toQColor(b->Color() == clNone ? clBlack : b->Color());
        const bool enabled = w->isEnabled();
        p.fillRect(r, ground);
        // The lamp: a small bar at the left, lit in the High colour when active.
        const int lampH = std::max(4, r.height() / 2), lampW = 8;
        // In a button 20 pixels high the lamp is 10 high, starts at y 5 and covers x 2 to 9.
        const QRect lamp(2, (r.height() - lampH) / 2, lampW, lampH);
        QColor lit = toQColor(b->FActive ? b->FPalette.High : b->FPalette.Low);
        if (!enabled) lit = dimmed(lit, ground);
        p.fillRect(lamp, lit);
        p.setPen(enabled ? QColor(90, 90, 90) : QColor(60, 60, 60));
        // Puts the outline just outside the lamp on all four sides, so none of the lit area is
        // covered.
        p.drawRect(lamp.adjusted(-1, -1, 0, 0));
        QColor text = toQColor(b->Font().Color);
        if (!enabled) text = dimmed(text, ground);
        p.setPen(text);
        p.setFont(w->font());
        // A long caption moves closer to the lamp rather than losing its end.
        const QString caption = toQ(b->FCaption);
        const int textWidth = QFontMetrics(w->font()).horizontalAdvance(caption);
        // With the lamp ending at x 9, the caption starts between 11 and 14. In a button 60 wide,
        // a caption of 30 starts at 14, one of 48 at 12, and one of 55 at 11, where its end is
        // cut.
        const int left = std::max(lamp.right() + 2, std::min(lamp.right() + 5, r.width() - textWidth));
        const QRect textRect = r.adjusted(left, 0, 0, 0).translated(b->FPressed ? 1 : 0, b->FPressed ? 1 : 0);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
};

TVrPowerButton::TVrPowerButton(TComponent* owner, TWinControl* parent) : TDrawnButton(owner, parent) {
    static_cast<PaintedWidget*>(FImpl->widget.data())->paint = [this](QPainter& p) { PowerButtonPainter::paint(this, p); };
    FFont.Color = clWhite;
}

void TVrPowerButton::Apply(const Props& p) {
    ApplyWinControlProps(p);
    FCaption = p.Caption;
    FPalette = p.Palette;
    FActive = p.Active;
    Invalidate();
}

void TVrPowerButton::SetActive(bool v) {
    if (v == FActive) return;
    FActive = v;
    Invalidate();
}

void TVrPowerButton::SetPalette(const TVrPalette& p) {
    // Repaints on every call, since the palettes are not compared.
    FPalette = p;
    Invalidate();
}

void TVrPowerButton::UserClick() {
    // Checked first, so a disabled switch neither changes its lamp nor runs the handler. When
    // enabled, Active is toggled before Click, and the handler reads the new state.
    if (!Enabled()) return;
    SetActive(!FActive);
    Click();
}

// ---- TVrDemoButton

struct DemoButtonPainter {
    static void paint(TVrDemoButton* b, QPainter& p) {
        QWidget* w = b->impl()->widget;
        const QRect r = w->rect();
        const bool down = b->FPressed;
        const QColor face = toQColor(b->Color() == clNone ? clBtnFace : b->Color());
        p.fillRect(r, face);
        // Light comes from the top left: raised, the top and left edges are lighter and the other
        // two darker; pressed, the pair is swapped.
        p.setPen(down ? face.darker(200) : face.lighter(150));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(down ? face.lighter(150) : face.darker(200));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        QColor text = toQColor(b->Font().Color);
        if (!w->isEnabled()) text = dimmed(text, face);
        p.setPen(text);
        drawCaption(p, down ? r.translated(1, 1) : r, w->font(), toQ(b->FCaption));
    }
};

TVrDemoButton::TVrDemoButton(TComponent* owner, TWinControl* parent) : TDrawnButton(owner, parent) {
    static_cast<PaintedWidget*>(FImpl->widget.data())->paint = [this](QPainter& p) { DemoButtonPainter::paint(this, p); };
}

void TVrDemoButton::Apply(const Props& p) {
    ApplyWinControlProps(p);
    FCaption = p.Caption;
    Invalidate();
}

void TVrDemoButton::UserClick() {
    if (Enabled()) Click();
}

// ---- TiLedRound

TiLedRound::TiLedRound(TComponent* owner, TWinControl* parent)
    : TControl(owner, parent, std::make_unique<ControlImpl>(new PaintedWidget)) {
    FImpl->attach(this);
    static_cast<PaintedWidget*>(FImpl->widget.data())->paint = [this](QPainter& p) {
        QWidget* w = FImpl->widget;
        // The circle fits the shorter side less two pixels, which leaves room for the outline. A
        // 20 by 16 control gets a diameter of 14, placed at x 3, y 1.
        const int d = std::max(2, std::min(w->width(), w->height()) - 2);
        const QRectF r((w->width() - d) / 2.0, (w->height() - d) / 2.0, d, d);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QColor c = toQColor(ShownColor());
        p.setPen(QPen(c.darker(160), 1));
        p.setBrush(c);
        p.drawEllipse(r);
    };
}

void TiLedRound::Apply(const Props& p) {
    ApplyControlProps(p);
    FActive = p.Active;
    FActiveColor = p.ActiveColor;
    FInactiveColor = p.InactiveColor;
    Invalidate();
}

void TiLedRound::SetActive(bool v) {
    if (v == FActive) return;
    FActive = v;
    Invalidate();
}

TColor TiLedRound::ShownColor() const {
    if (FActive) return FActiveColor;
    if (FInactiveColor != clNone) return FInactiveColor;
    // With no inactive colour set, each channel of the active one is quartered, so a green of 255
    // becomes 63.
    return RGBColor(RedOf(FActiveColor) / 4, GreenOf(FActiveColor) / 4, BlueOf(FActiveColor) / 4);
}

// ---- TAdvSmoothSplashScreen

struct TAdvSmoothSplashScreen::Impl {
    // Empty until the first Show, then kept through Hide and used again.
    std::unique_ptr<PaintedWidget> window;
};

TAdvSmoothSplashScreen::TAdvSmoothSplashScreen(TComponent* owner) : TComponent(owner), FImpl(std::make_unique<Impl>()) {}
// Defined here because deleting FImpl needs the complete Impl type, which the header only
// declares.
TAdvSmoothSplashScreen::~TAdvSmoothSplashScreen() = default;

void TAdvSmoothSplashScreen::Apply(const Props& p) {
    FProps = p;
    // Hide calls the public member, not the copy in FProps, so a handler assigned after Apply is
    // the one that runs.
    OnClose = p.OnClose;
}

void TAdvSmoothSplashScreen::Show() {
    if (!FImpl->window) {
        FImpl->window = std::make_unique<PaintedWidget>();
        FImpl->window->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        FImpl->window->resize(FProps.Width, FProps.Height);
        FImpl->window->paint = [this](QPainter& p) {
            QRect r = FImpl->window->rect();
            const QImage img = SharedImage(FProps.Picture);
            if (!img.isNull()) p.drawImage(r, img);
            else p.fillRect(r, QColor(28, 31, 36));
            p.setPen(QColor(230, 232, 236));
            QFont f(QStringLiteral("Tahoma"));
            f.setPixelSize(12);
            p.setFont(f);
            p.drawText(r.adjusted(16, 0, -16, -12), Qt::AlignLeft | Qt::AlignBottom, toQ(FProps.Loading));
        };
    }
    // Centres the window in the area left free by taskbars and the like, on each Show. Without a
    // screen it stays where it is.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect a = s->availableGeometry();
        FImpl->window->move(a.center() - QPoint(FProps.Width / 2, FProps.Height / 2));
    }
    FImpl->window->show();
    // show() leaves the drawing to the event loop; repaint() draws at once, so the picture appears
    // even while the caller keeps the thread busy.
    FImpl->window->repaint();
}

void TAdvSmoothSplashScreen::Hide() {
    // The visibility test makes OnClose run once for each showing: a second Hide does nothing. The
    // window is hidden first, so the handler finds Visible() false.
    if (FImpl->window && FImpl->window->isVisible()) {
        FImpl->window->hide();
        if (OnClose) RunHandler([&] { OnClose(this); });
    }
}

bool TAdvSmoothSplashScreen::Visible() const { return FImpl->window && FImpl->window->isVisible(); }

// ---- TVrLevelBar

int TVrLevelBar::Segments() const {
    QWidget* w = FImpl->widget;
    const int length = FProps.Orientation == voVertical ? w->height() : w->width();
    const int pitch = std::max(1, FProps.TickHeight + FProps.Spacing);
    // The last segment needs no gap after it, hence the extra Spacing: 100 pixels with ticks of 3
    // and gaps of 1 hold 101 / 4 = 25 segments. The pitch is at least 1, which rules out division
    // by zero.
    return std::max(0, (length + FProps.Spacing) / pitch);
}

int TVrLevelBar::LitSegments() const {
    // Computed in 64 bits because the distance between two int limits can exceed an int. An empty
    // range lights nothing.
    const long long span = static_cast<long long>(FProps.MaxValue) - FProps.MinValue;
    if (span <= 0) return 0;
    // Rounds down: with 25 segments over 0 to 100, position 50 lights 12, and all 25 light only at
    // the maximum.
    return static_cast<int>(Segments() * (static_cast<long long>(FPosition) - FProps.MinValue) / span);
}

TColor TVrLevelBar::SegmentColor(int i) const {
    const int n = Segments();
    // Each zone is rounded down by itself and the third takes what remains: 25 segments at 60 and
    // 25 percent give 15, 6 and 4.
    const int zone1 = n * FProps.Percent1 / 100;
    const int zone2 = n * FProps.Percent2 / 100;
    const TVrPalette& pal = i < zone1 ? FProps.Palette1 : i < zone1 + zone2 ? FProps.Palette2 : FProps.Palette3;
    return i < LitSegments() ? pal.High : pal.Low;
}

struct LevelBarPainter {
    static void paint(TVrLevelBar* b, QPainter& p) {
        QWidget* w = b->impl()->widget;
        const QRect r = w->rect();
        p.fillRect(r, toQColor(b->Color() == clNone ? clBlack : b->Color()));
        const int n = b->Segments();
        // Must match the pitch in Segments(), or the segments counted there would not fit the bar.
        const int pitch = std::max(1, b->FProps.TickHeight + b->FProps.Spacing);
        const int tick = std::max(1, b->FProps.TickHeight);
        const bool vertical = b->FProps.Orientation == voVertical;
        for (int i = 0; i < n; ++i) {
            // Segment i counts from the bottom; the top one lies at the top edge.
            const int fromTop = n - 1 - i;
            // With 25 segments and a pitch of 4, vertical segment 0 lies at y 96 and segment 24 at
            // y 0. Horizontal bars count from the left, so no reversal is needed.
            const QRect seg = vertical ? QRect(0, fromTop * pitch, r.width(), tick) : QRect(i * pitch, 0, tick, r.height());
            p.fillRect(seg, toQColor(b->SegmentColor(i)));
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
    // std::clamp needs its lower limit not to exceed the upper one. A reversed range therefore
    // collapses to MinValue, here and in later SetPosition calls.
    if (FProps.MaxValue < FProps.MinValue) FProps.MaxValue = FProps.MinValue;
    FPosition = std::clamp(p.Position, FProps.MinValue, FProps.MaxValue);
    Invalidate();
}

void TVrLevelBar::SetPosition(int v) {
    // Limited before the comparison, so 150 sent to a bar already at its maximum of 100 counts as
    // no change and leaves FRepaints alone.
    v = std::clamp(v, FProps.MinValue, FProps.MaxValue);
    if (v == FPosition) return;
    FPosition = v;
    ++FRepaints;
    Invalidate();
}

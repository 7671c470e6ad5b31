#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Vendor.h"
#include "tests/ui/Owner.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class TfmControls : public TForm {
public:
    explicit TfmControls(TComponent* owner) : TForm(owner) {
        Apply({.Caption = "Controls", .ClientWidth = 400, .ClientHeight = 300});
        auto onBand = Method(this, &TfmControls::rzbBandClick);
        // Rows of like controls are declared once, each taking its index from Tag.
        for (int k = 0; k < 3; ++k)
            Add<TRzBmpButton>("rzbBand" + std::to_string(k + 1), {10 + k * 50, 10, 44, 20},
                              {.Tag = k, .Caption = std::to_string(k + 1), .GroupIndex = 1, .OnClick = onBand});
        rzbToggle = Add<TRzBmpButton>("rzbToggle", {200, 10, 60, 20},
                                      {.Caption = "Bypass", .GroupIndex = 3, .AllowAllUp = true});
        rzbPush = Add<TRzBmpButton>("rzbPush", {270, 10, 60, 20}, {.Caption = "Push"});
        edValue = Add<TEdit>("edValue", {10, 50, 80, 21},
                             {.OnKeyDown = Method(this, &TfmControls::edValueKeyDown),
                              .OnExit = Method(this, &TfmControls::edValueExit)});
        edOther = Add<TEdit>("edOther", {100, 50, 80, 21});
        udValue = Add<TUpDown>("udValue", {92, 50, 16, 21},
                               {.Min = -2, .Max = 2, .Position = 1,
                                .OnChangingEx = Method(this, &TfmControls::udValueChangingEx)});
        pbDraw = Add<TPaintBox>("pbDraw", {10, 100, 100, 60}, {.OnPaint = Method(this, &TfmControls::pbDrawPaint)});
        pbDraw->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) { log.push_back("down " + std::to_string(x) + "," + std::to_string(y)); };
        pbDraw->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) {
            if (s & ssLeft) log.push_back("drag " + std::to_string(x) + "," + std::to_string(y));
        };
        pbDraw->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) { log.push_back("up " + std::to_string(x) + "," + std::to_string(y)); };
    }
    void rzbBandClick(TObject* sender) { log.push_back("band " + std::to_string(static_cast<TComponent*>(sender)->Tag())); }
    void edValueKeyDown(TObject*, uint16_t& key, TShiftState) {
        if (key == VK_RETURN) log.push_back("enter " + edValue->Text());
    }
    void edValueExit(TObject*) { log.push_back("exit " + edValue->Text()); }
    void udValueChangingEx(TObject*, bool& allow, int value, int direction) {
        log.push_back("step " + std::to_string(value) + (direction == updUp ? " up" : " down"));
        allow = value != 2;  // the handler may refuse a step
    }
    void pbDrawPaint(TObject*, TCanvas& canvas) {
        ++paints;
        canvas.Brush.Color = clRed;
        canvas.FillRect({0, 0, 100, 60});
    }

    TRzBmpButton *rzbToggle, *rzbPush;
    TEdit *edValue, *edOther;
    TUpDown* udValue;
    TPaintBox* pbDraw;
    std::vector<std::string> log;
    int paints = 0;
};

TEST(BmpButton, GroupKeepsOneDownAndClickRunsHandler) {
    Owner owner;
    TfmControls f(&owner);
    TestDriver::ShowForm(&f);
    auto* b1 = f.Find<TRzBmpButton>("rzbBand1");
    auto* b2 = f.Find<TRzBmpButton>("rzbBand2");
    TestDriver::Click(b1);
    TestDriver::Click(b2);
    EXPECT_FALSE(b1->Down());
    EXPECT_TRUE(b2->Down());
    TestDriver::Click(b2);  // a group without AllowAllUp keeps its button down
    EXPECT_TRUE(b2->Down());
    b1->Click();  // a click from code runs the handler and leaves the faces alone
    EXPECT_FALSE(b1->Down());
    EXPECT_TRUE(b2->Down());
    EXPECT_EQ(f.log, (std::vector<std::string>{"band 0", "band 1", "band 1", "band 0"}));
}

TEST(BmpButton, ToggleAndPushButtons) {
    Owner owner;
    TfmControls f(&owner);
    TestDriver::ShowForm(&f);
    TestDriver::Click(f.rzbToggle);
    EXPECT_TRUE(f.rzbToggle->Down());
    TestDriver::Click(f.rzbToggle);
    EXPECT_FALSE(f.rzbToggle->Down());
    f.rzbPush->SetDown(true);  // a push button never stays down
    EXPECT_FALSE(f.rzbPush->Down());
    f.rzbToggle->SetEnabled(false);
    TestDriver::MissesExpected disabled;
    EXPECT_EQ(TestDriver::Click(f.rzbToggle), TestDriver::Reach::Disabled);
    EXPECT_FALSE(f.rzbToggle->Down());
}

TEST(Edit, TypingEnterAndLeavingTheField) {
    Owner owner;
    TfmControls f(&owner);
    TestDriver::ShowForm(&f);
    TestDriver::Focus(f.edValue);
    TestDriver::TypeText(f.edValue, "12.5dB");
    TestDriver::KeyDown(f.edValue, VK_RETURN);
    TestDriver::Focus(f.edOther);
    EXPECT_EQ(f.log, (std::vector<std::string>{"enter 12.5dB", "exit 12.5dB"}));
}

// A field that refuses some characters (here '-') drops them however they
// come, and only then holds the text to its length, taking what is over it
// from what just came in: the text before stays whole.
TEST(Edit, RefusedCharactersAreDroppedBeforeTheLengthCuts) {
    Owner owner;
    TfmControls f(&owner);
    TestDriver::ShowForm(&f);
    f.edOther->Apply({.MaxLength = 5, .CharFilter = [](char32_t c) { return c != U'-'; }});
    // One character of two UTF-16 units: the length counts it once.
    const std::string guitar = "\xF0\x9F\x8E\xB8";
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int k = 0; k < n; ++k) out += s;
        return out;
    };
    struct Case {
        std::string start;
        int caret;
        std::string pasted, typed;
        std::string text;
        int caretAfter;
    };
    const Case cases[] = {
        {"", 0, "a-b-c-d-e-f", "", "abcde", 5},
        {"abc", 1, "XY-Z", "", "aXYbc", 3},  // Z was over the length
        {"ab", 2, "", "-c-d", "abcd", 4},
        {"abcde", 2, "", "Q", "abcde", 2},   // a full field takes no key
        {"", 0, times(guitar, 6), "", times(guitar, 5), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + " + " + c.pasted + c.typed);
        f.edOther->SetText(c.start);
        TestDriver::Focus(f.edOther);
        f.edOther->SetSelStart(c.caret);
        if (!c.pasted.empty()) TestDriver::Paste(f.edOther, c.pasted);
        TestDriver::TypeText(f.edOther, c.typed);
        EXPECT_EQ(f.edOther->Text(), c.text);
        EXPECT_EQ(f.edOther->SelStart(), c.caretAfter);
    }
    // Text set by the program is held to the same rule, and so is the text
    // a field holds when it is given its rule.
    f.edOther->SetText("--ab-cdefg");
    EXPECT_EQ(f.edOther->Text(), "abcde");
    f.edValue->SetText("a-b-c");
    f.edValue->SetCharFilter([](char32_t c) { return c != U'b'; });
    EXPECT_EQ(f.edValue->Text(), "a--c");
}

TEST(UpDown, StepsClampAndCanBeRefused) {
    Owner owner;
    TfmControls f(&owner);
    f.udValue->Step(+1);  // to 2: refused by the handler
    EXPECT_EQ(f.udValue->Position(), 1);
    f.udValue->Step(-1);
    f.udValue->Step(-1);
    f.udValue->Step(-1);  // clamped at Min
    EXPECT_EQ(f.udValue->Position(), -2);
    EXPECT_EQ(f.log, (std::vector<std::string>{"step 2 up", "step 0 down", "step -1 down", "step -2 down"}));
}

TEST(PaintBox, PaintsInsideThePaintCycleAndReportsDrags) {
    Owner owner;
    TfmControls f(&owner);
    TestDriver::ShowForm(&f);
    TBitmap shot;
    std::string path = "/tmp/tiro-paintbox-test.png";
    ASSERT_TRUE(TestDriver::RenderControlToPng(f.pbDraw, path));
    ASSERT_TRUE(shot.LoadFromFile(path));
    EXPECT_GT(f.paints, 0);
    EXPECT_EQ(shot.Pixel(50, 30), clRed);
    TestDriver::MouseDown(f.pbDraw, 5, 6);
    TestDriver::MouseMove(f.pbDraw, 20, 25);
    TestDriver::MouseUp(f.pbDraw, 20, 25);
    EXPECT_EQ(f.log, (std::vector<std::string>{"down 5,6", "drag 20,25", "up 20,25"}));
}

TEST(Timer, OneShotByDisablingAndRestart) {
    Owner owner;
    TfmControls f(&owner);
    int fired = 0;
    TTimer* once = f.AddComponent<TTimer>("tmOnce", {.Enabled = true, .Interval = 10});
    once->OnTimer = [&](TObject*) {
        ++fired;
        once->SetEnabled(false);
    };
    ASSERT_TRUE(TestDriver::WaitFor([&] { return fired >= 1; }, 10000));
    TestDriver::Wait(60); // several intervals: a disabled timer stays quiet
    EXPECT_EQ(fired, 1);
    once->SetEnabled(true);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return fired >= 2; }, 10000));
    TestDriver::Wait(60);
    EXPECT_EQ(fired, 2);
}

TEST(Timer, EnablingARunningTimerKeepsItsSchedule) {
    // Two timers of one interval start together. Later, `restarted` is
    // restarted and then `enabled` is enabled again (as it was at 40 ms). Had
    // that enabling restarted the count, `enabled` would now be due just after
    // `restarted`; kept, it is due 80 ms before. Timers that are due together
    // fire in the order of their due times, so the order they fire in tells,
    // however late a loaded machine runs them. No event runs between the
    // starts and the enabling, so neither can fire before it.
    Owner owner;
    TfmControls f(&owner);
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> fired;
    auto oneShot = [&](const char* name) {
        TTimer* t = f.AddComponent<TTimer>(name, {.Enabled = false, .Interval = 300, .Precise = true});
        t->OnTimer = [&fired, t, name](TObject*) {
            fired.push_back(name);
            t->SetEnabled(false);
        };
        return t;
    };
    TTimer* enabled = oneShot("enabled");
    TTimer* restarted = oneShot("restarted");
    const auto start = Clock::now();
    enabled->SetEnabled(true);
    restarted->SetEnabled(true);
    // The clock moves on; nothing is waited for.
    std::this_thread::sleep_until(start + std::chrono::milliseconds(40));
    enabled->SetEnabled(true);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(80));
    restarted->Restart();
    enabled->SetEnabled(true);
    EXPECT_TRUE(enabled->Enabled());
    ASSERT_TRUE(TestDriver::WaitFor([&] { return fired.size() == 2; }, 10000));
    EXPECT_EQ(fired, (std::vector<std::string>{"enabled", "restarted"}));
}

TEST(Menu, ItemsClickCheckAndHide) {
    Owner owner;
    TfmControls f(&owner);
    auto* menu = f.AddComponent<TMainMenu>("MainMenu");
    int clicks = 0;
    auto* file = menu->AddItem("File", {.Caption = "File"});
    auto* open = file->AddItem("Open", {.Caption = "Open", .OnClick = [&](TObject*) { ++clicks; }});
    auto* hidden = menu->AddItem("Help", {.Caption = "Help", .Visible = false});
    open->Click();
    open->SetEnabled(false);
    open->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(hidden->Visible());
    EXPECT_EQ(f.FindComponent("Open"), open);
    EXPECT_EQ(f.ClientHeight(), 300);
}

TEST(LevelBar, Position) {
    Owner owner;
    TfmControls f(&owner);
    auto* bar = f.Add<TVrLevelBar>("pbLevel", {300, 100, 12, 100});
    bar->SetPosition(55);
    EXPECT_EQ(bar->Position(), 55);
}

} // namespace

namespace {
// A bitmap of one colour whose canvas draws with the origin and the clip
// given (an empty clip: none).
TCanvas& Ground(TBitmap& bmp, TColor colour, TPoint origin, TRect clip) {
    TCanvas& cv = bmp.Canvas();
    cv.Brush = {colour, bsSolid};
    cv.FillRect({0, 0, bmp.Width(), bmp.Height()});
    cv.SetOrigin(origin.X, origin.Y);
    if (clip.Width() > 0) cv.SetClip(clip);
    return cv;
}
} // namespace

// A one-pixel line along an axis covers both of its ends and nothing else,
// whichever way it runs, wherever the origin is and whatever the clip cuts;
// a line across keeps its ends too.
TEST(Canvas, OnePixelLinesCoverTheirEnds) {
    struct Case {
        int x1, y1, x2, y2;
        TPoint origin;
        TRect clip;  // empty: none
    };
    const Case cases[] = {
        {2, 5, 15, 5, {0, 0}, {}},       {15, 5, 2, 5, {0, 0}, {}},   {7, 1, 7, 17, {0, 0}, {}},
        {7, 17, 7, 1, {0, 0}, {}},       {4, 4, 4, 4, {0, 0}, {}},    {-3, 6, 25, 6, {0, 0}, {}},
        {2, 5, 15, 5, {3, -2}, {}},      {7, 1, 7, 17, {3, 2}, {}},   {2, 5, 15, 5, {0, 0}, {5, 0, 9, 20}},
        {7, 1, 7, 17, {2, 1}, {0, 4, 20, 9}}, {1, 1, 12, 9, {0, 0}, {}},
    };
    constexpr TColor kInk = RGBColor(88, 88, 88);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2 << " origin "
                                        << c.origin.X << "," << c.origin.Y);
        TBitmap bmp(20, 20);
        TCanvas& cv = Ground(bmp, clBlack, c.origin, c.clip);
        const bool clipped = c.clip.Width() > 0;
        cv.Pen = {kInk, 1, psSolid};
        cv.MoveTo(c.x1, c.y1);
        cv.LineTo(c.x2, c.y2);
        EXPECT_EQ(cv.PenPos(), (TPoint{c.x2, c.y2}));
        cv.ClearClip();
        cv.ResetOrigin();
        if (c.x1 != c.x2 && c.y1 != c.y2) {
            EXPECT_EQ(bmp.Pixel(c.x1, c.y1), kInk);
            EXPECT_EQ(bmp.Pixel(c.x2, c.y2), kInk);
            continue;
        }
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int lx = x - c.origin.X, ly = y - c.origin.Y;  // in the line's own coordinates
                bool on = lx >= std::min(c.x1, c.x2) && lx <= std::max(c.x1, c.x2) && ly >= std::min(c.y1, c.y2) &&
                          ly <= std::max(c.y1, c.y2);
                if (clipped)
                    on = on && lx >= c.clip.Left && lx < c.clip.Right && ly >= c.clip.Top && ly < c.clip.Bottom;
                ASSERT_EQ(bmp.Pixel(x, y), on ? kInk : clBlack) << "at " << x << "," << y;
            }
    }
}

namespace {
// A background of many colours, so that any blend that rounds differently shows.
void PaintStripes(TCanvas& c, int w, int h) {
    for (int x = 0; x < w; x += 3) {
        c.Brush = {RGBColor((x * 37) & 255, (x * 91 + 40) & 255, (x * 13 + 200) & 255), bsSolid};
        c.FillRect({x, 0, x + 3, h});
    }
}

void ExpectSamePixels(const TBitmap& a, const TBitmap& b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << "at " << x << "," << y;
}
} // namespace

// Text comes out as Qt draws it, small labels and captions too big for the
// glyph cache alike, over any background, with an origin or a clip, when the
// same text is drawn again and after other text in between.
TEST(Canvas, TextComesOutAsQtDrawsIt) {
    struct Case {
        TFont font;
        TBrushStyle brush;
        TPoint origin;
        TRect clip;  // empty: none
    };
    const Case cases[] = {
        {{"Tahoma", -11, clWhite, 0}, bsClear, {0, 0}, {}},
        {{"Tahoma", -13, RGBColor(20, 200, 90), fsBold}, bsSolid, {3, 2}, {}},
        {{"Times New Roman", -80, clBtnFace, 0}, bsClear, {0, 0}, {}},
        {{"Times New Roman", -80, RGBColor(250, 10, 60), 0}, bsClear, {-7, 5}, {20, 10, 170, 70}},
        {{"Tahoma", -96, clBlack, fsBold | fsItalic}, bsSolid, {2, -3}, {}},
        {{"Tahoma", -70, RGBColor(0, 0, 255), fsUnderline}, bsClear, {1, 1}, {0, 0, 90, 140}},
        {{"Tahoma", -81, clLime, 0}, bsClear, {0, 0}, {}},
        {{"Tahoma", -120, clWhite, 0}, bsClear, {-30, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.font.Name << " " << c.font.Height << " style " << c.font.Style);
        TBitmap drawn(240, 150), plain(240, 150);
        for (TBitmap* b : {&drawn, &plain}) {
            TCanvas& cv = b->Canvas();
            PaintStripes(cv, 240, 150);
            cv.SetOrigin(c.origin.X, c.origin.Y);
            if (c.clip.Width() > 0) cv.SetClip(c.clip);
            cv.Brush = {clYellow, c.brush};
            cv.Font = c.font;
        }
        // Each place twice, with other text in between.
        const TPoint places[] = {{4, 2}, {4, 62}, {4, 2}, {5, 63}};
        TCanvas& cv = drawn.Canvas();
        for (const TPoint& at : places) {
            cv.TextOut(at.X, at.Y, "BYPASS 1");
            cv.Font.Height -= 1;
            cv.TextOut(150, 40, "x");
            cv.Font.Height += 1;
        }
        for (const TPoint& at : places) {
            plain.Canvas().Font = c.font;
            TestDriver::TextOutPlain(plain, at.X, at.Y, "BYPASS 1");
            plain.Canvas().Font.Height -= 1;
            TestDriver::TextOutPlain(plain, 150, 40, "x");
        }
        ExpectSamePixels(drawn, plain);
    }
}

// A canvas whose font changes draws and measures in the new font, whichever
// part of it changed.
TEST(Canvas, TextFollowsTheFont) {
    struct Case {
        const char* what;
        TFont before, after;
        bool measuresOtherwise;  // its width or height differs
    };
    const TFont small{"Tahoma", -11, clWhite, 0}, big{"Tahoma", -80, clWhite, 0};
    const Case cases[] = {
        {"big colour", big, {"Tahoma", -80, clLime, 0}, false},
        {"height", small, {"Tahoma", -14, clWhite, 0}, true},
        {"name", small, {"Times New Roman", -11, clWhite, 0}, true},
        {"colour", small, {"Tahoma", -11, clRed, 0}, false},
        {"style", small, {"Tahoma", -11, clWhite, fsBold}, true},
        {"big height", big, {"Tahoma", -90, clWhite, 0}, true},
        {"big name", big, {"Times New Roman", -80, clWhite, 0}, true},
        {"big style", big, {"Tahoma", -80, clWhite, fsItalic}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plainPicture = [](const TFont& f) {
            auto b = std::make_unique<TBitmap>(260, 120);
            b->Canvas().Brush = {clNavy, bsSolid};
            b->Canvas().FillRect({0, 0, 260, 120});
            b->Canvas().Font = f;
            TestDriver::TextOutPlain(*b, 5, 5, "BYPASS");
            return b;
        };
        TBitmap drawn(260, 120);
        TCanvas& cv = drawn.Canvas();
        cv.Font = c.before;
        cv.Brush = {clNavy, bsSolid};
        cv.TextOut(5, 5, "BYPASS");
        const int widthBefore = cv.TextWidth("BYPASS"), heightBefore = cv.TextHeight("BYPASS");
        cv.FillRect({0, 0, 260, 120});
        cv.Font = c.after;
        cv.Brush.Style = bsClear;
        cv.TextOut(5, 5, "BYPASS");
        const int widthAfter = cv.TextWidth("BYPASS"), heightAfter = cv.TextHeight("BYPASS");
        ExpectSamePixels(drawn, *plainPicture(c.after));
        bool differs = false;
        const auto before = plainPicture(c.before);
        for (int y = 0; y < 120 && !differs; ++y)
            for (int x = 0; x < 260 && !differs; ++x) differs = drawn.Pixel(x, y) != before->Pixel(x, y);
        EXPECT_TRUE(differs) << "still drawn in the font before";
        if (c.measuresOtherwise) {
            EXPECT_TRUE(widthAfter != widthBefore || heightAfter != heightBefore);
        }
    }
}

namespace {
// Watches, from a thread of its own, how many of Qt's global pool threads
// are running a task, for as long as it lives.
class PoolWatch {
public:
    PoolWatch() : FThread([this] { Run(); }) {}
    ~PoolWatch() {
        FStop = true;
        FThread.join();
    }
    int MostActive() const { return FMostActive; }
    long Samples() const { return FSamples; }

private:
    void Run() {
        while (!FStop) {
            const int active = QThreadPool::globalInstance()->activeThreadCount();
            if (active > FMostActive) FMostActive = active;
            ++FSamples;
            std::this_thread::yield();
        }
    }
    std::atomic<bool> FStop{false};
    std::atomic<int> FMostActive{0};
    std::atomic<long> FSamples{0};
    std::thread FThread;  // last: it starts once the counters exist
};
} // namespace

// A large fill that Qt's raster engine would split among its thread pool and
// wait for (a gradient, a stretched picture: what the windows' group boxes,
// sliders and pictures cost) is done on the painting thread itself: a watch
// on the pool sees no pool thread at work however long it looks. With Qt's
// own choice back, the same painting does reach the pool, so the watch would
// see it.
TEST(Canvas, LargeFillsStayOnThePaintingThread) {
    if (!InlineFillsAvailable()) GTEST_SKIP() << "with this Qt, large fills are left to Qt's thread pool";
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied), picture(200, 150, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0, 128, 255));
    QLinearGradient ramp(0, 0, 800, 600);
    ramp.setColorAt(0, Qt::white);
    ramp.setColorAt(1, Qt::darkBlue);
    int rounds = 0;
    auto paint = [&] {
        QPainter p(&image);
        p.fillRect(image.rect(), ramp);
        p.drawImage(QRectF(100, 100, 600, 400), picture);
        ++rounds;
    };
    {
        PoolWatch watch;
        // Until the watch has looked many times, however busy the machine.
        ASSERT_TRUE(TestDriver::WaitFor([&] { paint(); return rounds >= 20 && watch.Samples() >= 1000; }, 120000))
            << "the watch sampled " << watch.Samples() << " times in " << rounds << " rounds";
        EXPECT_EQ(watch.MostActive(), 0);
    }
    EXPECT_EQ(image.pixelColor(400, 300), QColor(0, 128, 255));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));

    struct InlineAgain {
        ~InlineAgain() { SetInlineFills(true); }
    } inlineAgain;
    SetInlineFills(false);
    PoolWatch watch;
    EXPECT_TRUE(TestDriver::WaitFor([&] { paint(); return watch.MostActive() > 0; }, 120000))
        << "no pool thread seen at work in " << rounds << " rounds";
}

// A translucent polygon covers the pixels whose centres lie inside it, by the
// even-odd rule, each blended once, and nothing else; an origin and a clip
// move and cut it.
TEST(Canvas, TranslucentPolygonCoversTheInsidePixelsOnce) {
    struct Case {
        const char* what;
        std::vector<TPointF> points;
        TPoint origin;
        TRect clip;  // empty: none
    };
    const Case cases[] = {
        {"triangle", {{3.3, 2.2}, {36.7, 9.6}, {12.1, 37.4}}, {0, 0}, {}},
        {"rectangle off whole pixels", {{4.3, 5.7}, {30.2, 5.7}, {30.2, 21.3}, {4.3, 21.3}}, {0, 0}, {}},
        {"concave comb", {{2.2, 2.3}, {37.6, 2.3}, {37.6, 30.4}, {28.3, 8.2}, {20.1, 30.4}, {12.6, 8.2}, {2.2, 30.4}}, {0, 0}, {}},
        {"self-crossing star", {{20.2, 1.3}, {31.6, 36.4}, {1.4, 14.6}, {38.7, 14.6}, {8.3, 36.4}}, {0, 0}, {}},
        {"moved", {{3.3, 2.2}, {36.7, 9.6}, {12.1, 37.4}}, {-6, 4}, {}},
        {"clipped", {{20.2, 1.3}, {31.6, 36.4}, {1.4, 14.6}, {38.7, 14.6}, {8.3, 36.4}}, {2, -3}, {5, 8, 26, 30}},
        {"beyond the bitmap", {{-50.4, -30.6}, {90.3, 20.2}, {-20.7, 95.1}}, {0, 0}, {}},
    };
    auto inside = [](const std::vector<TPointF>& poly, double x, double y) {
        bool in = false;
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if ((poly[i].Y > y) != (poly[j].Y > y) &&
                x < poly[j].X + (y - poly[j].Y) * (poly[i].X - poly[j].X) / (poly[i].Y - poly[j].Y))
                in = !in;
        return in;
    };
    constexpr TColor kGround = RGBColor(10, 60, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap bmp(40, 40);
        TCanvas& cv = Ground(bmp, kGround, c.origin, c.clip);
        const bool clipped = c.clip.Width() > 0;
        cv.PolygonAlpha(c.points, clGray, 72, clWhite, 0);
        TColor veiled = clNone;
        int covered = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const int lx = x - c.origin.X, ly = y - c.origin.Y;
                bool in = inside(c.points, lx + 0.5, ly + 0.5);
                if (clipped) in = in && lx >= c.clip.Left && lx < c.clip.Right && ly >= c.clip.Top && ly < c.clip.Bottom;
                const TColor got = bmp.Pixel(x, y);
                if (!in) {
                    ASSERT_EQ(got, kGround) << "outside at " << x << "," << y;
                    continue;
                }
                if (veiled == clNone) veiled = got;
                ASSERT_EQ(got, veiled) << "inside at " << x << "," << y;
                ++covered;
            }
        ASSERT_GT(covered, 0);
        // 72 of 255 of grey over the ground, within rounding.
        EXPECT_NEAR(static_cast<int>(RedOf(veiled)), 10 + (128 - 10) * 72 / 255, 2);
        EXPECT_NEAR(static_cast<int>(BlueOf(veiled)), 200 - (200 - 128) * 72 / 255, 2);
    }
}

#pragma once
// Colours, fonts, pens, brushes and the canvas that forms and controls draw on.
// Free of Qt: the canvas forwards to a painter owned by the platform layer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// 0x00BBGGRR, as the window system stores colours.
using TColor = uint32_t;

constexpr TColor RGBColor(unsigned r, unsigned g, unsigned b) { return (b << 16) | (g << 8) | r; }
constexpr unsigned RedOf(TColor c) { return c & 0xFF; }
constexpr unsigned GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(TColor c) { return (c >> 16) & 0xFF; }

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);
constexpr TColor clRed = RGBColor(255, 0, 0);
constexpr TColor clLime = RGBColor(0, 255, 0);
constexpr TColor clGreen = RGBColor(0, 128, 0);
constexpr TColor clBlue = RGBColor(0, 0, 255);
constexpr TColor clNavy = RGBColor(0, 0, 128);
constexpr TColor clYellow = RGBColor(255, 255, 0);
constexpr TColor clOlive = RGBColor(128, 128, 0);
constexpr TColor clAqua = RGBColor(0, 255, 255);
constexpr TColor clFuchsia = RGBColor(255, 0, 255);
constexpr TColor clMaroon = RGBColor(128, 0, 0);
constexpr TColor clPurple = RGBColor(128, 0, 128);
constexpr TColor clTeal = RGBColor(0, 128, 128);
constexpr TColor clGray = RGBColor(128, 128, 128);
constexpr TColor clSilver = RGBColor(192, 192, 192);
constexpr TColor clBtnFace = RGBColor(240, 240, 240);
constexpr TColor clWindow = RGBColor(255, 255, 255);
constexpr TColor clWindowText = RGBColor(0, 0, 0);
constexpr TColor clSkyBlue = RGBColor(166, 202, 240);
constexpr TColor clCream = RGBColor(255, 251, 240);
// System colours, as the window system's standard scheme shows them.
constexpr TColor clActiveBorder = RGBColor(180, 180, 180);
constexpr TColor clBackground = RGBColor(0, 0, 0);
// Marks "no colour of its own": the control keeps its parent's look.
constexpr TColor clNone = 0x1FFFFFFF;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    std::string Name = "Tahoma";
    int Height = -11;          // negative: character height in pixels, as the forms give it
    TColor Color = clWindowText;
    unsigned Style = 0;        // TFontStyle bits
    bool operator==(const TFont&) const = default;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psClear };
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

struct TPointF {
    double X = 0;
    double Y = 0;
    bool operator==(const TPointF&) const = default;
};

class TCanvasBackend;

// Drawing surface of a paint box, a form or an off-screen bitmap. Valid only
// while the platform layer hands it out (inside a paint handler, or for the
// life of a TBitmap).
class TCanvas {
public:
    explicit TCanvas(TCanvasBackend* backend);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    TPoint PenPos() const { return FPenPos; }
    void Rectangle(int x1, int y1, int x2, int y2);
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Polyline(const std::vector<TPoint>& points);
    void PolylineF(const std::vector<TPointF>& points, bool antialias);
    // Filled, translucent polygon (alpha 0..255) with an antialiased outline;
    // the area covers the pixels whose centres lie inside (even-odd rule).
    void PolygonAlpha(const std::vector<TPointF>& points, TColor fill, int alpha, TColor outline, int outlineAlpha);
    // Antialiased line of the pen's colour and width, built from hairline
    // passes for widths up to 2 (many times faster than a stroked line).
    void PolylineSmooth(const std::vector<TPointF>& points);
    // Open, translucent line (alpha 0..255), antialiased.
    void PolylineAlpha(const std::vector<TPointF>& points, TColor colour, int alpha, int width);
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    void Draw(int x, int y, const class TBitmap& bitmap);
    // Draws the part `source` of the bitmap with its top left corner at (x, y).
    void DrawPart(int x, int y, const class TBitmap& bitmap, const TRect& source);
    // Moves the origin of what is drawn after it (clips included) to (x, y)
    // of the canvas, until ResetOrigin.
    void SetOrigin(int x, int y);
    void ResetOrigin();
    void SetClip(const TRect& r);
    void ClearClip();
    // Smooth edges for the shapes and lines drawn after it (off by default).
    void SetAntialias(bool on);

private:
    TCanvasBackend* FBackend;
    TPoint FPenPos;
};

// An off-screen picture with its own canvas, also the way pictures are
// loaded from the embedded artwork (":/art/name.png") or from files.
class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    bool LoadFromFile(const std::string& path);
    bool SaveToFile(const std::string& path) const;  // PNG by extension
    void SetSize(int width, int height);
    int Width() const;
    int Height() const;
    bool Empty() const;
    TColor Pixel(int x, int y) const;
    TCanvas& Canvas();

    struct Impl;
    Impl* impl() const { return FImpl.get(); }

private:
    std::unique_ptr<Impl> FImpl;
};

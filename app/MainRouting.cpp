/*
 * Turns route masks into the coloured lines of the signal-flow diagram and places the rows they
 * join. RoutedLines takes one spacing from Spacing and has Line build a segment for each set bit
 * of a shown source and output. The row tops need that same spacing, or lines and rows drift
 * apart.
 */
#include "app/MainRouting.h"

namespace diagram {

namespace {
constexpr std::array<int, kSources> kSourceOffset = {3,   26,  50,  73,  97,  120, 144, 167, 214,
                                                     238, 261, 285, 308, 332, 355, 379, 191, 201};
// Indexed by source, not row: source 8 shares row 9 with EFF, so both get the same share of spare
// height.
constexpr std::array<int, kSources> kSourceRow = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 8, 9};
constexpr std::array<TColor, kSources> kSourceColor = {
    RGBColor(128, 0, 0),   RGBColor(0, 128, 0),     RGBColor(128, 128, 0),   RGBColor(0, 0, 128),
    RGBColor(128, 0, 128), RGBColor(0, 128, 128),   RGBColor(58, 110, 165),  RGBColor(128, 128, 128),
    RGBColor(255, 0, 0),   RGBColor(0, 255, 0),     RGBColor(255, 255, 0),   RGBColor(0, 0, 255),
    RGBColor(255, 0, 255), RGBColor(0, 255, 255),   RGBColor(166, 202, 240), RGBColor(255, 251, 240),
    RGBColor(180, 0, 0),   RGBColor(0, 180, 0)};

bool isDanteSource(int i) { return i >= 8 && i < 16; }
bool shownSource(int i, bool dante) { return dante || !isDanteSource(i); }
int shownOutputs(bool dante) { return dante ? kOutputs : 8; }
} // namespace

RowSpacing Spacing(int stretch, bool dante) {
    const float d = dante ? 1.0f : 0.0f;
    // Without Dante, stretch 0 gives 200 spare pixels over 10 input steps, 20 each.
    return {static_cast<float>(stretch) + 200.0f * (1.0f - d), 8.0f * d + 10.0f, 8.0f * d + 9.0f};
}

int SourceRow(int source) { return source >= 0 && source < kSources ? kSourceRow[source] : 0; }

int InputRowTop(const RowSpacing& s, int row) {
    return static_cast<int>(static_cast<float>(row) * 23.5f + 26.0f + s.A / s.Ein * static_cast<float>(row + 1));
}

int OutputRowTop(const RowSpacing& s, int output) {
    return static_cast<int>(static_cast<float>(22 * output + 48) + s.A / s.Eout * static_cast<float>(output + 1));
}

// The source must be 0..17, since it indexes the tables unchecked. With stretch 0 and no Dante,
// source 0 to output 0 runs from y 23 (20 + 3) to 47 (22.2 + 25, truncated).
RouteSegment Line(const RowSpacing& s, int source, int output, int width, TColor color) {
    const int n = kSourceRow[source];
    const int ySrc = static_cast<int>(s.A / s.Ein * static_cast<float>(n + 1) + static_cast<float>(kSourceOffset[source]));
    const int yOut = static_cast<int>(s.A / s.Eout * static_cast<float>(output + 1) + static_cast<float>(25 + 22 * output));
    return {source, output, color, {0, ySrc}, {width, yOut}};
}

std::vector<RouteSegment> RoutedLines(const std::array<std::uint32_t, kOutputs>& masks, bool dante, int stretch,
                                      int width) {
    const RowSpacing s = Spacing(stretch, dante);
    std::vector<RouteSegment> lines;
    for (int i = 0; i < kSources; ++i) {
        // Skips rather than stops, because AUX and EFF follow the Dante sources and stay shown.
        if (!shownSource(i, dante)) continue;
        for (int j = 0; j < shownOutputs(dante); ++j)
            if ((masks[j] >> i) & 1u) lines.push_back(Line(s, i, j, width, kSourceColor[i]));
    }
    return lines;
}

} // namespace diagram

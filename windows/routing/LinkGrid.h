#pragma once
// One grid of the link selection dialog without its buttons: eight rows,
// one per channel of a kind, row r with a button in each column c = 0..r.
// The lit button of row r names the channel whose group r belongs to (the
// diagonal: r leads). The grid keeps two rules at all times:
//   - every row has exactly one lit button;
//   - the buttons of column c below row c are enabled exactly while c leads,
//     and are dark while disabled.
// A channel's link mask is the set of rows lit in its column.

#include <array>
#include <cstdint>

class LinkGrid {
public:
    static constexpr int kChannels = 8;

    // Every channel leads a group of its own.
    LinkGrid();

    bool Lit(int row, int column) const;
    bool Enabled(int row, int column) const;

    // Row `row` joins the group of channel `column` (its own when equal):
    // the row's other buttons go dark; a channel that stops leading releases
    // its members, each of which then leads alone.
    void Select(int row, int column);

    // A click on button (row, column) as the row handlers take it: a dark,
    // enabled button of any row but the first is a choice and runs Select;
    // a click on the lit button, on a disabled one or in the first row
    // changes nothing. True when the click was a choice.
    bool Click(int row, int column);

    // Stores the link mask of one column and lays the whole grid out again
    // from the eight stored masks. Row r leads when mask r holds r; else it
    // is lit in the lowest column c < r whose mask holds both c and r; else
    // it leads alone. Masks the grid builds come back exactly; masks from
    // elsewhere that break the rules still give a grid that keeps them.
    void LoadColumn(int column, std::uint16_t mask);

    // The link mask the grid gives channel `column`: bit r for each row r
    // lit in that column.
    std::uint16_t Mask(int column) const;

private:
    static bool valid(int row, int column) { return row >= 0 && row < kChannels && column >= 0 && column <= row; }
    bool leads(int channel) const { return FChoice[channel] == channel; }
    void layout();

    // The column lit in each row; every other button of the row is dark.
    std::array<int, kChannels> FChoice{};
    // The masks the grid was last laid out from, or built since.
    std::array<std::uint16_t, kChannels> FMasks{};
};

/*
 * Keeps a leader for each of eight rows and converts between those choices and link masks. Click
 * filters the input and passes it to Select, which changes the choices and rebuilds the masks from
 * them; LoadColumn goes the other way, storing a mask and deriving the choices through layout.
 */
#include "windows/routing/LinkGrid.h"

LinkGrid::LinkGrid() {
    for (int r = 0; r < kChannels; ++r) {
        FChoice[r] = r;
        FMasks[r] = static_cast<std::uint16_t>(1u << r);
    }
}

bool LinkGrid::Lit(int row, int column) const { return valid(row, column) && FChoice[row] == column; }

bool LinkGrid::Enabled(int row, int column) const {
    if (!valid(row, column)) return false;
    return column == row || leads(column);
}

// Does not test that the column leads; Click does so first, through Enabled.
void LinkGrid::Select(int row, int column) {
    if (!valid(row, column)) return;
    FChoice[row] = column;
    if (column != row) {
        // The row no longer leads: its members each lead alone.
        for (int j = row + 1; j < kChannels; ++j)
            if (FChoice[j] == row) FChoice[j] = j;
    }
    for (int c = 0; c < kChannels; ++c) FMasks[c] = Mask(c);
}

bool LinkGrid::Click(int row, int column) {
    if (row == 0 || Lit(row, column) || !Enabled(row, column)) return false;
    Select(row, column);
    return true;
}

void LinkGrid::LoadColumn(int column, std::uint16_t mask) {
    if (column < 0 || column >= kChannels) return;
    FMasks[column] = mask;
    layout();
}

void LinkGrid::layout() {
    auto holds = [this](int c, int r) { return (FMasks[c] >> r) & 1u; };
    for (int r = 0; r < kChannels; ++r) {
        FChoice[r] = r;
        if (holds(r, r)) continue;
        // The model takes the lowest channel that leads and claims the row.
        for (int c = 0; c < r; ++c) {
            // Testing c's own bit keeps a row out of a group whose head does not lead. With mask 0
            // = 0b101 and mask 2 = 0, row 2 lands in column 0.
            if (holds(c, c) && holds(c, r)) {
                FChoice[r] = c;
                break;
            }
        }
    }
}

std::uint16_t LinkGrid::Mask(int column) const {
    if (column < 0 || column >= kChannels) return 0;
    std::uint16_t mask = 0;
    for (int r = column; r < kChannels; ++r)
        if (FChoice[r] == column) mask |= static_cast<std::uint16_t>(1u << r);
    return mask;
}

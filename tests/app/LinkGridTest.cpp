// The link grid without its dialog: the choices of the rows, the masks they
// give, and grids loaded from masks that a file or the unit may hold.

#include "windows/routing/LinkGrid.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

using Masks = std::array<std::uint16_t, LinkGrid::kChannels>;

Masks masksOf(const LinkGrid& g) {
    Masks m{};
    for (int c = 0; c < LinkGrid::kChannels; ++c) m[c] = g.Mask(c);
    return m;
}

LinkGrid loaded(const Masks& m) {
    LinkGrid g;
    for (int c = 0; c < LinkGrid::kChannels; ++c) g.LoadColumn(c, m[c]);
    return g;
}

// The rules every grid keeps, and masks that are consistent: each leader
// holds itself and its members, each follower holds nothing, every channel
// is in exactly one mask.
void expectRules(const LinkGrid& g) {
    for (int r = 0; r < LinkGrid::kChannels; ++r) {
        int lit = 0;
        for (int c = 0; c <= r; ++c) lit += g.Lit(r, c);
        EXPECT_EQ(lit, 1) << "row " << r;
    }
    for (int c = 0; c < LinkGrid::kChannels; ++c) {
        const bool leads = g.Lit(c, c);
        EXPECT_TRUE(g.Enabled(c, c));
        for (int r = c + 1; r < LinkGrid::kChannels; ++r) {
            EXPECT_EQ(g.Enabled(r, c), leads) << r << "," << c;
            if (!leads) {
                EXPECT_FALSE(g.Lit(r, c)) << r << "," << c;
            }
        }
    }
    const Masks m = masksOf(g);
    std::uint16_t seen = 0;
    for (int c = 0; c < LinkGrid::kChannels; ++c) {
        if (m[c] == 0) continue;
        EXPECT_TRUE(m[c] & (1u << c)) << "mask " << c << " without its own channel";
        EXPECT_EQ(m[c] & ((1u << c) - 1), 0) << "mask " << c << " holds a lower channel";
        EXPECT_EQ(seen & m[c], 0) << "channel in two masks";
        seen |= m[c];
    }
    EXPECT_EQ(seen, 0xFF);
}

TEST(LinkGrid, JoiningAGroupAndLeavingItGiveTheMasks) {
    LinkGrid g;
    EXPECT_EQ(masksOf(g), (Masks{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}));
    // In3 joins In2's group: In2's mask 0x06, In3's nothing.
    EXPECT_TRUE(g.Click(2, 1));
    EXPECT_EQ(g.Mask(1), 0x06);
    EXPECT_EQ(g.Mask(2), 0);
    EXPECT_FALSE(g.Enabled(3, 2));
    // In4 joins In2 too; then In2 joins In1 and releases both.
    EXPECT_TRUE(g.Click(3, 1));
    EXPECT_EQ(g.Mask(1), 0x0E);
    EXPECT_TRUE(g.Click(1, 0));
    EXPECT_EQ(masksOf(g), (Masks{0x03, 0, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}));
    EXPECT_TRUE(g.Lit(2, 2));
    EXPECT_TRUE(g.Lit(3, 3));
    EXPECT_TRUE(g.Enabled(5, 2));
    EXPECT_FALSE(g.Enabled(5, 1));
    expectRules(g);
}

TEST(LinkGrid, ClicksThatAreNoChoiceChangeNothing) {
    LinkGrid g;
    g.Select(2, 1);
    const Masks before = masksOf(g);
    const struct {
        int row, column;
    } clicks[] = {{0, 0}, {2, 1}, {5, 2}, {4, 4}, {1, 1}, {9, 0}, {3, 5}};
    for (const auto& c : clicks) {
        EXPECT_EQ(g.Click(c.row, c.column), false) << c.row << "," << c.column;
        EXPECT_EQ(masksOf(g), before);
    }
    // A follower that leads again is a choice with no member.
    EXPECT_TRUE(g.Click(2, 2));
    EXPECT_EQ(g.Mask(1), 0x02);
    EXPECT_EQ(g.Mask(2), 0x04);
}

TEST(LinkGrid, ConsistentMasksComeBackWhateverTheOrderOfChoices) {
    std::mt19937 random(47);
    for (int round = 0; round < 500; ++round) {
        LinkGrid g;
        for (int step = 0; step < 12; ++step) {
            const int row = static_cast<int>(random() % LinkGrid::kChannels);
            g.Click(row, static_cast<int>(random() % (row + 1)));
        }
        expectRules(g);
        const Masks m = masksOf(g);
        EXPECT_EQ(masksOf(loaded(m)), m);
    }
}

TEST(LinkGrid, ArbitraryMasksGiveAGridThatKeepsItsRules) {
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        Masks m{};
        for (auto& w : m) w = static_cast<std::uint16_t>(random() & (random() % 2 ? 0xFFFF : 0x00FF));
        const LinkGrid g = loaded(m);
        expectRules(g);
        for (int r = 0; r < LinkGrid::kChannels; ++r) {
            if (m[r] & (1u << r)) {
                EXPECT_TRUE(g.Lit(r, r));
                continue;
            }
            int expected = r;
            for (int c = 0; c < r; ++c)
                if ((m[c] & (1u << c)) && (m[c] & (1u << r))) {
                    expected = c;
                    break;
                }
            EXPECT_TRUE(g.Lit(r, expected)) << "row " << r;
        }
    }
}

TEST(LinkGrid, ARowNoLeaderHoldsLeadsAlone) {
    // In4's bit is held by In3, which does not lead, and by nobody else.
    const LinkGrid g = loaded({0x03, 0, 0x08, 0, 0x30, 0, 0x40, 0x80});
    EXPECT_TRUE(g.Lit(3, 3));
    EXPECT_TRUE(g.Lit(2, 2));
    EXPECT_TRUE(g.Lit(1, 0));
    EXPECT_TRUE(g.Lit(5, 4));
    EXPECT_EQ(masksOf(g), (Masks{0x03, 0, 0x04, 0x08, 0x30, 0, 0x40, 0x80}));
}

} // namespace

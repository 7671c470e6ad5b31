#include "RecordingHost.h"

#include "device/AnsiText.h"
#include "device/Lunitcontrol.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<std::uint8_t>;
using List = LDeviceHost::PresetList;

TEST(PresetList, DefaultNamesFillRecallRowsFromOneAndStoreRowsFromZero)
{
    RecordingHost host;
    LUnitControl model(&host);
    model.ShowDefaultPresetNames();
    ASSERT_EQ(host.rows.size(), 24u);
    int recall = 0, store = 0;
    for (const auto& r : host.rows) {
        EXPECT_EQ(r.text, "Default Preset");
        if (r.list == List::Recall) {
            EXPECT_EQ(r.row, ++recall);
        } else {
            EXPECT_EQ(r.row, store++);
        }
    }
    EXPECT_EQ(recall, 12);
    EXPECT_EQ(store, 12);
}

TEST(PresetList, NameAnswerShowsZeroBytesAsBlanks)
{
    RecordingHost host;
    LUnitControl model(&host);
    Bytes payload{4, 'V', 'o', 'c', 'a', 'l'};
    payload.resize(15, 0);
    model.ShowPresetName(5, payload);
    ASSERT_EQ(host.rows.size(), 2u);
    EXPECT_EQ(host.rows[0].list, List::Recall);
    EXPECT_EQ(host.rows[0].row, 5);
    EXPECT_EQ(host.rows[0].text, "Vocal         ");
    EXPECT_EQ(host.rows[1].list, List::Store);
    EXPECT_EQ(host.rows[1].row, 4);
    EXPECT_EQ(host.rows[1].text, "Vocal         ");
}

TEST(PresetList, NameAnswerConvertsFromTheAnsiCodePageAndToleratesShortPayloads)
{
    RecordingHost host;
    LUnitControl model(&host);
    model.ShowPresetName(1, Bytes{0, 'C', 'a', 'f', 0xE9, 0x80});
    ASSERT_EQ(host.rows.size(), 2u);
    EXPECT_EQ(host.rows[0].text, "Caf\xC3\xA9\xE2\x82\xAC         ");

    // A slot byte out of range reaches no list row.
    host.rows.clear();
    model.ShowPresetName(0, Bytes(15, 'x'));
    model.ShowPresetName(13, Bytes(15, 'x'));
    model.ShowPresetName(256, Bytes(15, 'x'));
    EXPECT_TRUE(host.rows.empty());
}

TEST(PresetFlags, OnlyTheValue255MarksAPresetInUse)
{
    LUnitControl model;
    Bytes payload{255, 0, 1};
    payload.resize(12, 0);
    model.SetPresetUsedFlags(payload);
    EXPECT_TRUE(model.IsPresetUsed(0));
    for (int n = 1; n < 12; ++n)
        EXPECT_FALSE(model.IsPresetUsed(n)) << n;

    model.SetPresetUsed(11);
    EXPECT_TRUE(model.IsPresetUsed(11));
    model.SetPresetUsedFlags(Bytes{0, 255}); // short answer: the rest unused
    EXPECT_FALSE(model.IsPresetUsed(0));
    EXPECT_TRUE(model.IsPresetUsed(1));
    EXPECT_FALSE(model.IsPresetUsed(11));
}

TEST(AnsiText, ConvertsWindows1252BothWays)
{
    struct Case {
        Bytes ansi;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {{'I', 'n', '1'}, "In1"},
        {{0x80}, "\xE2\x82\xAC"},           // euro sign
        {{0xE9, 0xFC}, "\xC3\xA9\xC3\xBC"}, // e acute, u umlaut
        {{0x96}, "\xE2\x80\x93"},           // en dash
        {{0x9F}, "\xC5\xB8"},               // Y diaeresis
        {{0x81}, "\xC2\x81"},               // undefined in the code page, kept as C1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ansi::ToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(ansi::FromUtf8(c.utf8), c.ansi);
    }
    // Every byte survives the round trip.
    for (int b = 1; b < 256; ++b) {
        const Bytes one{static_cast<std::uint8_t>(b)};
        EXPECT_EQ(ansi::FromUtf8(ansi::ToUtf8(one)), one) << b;
    }
}

TEST(AnsiText, PaddingCuttingAndUnmappableText)
{
    EXPECT_EQ(ansi::ToUtf8(Bytes{'A', 'b', 0, 'x'}), "Ab");
    EXPECT_EQ(ansi::FromUtf8Padded("Guitar amp left", 8, 0), (Bytes{'G', 'u', 'i', 't', 'a', 'r', ' ', 'a'}));
    EXPECT_EQ(ansi::FromUtf8Padded("Bass", 8, 0), (Bytes{'B', 'a', 's', 's', 0, 0, 0, 0}));
    EXPECT_EQ(ansi::FromUtf8Padded("Live", 6, ' '), (Bytes{'L', 'i', 'v', 'e', ' ', ' '}));
    // A CJK character, a truncated sequence and a stray continuation byte.
    EXPECT_EQ(ansi::FromUtf8("\xE4\xB8\xAD" "a"), (Bytes{'?', 'a'}));
    EXPECT_EQ(ansi::FromUtf8("a\xE2\x82"), (Bytes{'a', '?'}));
    EXPECT_EQ(ansi::FromUtf8("\x80z"), (Bytes{'?', 'z'}));
}

// The edges of each range a name cannot hold, and what lies beside them.
TEST(AnsiText, NamesHoldPrintableCharactersOnly)
{
    struct Case {
        char32_t cp;
        bool held;
    };
    const Case cases[] = {
        {0x00, false},  {0x09, false},   {0x0A, false},   {0x0D, false},  {0x1F, false}, // C0: NUL, tab, LF, CR, last
        {0x20, true},   {0x7E, true},    {0x7F, false},                                  // blank, tilde, DEL
        {0x80, false},  {0x85, false},   {0x9F, false},                                  // C1: first, next line, last
        {0xA0, true},   {0xAD, true},    {0xFF, true},    {0x20AC, true},                // no-break space, soft hyphen, euro
        {0x2027, true}, {0x2028, false}, {0x2029, false}, {0x202A, true},                // the line and paragraph separators
        {0x0416, true}, {0x1F3B8, true},                                                 // letters the code page lacks
    };
    for (const Case& c : cases)
        EXPECT_EQ(ansi::IsNameCharacter(c.cp), c.held) << std::hex << static_cast<std::uint32_t>(c.cp);
}

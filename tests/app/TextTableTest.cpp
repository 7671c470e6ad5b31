/*
 * Checks the program's text table from two sides. The lookup cases and the caption test read the
 * global main window, fmMain, so it must exist before they run, while the layout test walks the
 * raw English lines and needs no window. In those lines a key is followed directly by its text,
 * with comment lines between the pairs.
 */
#include "app/Globals.h"
#include "app/TextTable.h"

#include <gtest/gtest.h>

namespace {

struct LookupCase {
    const char* key;
    const char* text;
};

class TextLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(TextLookup, MainWindowTable) { EXPECT_EQ(fmMain->GetLangText(GetParam().key), GetParam().text); }

// The last row expects a line in comment form for its key, so a lookup that returned an empty
// string there would fail.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextLookup,
    ::testing::Values(LookupCase{"SID_OPEN", "Open"}, LookupCase{"sid_open", "Open"},          // case ignored
                      LookupCase{"SID_EXIT", "Exit"}, LookupCase{"SID_NUMBER", "Number :"},    // first entry wins
                      LookupCase{"SID_NAME", "    Name"},                                       // leading blanks kept
                      LookupCase{"SID_INFO_ERROR_DOWNLAOD", "Download File Error !!"},
                      LookupCase{"SID_LANGUAGE", "\xe8\xaf\xad\xe8\xa8\x80"},
                      LookupCase{"SID_QUIT_WAIT", "Sending the last changes to the unit, please wait..."},
                      LookupCase{"SID_QUIT_NOT_REACHED", "The last changes may not have reached the unit."},
                      LookupCase{"SID_QUIT_ANYWAY", "Quit anyway? (No: wait for the unit.)"},
                      LookupCase{"SID_QUIT_REFUSED", "(Cannot quit until it ends.)"},
                      LookupCase{"SID_LOCK_NOT_REACHED",
                                 "The link was lost before the new lock code reached the unit: the unit was not locked."},
                      LookupCase{"SID_DISCONNECT_NOT_REACHED", "The link was lost before the disconnect request reached the unit."},
                      LookupCase{"SID_NO_SUCH_KEY", "//---------------------- Menu ------------------------"}));

TEST(TextTable, EveryKeyHasATextLine) {
    const auto& lines = texts::EnglishLines();
    int keys = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Only a line in key position is tested for the comment prefix; a text that itself starts
        // with "//" is stepped over as text.
        if (lines[i].rfind("//", 0) == 0) continue;
        // Stops at the first misplaced line, since keys and texts would be swapped from there on.
        ASSERT_EQ(lines[i].rfind("SID_", 0), 0u) << "line " << i + 1 << " should be a key: " << lines[i];
        // A key on the very last line has no text after it.
        ASSERT_LT(i + 1, lines.size());
        // With a key at index 0, this moves to its text at 1 and the loop's own step to 2.
        ++i;  // its text
        ++keys;
    }
    EXPECT_EQ(keys, 142);  // 140 keys, two of them twice
}

TEST(TextTable, MenuCaptionsComeFromTheTable) {
    EXPECT_EQ(fmMain->FactoryDefaultItem->Caption(), "Factory Default");
    EXPECT_EQ(fmMain->NetworkSetup->Caption(), "Setting ID/IP");
    EXPECT_EQ(fmMain->rzbMenuLink->Caption(), "OffLine");
}

} // namespace

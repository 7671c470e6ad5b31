// On a decimal-comma desktop the editor still writes and reads '.': the texts
// it shows must read back in its own fields.

#include "controls/BandTableText.h"
#include "controls/PlotGeometry.h"
#include "values/NumberEntry.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(DecimalCommaDesktop, TextsKeepThePointAndReadBack) {
    const char* desktop = std::getenv("LC_ALL");
    if (!desktop) GTEST_SKIP() << "no decimal-comma locale here (tools/deps.sh generates de_DE.UTF-8)";
    // The window system took the desktop's locale; only the numbers are C.
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), desktop);
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");

    char printed[32];
    std::snprintf(printed, sizeof printed, "%1.2fK", 1.0);
    EXPECT_STREQ(printed, "1.00K");
    EXPECT_EQ(bandtext::FormatFrequency(1000.0), "1.00KHz");
    EXPECT_EQ(bandtext::FormatFrequency(435.3), "435.3Hz");
    EXPECT_EQ(bandtext::FormatQ(25), "1.70");
    EXPECT_EQ(bandtext::FormatGain(-3.5), "-3.5dB");
    EXPECT_EQ(plotgeo::FormatFloat(1.5, plotgeo::FloatFormat::Fixed, 4, 2), "1.50");
    EXPECT_EQ(plotgeo::FormatFloat(2.5, plotgeo::FloatFormat::General, 4, 4), "2.5");

    EXPECT_EQ(numentry::LeadingNumber("1.5"), 1.5);
    EXPECT_EQ(numentry::EqFrequencyIndex(printed), 170);
    EXPECT_EQ(bandtext::ParseTypedGain("1.5"), 15);
    EXPECT_EQ(bandtext::ParseTypedFrequency(bandtext::FormatFrequency(1520.0)), 188);
}

} // namespace

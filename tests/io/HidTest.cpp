/*
 * Checks the two HID helpers that work on plain bytes, without a device: BuildOutputReport, which
 * wraps a frame for sending, and ParseReportDescriptor, which yields the report length such a
 * frame is padded to. Lengths here include the leading report ID byte, so 64 bytes of data make a
 * report of 65.
 */
#include "platform/io/HidDevice.h"
#include "platform/io/HidapiDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tiro::io;

TEST(HidOutputReport, FramePaddedToTheReportLength)
{
    const std::vector<uint8_t> frame{0x10, 0x02, 0x00, 0x01, 0x01, 0x10, 0x10, 0x03, 0x11};
    // Byte 0 is the report ID, the 9 frame bytes fill 1 to 9, and 10 to 64 must be zero.
    const auto report = BuildOutputReport(frame, 65);
    ASSERT_EQ(report.size(), 65u);
    EXPECT_EQ(report[0], 0x00);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), report.begin() + 1));
    EXPECT_TRUE(std::all_of(report.begin() + 10, report.end(), [](uint8_t b) { return b == 0; }));
}

TEST(HidOutputReport, FrameThatDoesNotFitIsNotCut)
{
    // 64 bytes and the ID fill 65 exactly. One byte more would need 66, and the result is then
    // empty instead of a shortened frame.
    EXPECT_TRUE(BuildOutputReport(std::vector<uint8_t>(64, 0x55), 65).size() == 65);
    EXPECT_TRUE(BuildOutputReport(std::vector<uint8_t>(65, 0x55), 65).empty());
}

namespace {
// Vendor page, 64-byte input and output reports.
const std::vector<uint8_t> kPlain{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
                                  0x75, 0x08, 0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x40, 0x09, 0x01,
                                  0x91, 0x02, 0xC0};
} // namespace

TEST(HidReportDescriptor, OutputLengthWithAndWithoutReportIds)
{
    auto plain = ParseReportDescriptor(kPlain);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->outputReportLength, 65u);
    EXPECT_FALSE(plain->numberedReports);

    // Two numbered output reports of 32 and 20 bytes: the longer one counts.
    const std::vector<uint8_t> numbered{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08,
                                        0x85, 0x01, 0x95, 0x20, 0x09, 0x01, 0x91, 0x02,
                                        0x85, 0x02, 0x95, 0x14, 0x09, 0x01, 0x91, 0x02, 0xC0};
    auto withIds = ParseReportDescriptor(numbered);
    ASSERT_TRUE(withIds);
    // The longer report's 32 bytes plus the ID byte.
    EXPECT_EQ(withIds->outputReportLength, 33u);
    EXPECT_TRUE(withIds->numberedReports);
}

TEST(HidReportDescriptor, RefusesCutOrOutputlessDescriptors)
{
    const std::vector<uint8_t> cut(kPlain.begin(), kPlain.begin() + 10); // inside the 26 FF 00 item
    EXPECT_FALSE(ParseReportDescriptor(cut));
    // Whole items this time, ending before the output report is declared, so there is no length to
    // return.
    const std::vector<uint8_t> inputOnly(kPlain.begin(), kPlain.begin() + 20);
    EXPECT_FALSE(ParseReportDescriptor(inputOnly));
    EXPECT_FALSE(ParseReportDescriptor({}));
}

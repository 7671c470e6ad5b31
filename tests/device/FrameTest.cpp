/*
 * Pins down the byte frame of commands and answers by building requests and parsing hand-written
 * answers.
 */
#include "device/Lcmd.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<std::uint8_t>;

TEST(Frame, BuildsRequestsWithoutStuffing)
{
    // The last byte is the XOR of all bytes before it, here 0x11. The code 0x10 appears once
    // although it equals the frame's lead byte.
    EXPECT_EQ(LCmd(1, 0x10).GetPacket(), (Bytes{0x10, 0x02, 0x00, 0x01, 0x01, 0x10, 0x10, 0x03, 0x11}));
    LCmd c(1, 0x35);
    c.AddByte(0x12);
    c.AddByte(0x01);
    EXPECT_EQ(c.GetPacket(), (Bytes{0x10, 0x02, 0x00, 0x01, 0x03, 0x35, 0x12, 0x01, 0x10, 0x03, 0x25}));
    EXPECT_EQ(c.GetPacket(0), (Bytes{0x12, 0x01}));
    EXPECT_TRUE(c.GetPacket(2).empty());
}

TEST(Frame, ParsesAnswerUnitIdFromOffsetTwoAndIgnoresCheckByte)
{
    // Wrong check byte on purpose: the unit's answers are taken as they come.
    const Bytes raw{0x10, 0x02, 0x05, 0x01, 0x03, 0x24, 0xAA, 0xBB, 0x10, 0x03, 0x00};
    LCmd a(raw, true);
    ASSERT_TRUE(a.IsValid());
    // An answer has its id at offset 2, giving 5; offset 3, here 1, is where a request carries it.
    EXPECT_EQ(a.GetUnitId(), 5);
    EXPECT_EQ(a.GetCode(), 0x24);
    EXPECT_EQ(a.GetPayload(), (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(frame::CheckReceived(raw), frame::Check::Ok);
    EXPECT_FALSE(frame::ChecksumMatches(raw));
}

TEST(Frame, RefusesFramesThatDoNotEndWithTheEndPair)
{
    const Bytes raw{0x10, 0x02, 0x05, 0x01, 0x03, 0x24, 0xAA, 0xBB, 0x10, 0x04, 0x00};
    LCmd a(raw, true);
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(a.GetUnitId(), 0);
    EXPECT_TRUE(a.GetPayload().empty());
    EXPECT_EQ(frame::CheckReceived(raw), frame::Check::BadEnd);
}

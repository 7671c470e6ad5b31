/*
 * Checks the switch parser both ways: full switches must fill the fields of the rule they name,
 * and malformed ones must give no rule but a reason.
 */
#include <gtest/gtest.h>

#include "tests/sim/FailureSwitchText.h"

using namespace tiro::sim;
using namespace std::chrono_literals;

TEST(FailureSwitchText, ParsesSwitchesFromText)
{
    auto r = ParseFailureSwitch("Delay,code=0x27,after=10,times=3,value=250");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, Failure::Delay);
    EXPECT_EQ(r->code, uint8_t{0x27});
    EXPECT_EQ(r->afterFrames, 10u);
    EXPECT_EQ(r->times, 3);
    EXPECT_EQ(r->delay, 250ms);

    r = ParseFailureSwitch("splitwrites,value=5,gap=40");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tail, 5u);
    EXPECT_EQ(r->gap, 40ms);
    EXPECT_FALSE(r->code.has_value());

    // 19 is decimal for 0x13, and the comma inside the text must not start another pair.
    r = ParseFailureSwitch("wrongidentity,code=19,text=TIRO47 V011, extra");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, uint8_t{0x13});
    EXPECT_EQ(r->text, "TIRO47 V011, extra");
}

TEST(FailureSwitchText, RefusesWhatItCannotMean)
{
    // Covers a missing name, numbers out of range or unreadable, a value for a kind that takes
    // none, and a key unknown or without its equals sign.
    for (const char* bad : {"", "nonsense", "silence,code=256", "silence,value=3", "delay,value=-1",
                            "delay,code", "delay,colour=red", "silence,times=x"}) {
        std::string error;
        EXPECT_FALSE(ParseFailureSwitch(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

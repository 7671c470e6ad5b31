/*
 * Checks how StoppableThread starts, stops and joins a body, including one that ignores the stop
 * request. Join waits for a limited time and reports whether the body ended; a body that overruns
 * is left running, so what it uses must be owned by the body itself.
 */
#include "platform/io/StoppableThread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tiro::io;
using namespace std::chrono_literals;

TEST(StoppableThread, StopRequestEndsACooperativeBody)
{
    StoppableThread t;
    ASSERT_TRUE(t.Start([](std::stop_token st) {
        while (!st.stop_requested())
            std::this_thread::sleep_for(1ms);
    }));
    // Refused because the first body is still running.
    EXPECT_FALSE(t.Start([](std::stop_token) {}));
    EXPECT_TRUE(t.Running());
    t.RequestStop();
    EXPECT_TRUE(t.Join(5s));
    EXPECT_FALSE(t.Running());
}

TEST(StoppableThread, BodyThatOverrunsTheWaitIsLetGoWithItsState)
{
    // Captured by value: the body holds its own reference, so the count is 2 while it lives.
    auto state = std::make_shared<std::atomic<int>>(0);
    auto release = std::make_shared<std::atomic<bool>>(false);
    {
        StoppableThread t;
        ASSERT_TRUE(t.Start([state, release](std::stop_token) {
            while (!*release)
                std::this_thread::sleep_for(1ms);
            *state = 1;
        }));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(t.Join(20ms));
        EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    } // the owner is gone; the body still runs on shared state
    *release = true;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (state.use_count() > 1 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    // Back to 1 only when the body's captures are destroyed, which comes after its write to
    // `state`.
    EXPECT_EQ(state.use_count(), 1);
    EXPECT_EQ(*state, 1);
}

TEST(StoppableThread, JoinFromTheBodyItselfDoesNotWait)
{
    StoppableThread t;
    // Starts at -1, so 0 can only come from a Join that returned false.
    std::atomic<int> joined{-1};
    ASSERT_TRUE(t.Start([&](std::stop_token) { joined = t.Join(1s) ? 1 : 0; }));
    while (t.Running())
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(joined, 0);
    EXPECT_TRUE(t.Join(1s));
}

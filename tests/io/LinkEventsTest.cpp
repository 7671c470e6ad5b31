/*
 * Checks the order and the lifetime of the wake-ups that LinkEvents hands to a waiting thread.
 * Pending signals are served one per wait, receive before transmit before stop, and a served
 * signal is gone. A descriptor passed to the wait stands in for the receive event and follows its
 * own readiness instead.
 */
#include "platform/io/LinkEvents.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

using namespace tiro::io;
using namespace std::chrono_literals;
using Clock = LinkEvents::Clock;

TEST(LinkEvents, ServesReceiveThenTransmitThenStop)
{
    LinkEvents ev;
    ASSERT_TRUE(ev.Valid());
    // Raised in the reverse of the order expected below, so serving them by arrival would fail.
    ev.SignalStop();
    ev.SignalTransmit();
    ev.SignalReceive();
    EXPECT_EQ(ev.WaitUntil(Clock::now() + 1s), Wake::Receive);
    EXPECT_EQ(ev.WaitUntil(Clock::now() + 1s), Wake::Transmit);
    EXPECT_EQ(ev.WaitUntil(Clock::now() + 1s), Wake::Stop);
    EXPECT_EQ(ev.WaitUntil(Clock::now() + 5ms), Wake::Timeout);
}

// Two signals give one wake, so a waiter cannot count pieces of work by its wake-ups.
TEST(LinkEvents, SignalsBeforeOneWaitCollapse)
{
    LinkEvents ev;
    ev.SignalTransmit();
    ev.SignalTransmit();
    EXPECT_EQ(ev.WaitUntil(Clock::now() + 1s), Wake::Transmit);
    EXPECT_EQ(ev.WaitUntil(Clock::now() + 5ms), Wake::Timeout);
}

TEST(LinkEvents, TimesOutNotBeforeTheDeadline)
{
    LinkEvents ev;
    for (auto wait : {1ms, 7ms, 20ms}) {
        const auto start = Clock::now();
        EXPECT_EQ(ev.WaitUntil(start + wait), Wake::Timeout);
        // A wait that rounded its remaining time down would return early and fail here.
        EXPECT_GE(Clock::now() - start, wait);
    }
}

TEST(LinkEvents, WakesForASignalFromAnotherThread)
{
    LinkEvents ev;
    // Declared after `ev`, so the thread is joined before the events it signals are destroyed.
    std::jthread t([&] {
        std::this_thread::sleep_for(10ms);
        ev.SignalStop();
    });
    EXPECT_EQ(ev.WaitUntil(Clock::now() + 10s), Wake::Stop);
}

TEST(LinkEvents, PortTakesThePlaceOfTheReceiveEvent)
{
    int p[2];
    ASSERT_EQ(::pipe2(p, O_NONBLOCK | O_CLOEXEC), 0);
    LinkEvents ev;
    // Stays pending through both Receive results below and is served once the pipe is empty.
    ev.SignalTransmit();
    ASSERT_EQ(::write(p[1], "x", 1), 1);
    // A readable port comes first and stays readable until it is read.
    EXPECT_EQ(ev.WaitUntil(Clock::now() + 1s, p[0]), Wake::Receive);
    EXPECT_EQ(ev.WaitUntil(Clock::now() + 1s, p[0]), Wake::Receive);
    char c;
    ASSERT_EQ(::read(p[0], &c, 1), 1);
    EXPECT_EQ(ev.WaitUntil(Clock::now() + 1s, p[0]), Wake::Transmit);
    // The other end gone: the port reports a hang-up.
    ::close(p[1]);
    EXPECT_EQ(ev.WaitUntil(Clock::now() + 1s, p[0]), Wake::PortError);
    ::close(p[0]);
}

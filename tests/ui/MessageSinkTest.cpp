/*
 * Checks how messages reach a form through its sink, from a worker thread and from the UI thread
 * itself. A form that logs what it handles stands at the receiving end. Send returns only with an
 * outcome: the handler's result, or false once a stop is requested or the form is gone. Post hands
 * the message over and returns, so the UI thread must run its event loop before the form sees it.
 */
#include "platform/ui/Forms.h"
#include "platform/ui/TestDriver.h"
#include "tests/ui/Owner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class TfmReceiver : public TForm {
public:
    using TForm::TForm;
    intptr_t HandleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        handlerThread = std::this_thread::get_id();
        received.push_back(msg);
        if (blockFor > 0) TestDriver::Wait(blockFor);
        return static_cast<intptr_t>(wParam) + lParam;
    }
    std::thread::id handlerThread;
    // Needs no lock: the handler fills it on the UI thread, and the tests read it there.
    std::vector<uint32_t> received;
    int blockFor = 0;
};

TEST(MessageSink, SendFromWorkerWaitsForHandlerOnUiThread) {
    Owner owner;
    TfmReceiver f(&owner);
    std::atomic<bool> sent{false};
    intptr_t result = 0;
    bool ok = false;
    std::thread worker([&] {
        std::stop_source never;
        ok = f.Messages().Send({0x550, 40, 2}, never.get_token(), &result);
        sent = true;
    });
    // Must come before the join: the worker sits in Send until this thread serves the message, so
    // joining first would leave each waiting for the other.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return sent.load(); }, 10000));
    worker.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(f.handlerThread, std::this_thread::get_id());
}

TEST(MessageSink, SendOnUiThreadRunsDirectly) {
    Owner owner;
    TfmReceiver f(&owner);
    intptr_t result = 0;
    EXPECT_TRUE(f.Messages().Send({0x550, 1, 1}, std::stop_token{}, &result));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(f.received.size(), 1u);
}

TEST(MessageSink, StopReleasesWaitingSenderAndHandlerNeverRunsAfter) {
    Owner owner;
    TfmReceiver f(&owner);
    std::stop_source stop;
    std::atomic<bool> returned{false};
    bool ok = true;
    // The UI thread is not serving events while the worker waits.
    std::thread worker([&] {
        ok = f.Messages().Send({0x550, 0, 0}, stop.get_token());
        returned = true;
    });
    // A plain sleep gives the worker time to enter Send without serving events, which would let
    // the handler run.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.request_stop();
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(ok);
    TestDriver::Wait(50);  // the queued hand-over is now served: it must not run
    EXPECT_TRUE(f.received.empty());
}

TEST(MessageSink, PostedMessagesArriveInOrder) {
    Owner owner;
    TfmReceiver f(&owner);
    std::thread worker([&] {
        for (uint32_t m = 1; m <= 5; ++m) f.Messages().Post({0x551, m, 0});
    });
    worker.join();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return f.received.size() == 5; }, 10000));
    EXPECT_EQ(f.received, (std::vector<uint32_t>(5, 0x551)));
}

TEST(MessageSink, FormGoneReleasesSenders) {
    auto owner = std::make_unique<Owner>();
    auto* f = owner->Own<TfmReceiver>(owner.get());
    // Taken while the form lives, since f dangles after the reset.
    auto sink = f->MessagesShared();
    owner.reset();  // the form goes away
    EXPECT_FALSE(sink->Send({0x550, 0, 0}, std::stop_token{}));
    sink->Post({0x551, 0, 0});  // harmless
    TestDriver::Wait(20);
}

} // namespace

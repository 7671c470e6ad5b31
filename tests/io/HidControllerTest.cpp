// The HID controller against devices of a fake bus: claiming by index,
// delivery on the posting thread, release, unplug, and the hidraw watch on
// a folder of the test's own.

#include "platform/io/HidController.h"
#include "tests/sim/SimHidBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

using namespace tiro::io;

namespace {

// A device whose "reading thread" is whatever thread the test emits from.
class FakeDevice final : public HidDevice {
public:
    FakeDevice(uint16_t vid, uint16_t pid) : vid_(vid), pid_(pid) {}
    uint16_t VendorId() const override { return vid_; }
    uint16_t ProductId() const override { return pid_; }
    size_t OutputReportLength() const override { return 65; }
    bool WriteOutputReport(std::span<const uint8_t>) override { return true; }
    // A second Start without a Stop between is refused and leaves the first callbacks in place, so
    // one device can serve only one claim at a time.
    bool Start(HidCallbacks callbacks) override
    {
        std::lock_guard l(mutex_);
        if (started_)
            return false;
        callbacks_ = std::move(callbacks);
        started_ = true;
        return true;
    }
    void Stop() override
    {
        std::lock_guard l(mutex_);
        // Clearing the flag under the mutex is what ends delivery: callbacks_ stays filled, but
        // EmitFromReader checks started_ first. Stop also waits for an emission in progress, since
        // that holds the same mutex.
        started_ = false;
        // Counted on every call, started or not, so a test can tell one release from two.
        ++stops_;
    }
    // Runs on a thread of its own, as a reading thread does.
    void EmitFromReader(std::function<void(const HidCallbacks&)> emit)
    {
        // Joined before returning, so the emission is over when the test goes on and `emit` may be
        // captured by reference. The mutex is held while `emit` runs, so a callback must not call
        // Start, Stop or Stops on this device from that thread.
        std::thread([&] {
            std::lock_guard l(mutex_);
            if (started_)
                emit(callbacks_);
        }).join();
    }
    int Stops() const
    {
        std::lock_guard l(mutex_);
        return stops_;
    }

private:
    uint16_t vid_, pid_;
    mutable std::mutex mutex_;
    HidCallbacks callbacks_;
    bool started_ = false;
    int stops_ = 0;
};

// The user-interface thread of these tests: posted calls wait here until
// the test runs them.
class PostQueue {
public:
    // The returned function keeps a pointer to this queue, so the queue must outlive whoever posts
    // through it.
    HidController::Post Poster()
    {
        return [this](std::function<void()> fn) {
            std::lock_guard l(mutex_);
            queue_.push_back(std::move(fn));
        };
    }
    void Drain()
    {
        for (;;) {
            // Each call is taken out under the lock but run after the lock is dropped. A posted
            // call may therefore post again without deadlock, and the loop runs that one too
            // before it returns.
            std::function<void()> fn;
            {
                std::lock_guard l(mutex_);
                if (queue_.empty())
                    return;
                fn = std::move(queue_.front());
                queue_.pop_front();
            }
            fn();
        }
    }
    // Runs posted calls until `done` holds or the limit passes.
    bool DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        // `done` is looked at only after a Drain, on the test's own thread, so it may read what
        // the posted calls changed without a lock.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            Drain();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

struct ControllerFixture : ::testing::Test {
    ControllerFixture() : controller(bus.Backend(), ui.Poster())
    {
        // Notes every offer but claims only the path in `wanted`, by the index it was offered
        // under. A refused claim clears claimedOk and leaves `claimed` as it was, so the device
        // held from an earlier round can still be compared.
        controller.OnEnumerate = [this](const HidDeviceInfo& info, int index) {
            offered.push_back(info.path);
            if (info.path == wanted) {
                HidController::DevicePtr device;
                claimedOk = controller.CheckOutByIndex(device, index);
                if (claimedOk)
                    claimed = device;
            }
            return true;
        };
        controller.OnDeviceData = [this](const HidController::DevicePtr& d, uint8_t id, std::span<const uint8_t> data) {
            EXPECT_EQ(d, claimed);
            // The span only views the report's bytes, so they are copied to be compared later.
            reports.emplace_back(id, std::vector<uint8_t>(data.begin(), data.end()));
        };
        controller.OnDeviceDataError = [this](const HidController::DevicePtr&, int code, const std::string&) {
            errors.push_back(code);
        };
        controller.OnDeviceUnplug = [this](const HidController::DevicePtr& d) { unplugged.push_back(d); };
        controller.OnDeviceChange = [this] { ++changes; };
    }

    // The bus and the queue stand before the controller because its initializer uses both; members
    // are built in this order and destroyed in reverse.
    tiro::sim::SimHidBus bus;
    PostQueue ui;
    HidController controller;
    std::string wanted;
    std::vector<std::string> offered;
    bool claimedOk = false;
    HidController::DevicePtr claimed;
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> reports;
    std::vector<int> errors;
    std::vector<HidController::DevicePtr> unplugged;
    int changes = 0;
};

} // namespace

TEST_F(ControllerFixture, ClaimsTheOfferedDeviceAndDeliversItsReportsOnlyOnThePostingThread)
{
    auto other = std::make_shared<FakeDevice>(0x1111, 0x2222);
    auto unit = std::make_shared<FakeDevice>(0x1209, 0x7447);
    bus.Plug("/dev/hidraw0", other);
    bus.Plug("/dev/hidraw1", unit);
    wanted = "/dev/hidraw1";
    controller.Enumerate();
    EXPECT_EQ(offered, (std::vector<std::string>{"/dev/hidraw0", "/dev/hidraw1"}));
    ASSERT_TRUE(claimedOk);
    // Compares the object and not just the IDs; the single open shows that offering `other` did
    // not open it.
    EXPECT_EQ(claimed, unit);
    EXPECT_EQ(bus.Opens(), 1);

    unit->EmitFromReader([](const HidCallbacks& c) { c.onInputReport(0, std::vector<uint8_t>{1, 2, 3}); });
    unit->EmitFromReader([](const HidCallbacks& c) { c.onReadError(5, "I/O error"); });
    // The reading threads have already been joined here, so an empty list means the calls were
    // queued, not that they are late.
    EXPECT_TRUE(reports.empty()) << "raised on the reading thread";
    ui.Drain();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(errors, std::vector<int>{5});

    // Offered again, a claimed device cannot be claimed twice.
    controller.Enumerate();
    // claimedOk was true from the first round, so false proves the device was offered again and
    // the claim refused, without another open.
    EXPECT_FALSE(claimedOk);
    EXPECT_EQ(bus.Opens(), 1);

    // What was read before the release is not raised after it.
    unit->EmitFromReader([](const HidCallbacks& c) { c.onInputReport(0, std::vector<uint8_t>{4}); });
    // The report {4} is already in the queue at this point. The Drain below still runs its posted
    // call, which must find the device released and raise nothing, so the count stays at 1.
    controller.CheckIn(unit);
    EXPECT_EQ(unit->Stops(), 1);
    ui.Drain();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(controller.ClaimedCount(), 0u);
}

TEST_F(ControllerFixture, DeviceGoneIsReportedUnpluggedOnceAndMayBeClaimedAgainWhenBack)
{
    auto unit = std::make_shared<FakeDevice>(0x1209, 0x7447);
    bus.Plug("/dev/hidraw3", unit);
    wanted = "/dev/hidraw3";
    controller.Enumerate();
    ASSERT_TRUE(claimedOk);

    // The reading thread and the device check both notice the removal.
    bus.Pull("/dev/hidraw3");
    // Posts the first notice of the removal; DeviceChange brings the second. Both are dealt with
    // in one Drain and must give a single OnDeviceUnplug.
    unit->EmitFromReader([](const HidCallbacks& c) { c.onUnplug(); });
    controller.DeviceChange();
    ui.Drain();
    ASSERT_EQ(unplugged.size(), 1u);
    EXPECT_EQ(unplugged[0], unit);
    EXPECT_EQ(changes, 1);

    // A new device object at the same node takes the stale claim's place.
    auto back = std::make_shared<FakeDevice>(0x1209, 0x7447);
    bus.Plug("/dev/hidraw3", back);
    controller.Enumerate();
    EXPECT_TRUE(claimedOk);
    // claimedOk is still true from the first claim, so it is the comparison with `back` that shows
    // a new claim was made.
    EXPECT_EQ(claimed, back);
    // One and not two: the stale claim was replaced, not kept beside the new one.
    EXPECT_EQ(controller.ClaimedCount(), 1u);
}

TEST_F(ControllerFixture, WatchReportsHidrawNodesAndNothingElse)
{
    // The clock ticks in the name keep runs apart, so no node left by another run is in the
    // watched folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("hidwatch-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(controller.StartWatching(folder.string()));

    std::ofstream(folder / "ttyS9") << "";
    // The absence of a report cannot be waited for, so the watch gets a fixed time to raise a
    // wrong one before the queue is run.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ui.Drain();
    EXPECT_EQ(changes, 0) << "a node of another kind";

    std::ofstream(folder / "hidraw7") << "";
    // Waits on a condition instead of a fixed sleep, because the report arrives through the queue
    // at a time the test does not control.
    EXPECT_TRUE(ui.DrainUntil([&] { return changes >= 1; }));
    // Once dealt with, the next change is reported again.
    std::filesystem::remove(folder / "hidraw7");
    EXPECT_TRUE(ui.DrainUntil([&] { return changes >= 2; }));

    controller.StopWatching();
    std::ofstream(folder / "hidraw8") << "";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ui.Drain();
    // Creating and removing hidraw7 account for both reports; hidraw8, made after StopWatching,
    // must add none.
    EXPECT_EQ(changes, 2);
    std::filesystem::remove_all(folder);
}

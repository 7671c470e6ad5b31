#pragma once
// The simulated unit as a claimed HID device, in-process: output reports go
// straight into the unit, answers come back as input reports on the device's
// own reading thread, as a real device delivers them.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "link/UsbUnit.h"
#include "platform/io/HidDevice.h"
#include "tests/sim/SimUnit.h"

namespace tiro::sim {

struct SimHidConfig {
    // The unit's identifiers unless a test wants another device.
    uint16_t vendorId = link::kUnitVendorId;
    uint16_t productId = link::kUnitProductId;
    size_t outputReportLength = 65;  // report ID byte included
    size_t inputReportLength = 64;   // data bytes after the report ID
};

class SimHidDevice final : public io::HidDevice {
public:
    explicit SimHidDevice(SimUnit& unit, SimHidConfig config = {});
    ~SimHidDevice() override;

    uint16_t VendorId() const override { return config_.vendorId; }
    uint16_t ProductId() const override { return config_.productId; }
    size_t OutputReportLength() const override { return config_.outputReportLength; }
    bool WriteOutputReport(std::span<const uint8_t> report) override;
    bool Start(io::HidCallbacks callbacks) override;
    void Stop() override;

    // Removes the device as a user pulling the cable would: the unplug
    // notification follows on the reading thread, later writes fail.
    void Unplug();
    bool Unplugged() const;
    // Output reports that were not exactly the announced length.
    size_t MalformedReports() const;

private:
    struct Item {
        AnswerPlan plan;
        bool unplug = false;
    };
    void Run();

    SimUnit& unit_;
    SimHidConfig config_;
    io::HidCallbacks callbacks_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    bool started_ = false;
    bool stopping_ = false;
    bool unplugged_ = false;
    size_t malformed_ = 0;
    std::thread reader_;
};

} // namespace tiro::sim

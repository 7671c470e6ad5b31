#pragma once
// HidDevice over hidapi (hidraw back end).

#include "platform/io/HidDevice.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

struct hid_device_;

namespace tiro::io {

struct HidDeviceInfo {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// What the report descriptor says about output reports.
struct HidReportLayout {
    size_t outputReportLength = 0; // report ID byte included
    bool numberedReports = false;  // reports carry a report ID byte on the wire
};

// Reads the output report length from a HID report descriptor: the longest
// output report over all report IDs, plus the report ID byte. Nullopt when the
// descriptor declares no output report or is cut short.
std::optional<HidReportLayout> ParseReportDescriptor(std::span<const uint8_t> descriptor);

class HidapiDevice final : public HidDevice {
public:
    // HID devices present now; vendorId/productId 0 match any.
    static std::vector<HidDeviceInfo> Enumerate(uint16_t vendorId = 0, uint16_t productId = 0);

    // Opens the device at `path`. When its report descriptor cannot be read,
    // `fallbackReportLength` is used as the output report length. When the
    // node cannot be opened, `why` (if given) tells the system's reason.
    static std::unique_ptr<HidapiDevice> Open(const HidDeviceInfo& info, size_t fallbackReportLength = 65,
                                              std::error_code* why = nullptr);

    ~HidapiDevice() override;

    uint16_t VendorId() const override { return FInfo.vendorId; }
    uint16_t ProductId() const override { return FInfo.productId; }
    size_t OutputReportLength() const override { return FLayout.outputReportLength; }
    bool WriteOutputReport(std::span<const uint8_t> report) override;
    bool Start(HidCallbacks callbacks) override;
    void Stop() override;

private:
    HidapiDevice(hid_device_* handle, HidDeviceInfo info, HidReportLayout layout);
    void ReadLoop();

    hid_device_* FHandle = nullptr;
    HidDeviceInfo FInfo;
    HidReportLayout FLayout;
    HidCallbacks FCallbacks;
    std::mutex FWriteLock;
    std::atomic<bool> FStopRequested{false};
    std::thread FReader;
};

} // namespace tiro::io

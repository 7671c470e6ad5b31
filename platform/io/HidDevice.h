#pragma once
// A claimed HID device as the USB link and the main window see it.
//
// The unit is reached through output reports (report ID byte first, padded to
// the device's output report length) and answers in input reports. The real
// device runs over hidapi (HidapiDevice); the simulated unit and the tests
// provide their own implementation behind this interface.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tiro::io {

struct HidCallbacks {
    // One input report: its report ID and the data bytes after it.
    std::function<void(uint8_t reportId, std::span<const uint8_t> data)> onInputReport;
    // Reading failed for another reason than the device going away.
    std::function<void(int errorCode, const std::string& message)> onReadError;
    // The device was removed; no report follows.
    std::function<void()> onUnplug;
};

class HidDevice {
public:
    virtual ~HidDevice() = default;

    virtual uint16_t VendorId() const = 0;
    virtual uint16_t ProductId() const = 0;

    // Length of one output report in bytes, the report ID byte included.
    virtual size_t OutputReportLength() const = 0;

    // Writes one whole output report (report ID first). Safe to call from any
    // thread, also while input reports are being delivered. Returns false when
    // the device refused it or is gone.
    virtual bool WriteOutputReport(std::span<const uint8_t> report) = 0;

    // Starts delivering input reports, read errors and the unplug
    // notification. The callbacks run on the device's own reading thread, never
    // on the caller's; whoever needs them on the user-interface thread
    // marshals them. Returns false when already started or reading cannot
    // begin.
    virtual bool Start(HidCallbacks callbacks) = 0;

    // Ends delivery. When it returns no callback runs any more and none is
    // running. Must not be called from inside a callback.
    virtual void Stop() = 0;
};

// Output report for one frame: report ID 0, the frame, zero bytes up to the
// report length. A frame that does not fit gives an empty vector: a cut frame
// would only reach the unit as garbage.
std::vector<uint8_t> BuildOutputReport(std::span<const uint8_t> frame, size_t reportLength);

} // namespace tiro::io

#pragma once
// The USB link's write port: frames become output reports of the claimed
// device. The device can be swapped or dropped (unplug) on the user-interface
// thread while the I/O thread writes; a write holds its own reference, so the
// device object stays alive until the write returns.

#include "link/LinkCore.h"
#include "platform/io/HidDevice.h"

#include <memory>
#include <mutex>

namespace tiro::link {

class HidWritePort {
public:
    void SetDevice(std::shared_ptr<io::HidDevice> device);
    std::shared_ptr<io::HidDevice> Device() const;

    // Writes one frame as an output report (report ID 0, zero padded to the
    // device's report length). Returns the report written, or an empty
    // vector when no device is claimed or the frame does not fit.
    std::vector<uint8_t> Write(std::span<const uint8_t> frame);

    // A write port for LUsbProc that shares ownership of `port`.
    static WritePortFn Bind(std::shared_ptr<HidWritePort> port);

private:
    mutable std::mutex FLock;
    std::shared_ptr<io::HidDevice> FDevice;
};

} // namespace tiro::link

/*
 * Keeps the current device behind a lock and sends frames to it as output reports.
 */
#include "link/HidWritePort.h"

namespace tiro::link {

void HidWritePort::SetDevice(std::shared_ptr<io::HidDevice> device)
{
    std::lock_guard guard(FLock);
    FDevice = std::move(device);
}

std::shared_ptr<io::HidDevice> HidWritePort::Device() const
{
    std::lock_guard guard(FLock);
    return FDevice;
}

std::vector<uint8_t> HidWritePort::Write(std::span<const uint8_t> frame)
{
    // FLock is released again before the write starts, so a slow device does not hold up SetDevice
    // on the user-interface thread.
    const auto device = Device();
    if (!device)
        return {};
    auto report = io::BuildOutputReport(frame, device->OutputReportLength());
    if (report.empty() || !device->WriteOutputReport(report))
        return {};
    return report;
}

WritePortFn HidWritePort::Bind(std::shared_ptr<HidWritePort> port)
{
    return [port = std::move(port)](std::span<const uint8_t> frame) { port->Write(frame); };
}

} // namespace tiro::link

/*
 * Drives a USB link whose write port is given a recording HID device partway through and loses it
 * again before the end. The link writes three requests, each later one sent after the answer to
 * the one before, so they meet the port with no device, with one, and with none again. Just the
 * second may show up in the device's reports.
 */
#include "link/HidWritePort.h"
#include "link/Lusb.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace linktest;

namespace {

class RecordingHid : public tiro::io::HidDevice {
public:
    uint16_t VendorId() const override { return 1; }
    uint16_t ProductId() const override { return 2; }
    size_t OutputReportLength() const override { return 65; }
    bool WriteOutputReport(std::span<const uint8_t> report) override
    {
        std::lock_guard g(FLock);
        FReports.emplace_back(report.begin(), report.end());
        return true;
    }
    bool Start(tiro::io::HidCallbacks) override { return true; }
    void Stop() override {}
    std::vector<Bytes> Reports() const
    {
        std::lock_guard g(FLock);
        return FReports;
    }

private:
    mutable std::mutex FLock;
    std::vector<Bytes> FReports;
};

TEST(HidWritePort, UsbLinkFramesGoOutAsPaddedReportsOnlyWhileADeviceIsClaimed)
{
    auto sink = std::make_shared<DirectSink>();
    auto port = std::make_shared<tiro::link::HidWritePort>();
    auto device = std::make_shared<RecordingHid>();
    // The link's writes counted as they return: a write with no device
    // claimed leaves nothing else to wait on.
    std::atomic<int> writes{0};
    const tiro::link::WritePortFn bound = tiro::link::HidWritePort::Bind(port);
    tiro::link::LUsbProc usb(sink, [&](std::span<const uint8_t> frame) { bound(frame); ++writes; }, 1);
    ASSERT_TRUE(usb.Open());
    // Longer than the 20 seconds WaitUntil allows, so no resend adds to `writes` during a wait.
    usb.SetTimeout(60000);

    const Bytes connect = Request(1, 0x10);
    usb.Send(connect, true); // no device claimed yet: nothing written
    ASSERT_TRUE(WaitUntil([&] { return writes >= 1; }));
    port->SetDevice(device);
    // An answer without payload is 9 bytes: six up to the code, two end bytes and the checksum.
    usb.Received(Answer(1, 0x10).data(), 9);
    usb.Send(Request(1, 0x13), true);
    ASSERT_TRUE(WaitUntil([&] { return device->Reports().size() == 1; }));
    // Byte 0 stays zero and the frame starts at index 1: the 9-byte request fills 1 to 9, zeros
    // the rest.
    Bytes expected(65, 0);
    const Bytes version = Request(1, 0x13);
    std::copy(version.begin(), version.end(), expected.begin() + 1);
    EXPECT_EQ(device->Reports()[0], expected);

    // Unplugged while the link still runs: the write port drops the frame.
    port->SetDevice(nullptr);
    usb.Received(Answer(1, 0x13).data(), 9);
    usb.Send(Request(1, 0x2C), true);
    ASSERT_TRUE(WaitUntil([&] { return writes >= 3; }));
    EXPECT_EQ(device->Reports().size(), 1u);
}

} // namespace

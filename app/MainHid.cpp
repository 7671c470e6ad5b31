// The USB unit: the HID controller finds it among the HID devices by its
// identifiers and claims it, at start-up and on every change of the devices;
// its input reports feed the USB link, the link's frames go out as output
// reports, and pulling the cable closes the link.

#include "app/FMain.h"

#include "app/Globals.h"
#include "link/LinkTrace.h"
#include "link/UsbUnit.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

using namespace tiro;

namespace {
bool isUnit(std::uint16_t vendorId, std::uint16_t productId) {
    return vendorId == link::kUnitVendorId && productId == link::kUnitProductId;
}

std::string reportPrefix(const char* kind, std::uint8_t reportId) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "USB %s %02X  ", kind, reportId);
    return prefix;
}
} // namespace

void TfmMain::BuildHid() {
    FHidPort = std::make_shared<link::HidWritePort>();
    HidCtl = std::make_unique<io::HidController>(io::MakeHidapiBackend(), [](std::function<void()> fn) {
        if (Application) Application->Post(std::move(fn));
    });
    HidCtl->OnDeviceChange = [this] { HidCtlDeviceChange(this); };
    HidCtl->OnEnumerate = [this](const io::HidDeviceInfo& device, int index) { return HidCtlEnumerate(device, index); };
    HidCtl->OnDeviceData = [this](const std::shared_ptr<io::HidDevice>& device, std::uint8_t reportId,
                                  std::span<const std::uint8_t> data) {
        HidCtlDeviceData(device, reportId, data.data(), static_cast<int>(data.size()));
    };
    HidCtl->OnDeviceDataError = [this](const std::shared_ptr<io::HidDevice>& device, int error, const std::string&) {
        HidCtlDeviceDataError(device, error);
    };
    HidCtl->OnDeviceUnplug = [this](const std::shared_ptr<io::HidDevice>& device) { HidCtlDeviceUnplug(device); };
}

void TfmMain::StartHid() {
    // Without a watch (no inotify) a unit plugged in later is still found
    // whenever a link closes.
    HidCtl->StartWatching();
    HidCtl->DeviceChange();
}

void TfmMain::SetHidDevice(std::shared_ptr<io::HidDevice> device) {
    FHidDevice = device;
    // The port holds a device only while the USB link is open (the link
    // hands it over when it opens).
    if (FUsbProc) FHidPort->SetDevice(std::move(device));
}

void TfmMain::HidCtlDeviceChange(TObject*) { HidCtl->Enumerate(); }

bool TfmMain::HidCtlEnumerate(const io::HidDeviceInfo& device, int index) {
    if (!isUnit(device.vendorId, device.productId)) return true;
    std::shared_ptr<io::HidDevice> claimed;
    std::error_code why;
    if (HidCtl->CheckOutByIndex(claimed, index, &why)) {
        SetHidDevice(claimed);
        lbStatus->SetCaption("Detect HID");
    } else if (why == std::errc::permission_denied || why == std::errc::operation_not_permitted) {
        ReportHidNodeDenied(device.path, why);
    }
    return true;
}

void TfmMain::ReportHidNodeDenied(const std::string& path, const std::error_code& why) {
    // Every device check offers the node again; one notice is enough.
    if (!FHidDeniedNodes.insert(path).second) return;
    const std::string line = "USB: the unit at " + path + " cannot be opened (" + why.message() +
                             "). Install the udev rule " + link::kUnitUdevRule +
                             " (the editor's package does) and plug the unit in again.";
    Trace(line);
    std::fprintf(stderr, "%s\n", line.c_str());
}

void TfmMain::HidCtlDeviceData(const std::shared_ptr<io::HidDevice>&, std::uint8_t reportId, const std::uint8_t* data,
                               int count) {
    if (!data || count <= 0) return;
    // One report carries one frame from its first byte; what follows the
    // frame's LEN + 8 bytes is padding. A report cut short hands what it has.
    const int frameLength = count > 4 ? data[4] + 8 : count;
    const int n = std::min(count, frameLength);
    if (!FUsbProc) return;
    FUsbProc->Received(data, n);
    Trace(link::FormatTraceLine(reportPrefix("R", reportId), {data, static_cast<size_t>(n)}));
}

void TfmMain::HidCtlDeviceDataError(const std::shared_ptr<io::HidDevice>&, int error) {
    const std::string text = "READ ERROR: " + std::system_category().message(error);
    // While the program quits nothing opens over its busy window; the quit
    // tells by itself whether the unit took the last changes. Else the
    // message comes in its turn, never over a question the user answers.
    if (FQuitting) {
        Trace(text);
        return;
    }
    OpenInTurn([text] { MessageBox(text, "Information", MB_OK | MB_ICONINFORMATION); });
}

void TfmMain::HidCtlDeviceUnplug(const std::shared_ptr<io::HidDevice>& device) {
    if (!device || !isUnit(device->VendorId(), device->ProductId())) return;
    SetHidDevice(nullptr);
    HidCtl->CheckIn(device);
    if (Visible() && lbStatus->Caption() == "Detect HID") lbStatus->SetCaption("OffLine");
    if (FUsbProc) {
        SetTimerMs(tmLinkBroken, FTiming.linkBrokenMs);
        tmLinkBroken->SetEnabled(true);
    }
}

void TfmMain::HidWrite(const std::uint8_t* bytes, int length) {
    if (!bytes || length <= 0) return;
    // Bound only as the USB link's port, so the USB link is open here. With
    // no device claimed (unplugged, link not yet closed) nothing is written
    // and the frame goes unanswered.
    const std::span<const std::uint8_t> frame(bytes, static_cast<size_t>(length));
    const std::vector<std::uint8_t> report = FHidPort->Write(frame);
    if (report.empty()) return;
    Trace(link::FormatTraceLine(reportPrefix("W", report[0]), frame));
}

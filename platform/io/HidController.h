#pragma once
// Finds HID devices, claims the ones the program asks for, and delivers what
// the claimed devices report on the user-interface thread.
//
// The controller never decides which device is wanted: Enumerate offers each
// present device to OnEnumerate with its index, and the handler claims one by
// that index (CheckOutByIndex). Claimed devices read on their own threads;
// their input reports, read errors and unplug notices are handed to `post`,
// which must run them on the user-interface thread, and raise the events
// there. Where the devices come from is a back end: hidapi in the program,
// fakes in the tests.

#include "platform/io/HidDevice.h"
#include "platform/io/HidapiDevice.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace tiro::io {

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // The HID devices present now.
    virtual std::vector<HidDeviceInfo> Enumerate() = 0;
    // Opens one of them for reading and writing; nullptr when it cannot,
    // with the system's reason in `why` where there is one.
    virtual std::shared_ptr<HidDevice> Open(const HidDeviceInfo& info, std::error_code& why) = 0;
};

// The system's HID devices through hidapi (hidraw nodes). `list`, where
// given, names the devices present instead of the system's enumeration; they
// are still opened as hidraw nodes.
using HidDeviceList = std::function<std::vector<HidDeviceInfo>()>;
std::unique_ptr<HidBackend> MakeHidapiBackend(HidDeviceList list = {});

class HidrawWatch;

class HidController {
public:
    using Post = std::function<void(std::function<void()>)>;
    using DevicePtr = std::shared_ptr<HidDevice>;

    HidController(std::unique_ptr<HidBackend> backend, Post post);
    ~HidController();
    HidController(const HidController&) = delete;
    HidController& operator=(const HidController&) = delete;

    // Replaces the back end; devices claimed through the old one are released.
    void SetBackend(std::unique_ptr<HidBackend> backend);

    // ---- events, all raised on the user-interface thread
    std::function<void()> OnDeviceChange;
    // One present device with its index for CheckOutByIndex; answer false to
    // end the enumeration.
    std::function<bool(const HidDeviceInfo& info, int index)> OnEnumerate;
    std::function<void(const DevicePtr& device, uint8_t reportId, std::span<const uint8_t> data)> OnDeviceData;
    std::function<void(const DevicePtr& device, int errorCode, const std::string& message)> OnDeviceDataError;
    std::function<void(const DevicePtr& device)> OnDeviceUnplug;

    // ---- operations, on the user-interface thread
    // Offers every present device to OnEnumerate.
    void Enumerate();
    // Claims the device offered under `index` by the last enumeration and
    // starts its reading. Fails for an index not offered, a device already
    // claimed, or one that cannot be opened or read; where the system said
    // why it could not be opened, `why` (if given) holds the reason.
    bool CheckOutByIndex(DevicePtr& device, int index, std::error_code* why = nullptr);
    // Releases a claimed device: its reading ends and nothing more of it is
    // raised. Unknown devices are ignored.
    void CheckIn(const DevicePtr& device);
    // The set of devices may have changed: claimed devices that are gone are
    // reported unplugged, then OnDeviceChange is raised.
    void DeviceChange();

    // Watches `folder` for hidraw nodes coming and going and runs
    // DeviceChange for each burst of changes. False when it cannot watch.
    bool StartWatching(const std::string& folder = "/dev");
    void StopWatching();

    size_t ClaimedCount() const { return FClaimed.size(); }

private:
    struct Claim;
    void RaiseUnplug(const std::shared_ptr<Claim>& claim);
    void ReleaseAll();

    std::unique_ptr<HidBackend> FBackend;
    Post FPost;
    std::vector<HidDeviceInfo> FOffered;
    std::vector<std::shared_ptr<Claim>> FClaimed;
    std::unique_ptr<HidrawWatch> FWatch;
    std::shared_ptr<int> FWatchToken;
};

} // namespace tiro::io

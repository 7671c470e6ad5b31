#include "platform/io/HidController.h"

#include "platform/io/HidrawWatch.h"

#include <algorithm>

namespace tiro::io {

// A claimed device. Its reading thread posts what it reads; the posted calls
// find the claim through a weak reference and do nothing once it is released.
struct HidController::Claim {
    DevicePtr device;
    HidDeviceInfo info;
    bool released = false;
    bool unplugged = false;
};

namespace {

class HidapiBackend final : public HidBackend {
public:
    explicit HidapiBackend(HidDeviceList list) : FList(std::move(list)) {}
    std::vector<HidDeviceInfo> Enumerate() override { return FList ? FList() : HidapiDevice::Enumerate(); }
    std::shared_ptr<HidDevice> Open(const HidDeviceInfo& info, std::error_code& why) override
    {
        return HidapiDevice::Open(info, 65, &why);
    }

private:
    HidDeviceList FList;
};

} // namespace

std::unique_ptr<HidBackend> MakeHidapiBackend(HidDeviceList list)
{
    return std::make_unique<HidapiBackend>(std::move(list));
}

HidController::HidController(std::unique_ptr<HidBackend> backend, Post post)
    : FBackend(std::move(backend)), FPost(std::move(post))
{
}

HidController::~HidController()
{
    StopWatching();
    ReleaseAll();
}

void HidController::SetBackend(std::unique_ptr<HidBackend> backend)
{
    ReleaseAll();
    FOffered.clear();
    FBackend = std::move(backend);
}

void HidController::ReleaseAll()
{
    auto claimed = std::move(FClaimed);
    FClaimed.clear();
    for (auto& claim : claimed) {
        claim->released = true;
        claim->device->Stop();
    }
}

void HidController::Enumerate()
{
    FOffered = FBackend ? FBackend->Enumerate() : std::vector<HidDeviceInfo>{};
    // The handler may claim and so change FClaimed, never FOffered.
    const auto offered = FOffered;
    for (size_t i = 0; i < offered.size(); ++i)
        if (OnEnumerate && !OnEnumerate(offered[i], int(i)))
            break;
}

bool HidController::CheckOutByIndex(DevicePtr& device, int index, std::error_code* why)
{
    if (!FBackend || index < 0 || size_t(index) >= FOffered.size())
        return false;
    const HidDeviceInfo info = FOffered[size_t(index)];
    // A claim whose device went away gives way to the device that came back.
    for (auto& claim : std::vector(FClaimed))
        if (claim->info.path == info.path) {
            if (!claim->unplugged)
                return false;
            CheckIn(claim->device);
        }
    std::error_code openError;
    DevicePtr opened = FBackend->Open(info, openError);
    if (!opened) {
        if (why)
            *why = openError;
        return false;
    }
    auto claim = std::make_shared<Claim>(Claim{opened, info});
    std::weak_ptr<Claim> weak = claim;
    // The callbacks run on the device's reading thread: they copy what they
    // got and post it; the claim is looked up on the user-interface thread.
    HidCallbacks callbacks;
    callbacks.onInputReport = [this, weak](uint8_t reportId, std::span<const uint8_t> data) {
        FPost([this, weak, reportId, bytes = std::vector<uint8_t>(data.begin(), data.end())] {
            auto c = weak.lock();
            if (c && !c->released && !c->unplugged && OnDeviceData)
                OnDeviceData(c->device, reportId, bytes);
        });
    };
    callbacks.onReadError = [this, weak](int code, const std::string& message) {
        FPost([this, weak, code, message] {
            auto c = weak.lock();
            if (c && !c->released && !c->unplugged && OnDeviceDataError)
                OnDeviceDataError(c->device, code, message);
        });
    };
    callbacks.onUnplug = [this, weak] {
        FPost([this, weak] {
            if (auto c = weak.lock())
                RaiseUnplug(c);
        });
    };
    FClaimed.push_back(claim);
    if (!opened->Start(std::move(callbacks))) {
        FClaimed.pop_back();
        return false;
    }
    device = opened;
    return true;
}

void HidController::CheckIn(const DevicePtr& device)
{
    auto it = std::find_if(FClaimed.begin(), FClaimed.end(), [&](const auto& c) { return c->device == device; });
    if (it == FClaimed.end())
        return;
    auto claim = *it;
    FClaimed.erase(it);
    claim->released = true;
    claim->device->Stop();
}

void HidController::RaiseUnplug(const std::shared_ptr<Claim>& claim)
{
    // The reading thread and the device check may both notice the removal.
    if (claim->released || claim->unplugged)
        return;
    claim->unplugged = true;
    if (OnDeviceUnplug)
        OnDeviceUnplug(claim->device);
}

void HidController::DeviceChange()
{
    if (FWatch)
        FWatch->Acknowledge();
    if (FBackend && !FClaimed.empty()) {
        const auto present = FBackend->Enumerate();
        for (auto& claim : std::vector(FClaimed)) {
            const bool there = std::any_of(present.begin(), present.end(),
                                           [&](const HidDeviceInfo& p) { return p.path == claim->info.path; });
            if (!there)
                RaiseUnplug(claim);
        }
    }
    if (OnDeviceChange)
        OnDeviceChange();
}

bool HidController::StartWatching(const std::string& folder)
{
    StopWatching();
    // The watch thread posts; the posted call runs only while this watch is
    // the one in place.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> weak = token;
    auto watch = std::make_unique<HidrawWatch>([this, weak] {
        FPost([this, weak] {
            if (weak.lock())
                DeviceChange();
        });
    });
    if (!watch->Start(folder))
        return false;
    FWatch = std::move(watch);
    FWatchToken = std::move(token);
    return true;
}

void HidController::StopWatching()
{
    FWatchToken.reset();
    if (FWatch)
        FWatch->Stop();
    FWatch.reset();
}

} // namespace tiro::io

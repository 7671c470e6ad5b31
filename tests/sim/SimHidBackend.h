#pragma once
// A HID back end whose devices a test plugs in and pulls out: each entry is
// listed by Enumerate and opened as the device object the test gave. Shared
// between the test and the controller that owns a handle to it, so the test
// keeps changing the list after handing the back end over.

#include "platform/io/HidController.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tiro::sim {

class SimHidBus {
public:
    void Plug(const std::string& path, std::shared_ptr<io::HidDevice> device)
    {
        std::lock_guard l(mutex_);
        entries_.push_back({{path, device->VendorId(), device->ProductId()}, std::move(device)});
    }
    void Pull(const std::string& path)
    {
        std::lock_guard l(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.info.path == path; });
    }
    int Opens() const
    {
        std::lock_guard l(mutex_);
        return opens_;
    }

    // The back end a controller takes; it refers to this bus.
    std::unique_ptr<io::HidBackend> Backend() { return std::make_unique<Handle>(*this); }

private:
    struct Entry {
        io::HidDeviceInfo info;
        std::shared_ptr<io::HidDevice> device;
    };
    class Handle final : public io::HidBackend {
    public:
        explicit Handle(SimHidBus& bus) : bus_(bus) {}
        std::vector<io::HidDeviceInfo> Enumerate() override
        {
            std::lock_guard l(bus_.mutex_);
            std::vector<io::HidDeviceInfo> out;
            for (const auto& e : bus_.entries_)
                out.push_back(e.info);
            return out;
        }
        std::shared_ptr<io::HidDevice> Open(const io::HidDeviceInfo& info, std::error_code&) override
        {
            std::lock_guard l(bus_.mutex_);
            for (const auto& e : bus_.entries_)
                if (e.info.path == info.path) {
                    ++bus_.opens_;
                    return e.device;
                }
            return nullptr;
        }

    private:
        SimHidBus& bus_;
    };

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    int opens_ = 0;
};

} // namespace tiro::sim

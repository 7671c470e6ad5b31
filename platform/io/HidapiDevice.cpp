/*
 * Opens hidraw nodes through hidapi, works out how long their output reports are, and moves
 * reports both ways. Open reads the node's report descriptor, ParseReportDescriptor turns it into
 * a layout, and the new device keeps that layout beside its handle. After Start, a thread runs
 * ReadLoop and calls the stored callbacks until Stop raises the flag or a read fails. Writes run
 * on the caller's thread, under a lock the reader does not take.
 */
#include "platform/io/HidapiDevice.h"

#include <hidapi/hidapi.h>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <map>

namespace tiro::io {

namespace {

bool EnsureHidapi()
{
    // The static runs hid_init once, even when threads arrive together; a failure is remembered
    // and not tried again.
    static const bool ok = hid_init() == 0;
    return ok;
}

std::string WideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    std::string out;
    for (; *text; ++text)
        out.push_back(*text < 0x80 ? char(*text) : '?');
    return out;
}

// The descriptor straight from the hidraw node; hidapi 0.13 has no call for it.
std::vector<uint8_t> ReadDescriptor(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::vector<uint8_t> out;
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        hidraw_report_descriptor desc{};
        // The ioctl copies as many bytes as this field asks for, so it must be set first. A failed
        // step leaves the result empty, and Open then keeps its fallback length.
        desc.size = uint32_t(size);
        if (::ioctl(fd, HIDIOCGRDESC, &desc) == 0)
            out.assign(desc.value, desc.value + size);
    }
    ::close(fd);
    return out;
}

} // namespace

// Walks the items, keeping the current size, count and ID, and adds up bits at each Output item.
// For 75 08 95 40 91 02, size 8 times count 64 gives 512 bits, so 64 bytes, and 65 with the ID
// byte.
std::optional<HidReportLayout> ParseReportDescriptor(std::span<const uint8_t> d)
{
    uint32_t reportSize = 0, reportCount = 0;
    uint8_t reportId = 0;
    bool numbered = false;
    std::map<uint8_t, uint64_t> outputBits;
    struct Globals { uint32_t size, count; uint8_t id; };
    std::vector<Globals> stack;

    size_t i = 0;
    while (i < d.size()) {
        const uint8_t prefix = d[i];
        if (prefix == 0xFE) { // long item: skip it whole
            if (i + 2 >= d.size())
                return std::nullopt;
            i += 3 + size_t(d[i + 1]);
            continue;
        }
        // The low two bits code a data length of 0, 1, 2 or 4 bytes: the value 3 means four.
        const size_t len = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + 1 + len > d.size())
            return std::nullopt;
        uint32_t value = 0;
        for (size_t k = 0; k < len; ++k)
            value |= uint32_t(d[i + 1 + k]) << (8 * k);
        const uint8_t type = (prefix >> 2) & 3;
        const uint8_t tag = prefix >> 4;
        if (type == 1) { // global
            switch (tag) {
            case 0x7: reportSize = value; break;
            case 0x8: reportId = uint8_t(value); numbered = true; break;
            case 0x9: reportCount = value; break;
            // Push saves the three values for a later Pop. `numbered` stays out of it, since one
            // report ID anywhere means that reports carry the ID byte.
            case 0xA: stack.push_back({reportSize, reportCount, reportId}); break;
            case 0xB:
                if (!stack.empty()) {
                    reportSize = stack.back().size;
                    reportCount = stack.back().count;
                    reportId = stack.back().id;
                    stack.pop_back();
                }
                break;
            default: break;
            }
        } else if (type == 0 && tag == 0x9) { // main: Output
            // Several Output items under one ID share a report, so their bits add up; 64-bit
            // arithmetic keeps the product from wrapping.
            outputBits[reportId] += uint64_t(reportSize) * reportCount;
        }
        i += 1 + len;
    }
    if (outputBits.empty())
        return std::nullopt;
    uint64_t longest = 0;
    // Rounds up to whole bytes: 9 bits take 2.
    for (const auto& [id, bits] : outputBits)
        longest = std::max(longest, (bits + 7) / 8);
    // hidapi always takes the report ID byte first, numbered or not.
    return HidReportLayout{size_t(longest) + 1, numbered};
}

std::vector<HidDeviceInfo> HidapiDevice::Enumerate(uint16_t vendorId, uint16_t productId)
{
    std::vector<HidDeviceInfo> out;
    if (!EnsureHidapi())
        return out;
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (hid_device_info* it = list; it; it = it->next)
        out.push_back({it->path ? it->path : "", it->vendor_id, it->product_id});
    hid_free_enumeration(list);
    return out;
}

std::unique_ptr<HidapiDevice> HidapiDevice::Open(const HidDeviceInfo& info, size_t fallbackReportLength,
                                                 std::error_code* why)
{
    if (!EnsureHidapi())
        return nullptr;
    hid_device* handle = hid_open_path(info.path.c_str());
    if (!handle) {
        // hidapi keeps the reason as text only; the node itself tells it,
        // above all a permission the user lacks.
        if (why) {
            const int fd = ::open(info.path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            *why = fd >= 0 ? std::error_code{} : std::error_code(errno, std::generic_category());
        }
        return nullptr;
    }
    // Stands when the descriptor is unreadable, cut short or without an Output item.
    HidReportLayout layout{fallbackReportLength, false};
    if (auto parsed = ParseReportDescriptor(ReadDescriptor(info.path)))
        layout = *parsed;
    return std::unique_ptr<HidapiDevice>(new HidapiDevice(handle, info, layout));
}

HidapiDevice::HidapiDevice(hid_device_* handle, HidDeviceInfo info, HidReportLayout layout)
    : FHandle(handle), FInfo(std::move(info)), FLayout(layout)
{
}

HidapiDevice::~HidapiDevice()
{
    // The reader uses the handle, so it must have ended before hid_close frees it.
    Stop();
    hid_close(FHandle);
}

bool HidapiDevice::WriteOutputReport(std::span<const uint8_t> report)
{
    if (report.empty())
        return false;
    std::lock_guard guard(FWriteLock);
    return hid_write(FHandle, report.data(), report.size()) >= 0;
}

bool HidapiDevice::Start(HidCallbacks callbacks)
{
    // A reader that ended by itself after an error is still joinable, so Stop must come before
    // another Start.
    if (FReader.joinable())
        return false;
    // Callbacks and flag are set before the thread exists, so the reader sees both without a lock.
    FCallbacks = std::move(callbacks);
    FStopRequested = false;
    FReader = std::thread([this] { ReadLoop(); });
    return true;
}

void HidapiDevice::Stop()
{
    FStopRequested = true;
    // A thread cannot join itself: a call from the reader only raises the flag.
    if (FReader.joinable() && FReader.get_id() != std::this_thread::get_id())
        FReader.join();
}

void HidapiDevice::ReadLoop()
{
    uint8_t buffer[1024];
    while (!FStopRequested) {
        // The timeout of 100 ms lets the loop look at the stop flag while the device is silent,
        // which bounds how long Stop waits for an idle reader.
        const int n = hid_read_timeout(FHandle, buffer, sizeof buffer, 100);
        if (n == 0)
            continue;
        if (n < 0) {
            // hidraw gives no distinct code for a removed device; the node
            // vanishing is what tells an unplug from a read error.
            if (::access(FInfo.path.c_str(), F_OK) != 0) {
                if (FCallbacks.onUnplug)
                    FCallbacks.onUnplug();
            } else if (FCallbacks.onReadError) {
                // Taken before hid_error and the callback, which may change errno.
                const int err = errno;
                FCallbacks.onReadError(err, WideToUtf8(hid_error(FHandle)));
            }
            return;
        }
        if (!FCallbacks.onInputReport)
            continue;
        // With numbered reports the first byte is the ID, so 64 bytes read give 63 of data;
        // otherwise all of them are data and the ID is 0.
        if (FLayout.numberedReports)
            FCallbacks.onInputReport(buffer[0], std::span<const uint8_t>(buffer + 1, size_t(n - 1)));
        else
            FCallbacks.onInputReport(0, std::span<const uint8_t>(buffer, size_t(n)));
    }
}

} // namespace tiro::io

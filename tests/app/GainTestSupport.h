#pragma once
// What the tests of the gain and delay windows share: the frames the main
// window handed to the link as code and payload, and a model image for the
// simulated unit.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimImage.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace gaintest {

using Bytes = std::vector<uint8_t>;

// The command codes the windows send.
constexpr uint8_t kGainCode = 0x34, kMuteCode = 0x35, kPolarityCode = 0x36, kDelayCode = 0x38, kLineMicCode = 0x55,
                  kPhantomCode = 0x56;

using apptest::Model;

// The built-in defaults back in the model, stored without a command sent.
inline void resetModel() {
    fmMain->SetLoading(1);
    Model().LoadDefaults();
    fmMain->SetLoading(0);
}

struct Sent {
    uint8_t code;
    Bytes payload;
    bool operator==(const Sent&) const = default;
};
inline void PrintTo(const Sent& s, std::ostream* os) {
    *os << "0x" << std::hex << int(s.code) << " [";
    for (uint8_t b : s.payload) *os << " " << int(b);
    *os << " ]" << std::dec;
}

// Command code and payload of each frame the main window handed to the link
// (offset 4 counts the code and the payload).
inline std::vector<Sent> sentOf(const apptest::LinkRecorder& link) {
    std::vector<Sent> out;
    for (const auto& f : link.frames) {
        const size_t len = f.size() > 5 ? f[4] : 0;
        if (len == 0 || f.size() < 6 + len - 1) continue;
        out.push_back({f[5], Bytes(f.begin() + 6, f.begin() + 6 + static_cast<std::ptrdiff_t>(len - 1))});
    }
    return out;
}

inline tiro::sim::Image imageOf(const LUnitControl& staged) {
    tiro::sim::Image image{};
    const auto bytes = staged.GetImageBytes();
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return image;
}

} // namespace gaintest

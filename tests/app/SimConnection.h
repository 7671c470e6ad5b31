#pragma once
// The simulated unit behind a TCP server at the unit's default address
// (loopback in the test's own namespace), and the editor connected to it
// through the link button as the user does.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/sim/SimFailures.h"
#include "tests/sim/SimPty.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace apptest {

// A frame as the unit took it: its command code and payload.
struct UnitFrame {
    std::uint8_t code;
    std::vector<std::uint8_t> payload;
    bool operator==(const UnitFrame&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const UnitFrame& f) {
    os << "0x" << std::hex << int(f.code) << " [";
    for (auto b : f.payload) os << ' ' << int(b);
    return os << " ]" << std::dec;
}

// The requests the link makes by itself, whatever the user does.
inline bool IsPolling(std::uint8_t code) {
    return code == CM_MCS_POLL || code == CM_MCS_READ_IN_LEVEL || code == CM_MCS_READ_OUT_LEVEL;
}

// 16-bit words as a payload carries them, low byte first.
inline std::vector<std::uint8_t> WordBytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return out;
}

// A payload whose first byte names the channel it sets.
inline std::vector<std::uint8_t> ChannelFirst(int channel, std::vector<std::uint8_t> rest) {
    rest.insert(rest.begin(), static_cast<std::uint8_t>(channel));
    return rest;
}

// Waits until whatever the editor handed to its link before this call has
// reached the unit, so that a frame that was not sent can be told from one
// still on its way. The link sends in order and one request at a time: of
// two level requests that arrive after this call, the second left after the
// first had arrived, so after everything queued before the call. Needs the
// level polling running.
inline bool WaitEverythingSent(const tiro::sim::SimUnit& unit, int ms = 20000) {
    auto polls = [&] {
        size_t n = 0;
        for (const auto& r : unit.Requests()) n += r.code == CM_MCS_READ_IN_LEVEL || r.code == CM_MCS_READ_OUT_LEVEL;
        return n;
    };
    const size_t before = polls();
    return TestDriver::WaitFor([&] { return polls() >= before + 2; }, ms);
}

// The read runs, the connect window has gone and the read's busy window is
// not up yet: where the user can still reach the main window.
inline bool ReadBeforeItsBusyWindow() {
    return fmMain->FLinkUp && !fmNetwork->Visible() && fmMain->Reading() && !fmProcess->Visible();
}

class SimConnection {
public:
    ~SimConnection() { Stop(); }

    tiro::sim::SimUnit& Start(tiro::sim::SimUnitConfig config = {}) {
        unit = std::make_unique<tiro::sim::SimUnit>(config);
        server = std::make_unique<tiro::sim::SimTcpServer>(*unit);
        std::string error;
        EXPECT_TRUE(server->Start("192.168.1.101", 9761, &error)) << error;
        return *unit;
    }

    // The link button; "Demo" when the scan ends without a unit. Returns
    // when the connect window has closed.
    void PressLinkButton() { apptest::PressLinkButton(); }

    static bool WaitReadComplete(int ms = 30000) {
        return TestDriver::WaitFor([] { return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible() &&
                                               fmMain->tmInLevelDet->Enabled(); },
                                   ms);
    }

    // Connects to an unlocked unit and waits until the read has ended.
    tiro::sim::SimUnit& Connect(tiro::sim::SimUnitConfig config = {}) {
        auto& sim = Start(config);
        PressLinkButton();
        EXPECT_TRUE(WaitReadComplete());
        // The poll that ends the read may still be on its way.
        EXPECT_TRUE(TestDriver::WaitFor([&] { return !Requests().empty() && Requests().back().code == CM_MCS_POLL; }, 10000));
        return sim;
    }

    // Requests but the level polling, in arrival order.
    std::vector<tiro::sim::RecordedRequest> Requests() const {
        std::vector<tiro::sim::RecordedRequest> out;
        for (const auto& r : unit->Requests())
            if (r.code != CM_MCS_READ_IN_LEVEL && r.code != CM_MCS_READ_OUT_LEVEL) out.push_back(r);
        return out;
    }

    // Payloads of the requests with one command code, in arrival order.
    std::vector<std::vector<uint8_t>> Payloads(uint8_t code) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : unit->Requests())
            if (r.code == code) out.push_back(r.payload);
        return out;
    }

    // The frames the unit took from its `mark`-th request on (a count of
    // unit->Requests() taken earlier), the polling left out.
    std::vector<UnitFrame> FramesSince(std::size_t mark) const {
        std::vector<UnitFrame> out;
        const auto all = unit->Requests();
        for (std::size_t i = mark; i < all.size(); ++i)
            if (!IsPolling(all[i].code)) out.push_back({all[i].code, all[i].payload});
        return out;
    }

    std::vector<uint8_t> Codes() const {
        std::vector<uint8_t> codes;
        for (const auto& r : Requests()) codes.push_back(r.code);
        return codes;
    }

    bool WaitEverythingSent(int ms = 20000) const { return apptest::WaitEverythingSent(*unit, ms); }

    void Stop() {
        if (server) server->Stop();
        server.reset();
    }

    std::unique_ptr<tiro::sim::SimUnit> unit;
    std::unique_ptr<tiro::sim::SimTcpServer> server;
};

// A unit with its panel locked behind the code "0958", answering `late`,
// for the editor to connect to.
inline tiro::sim::SimUnit& startLockedUnit(SimConnection& sim, std::chrono::milliseconds late) {
    tiro::sim::SimUnitConfig config;
    config.locked = true;
    auto& unit = sim.Start(config);
    tiro::sim::FailureRule rule = tiro::sim::FailureRule::On(tiro::sim::Failure::Delay);
    rule.delay = late;
    unit.AddFailure(rule);
    return unit;
}

// A simulated unit on a serial line (a pseudo-terminal) that the scan finds
// as its only candidate while this lives: the port is listed to the connect
// window, and the unit's network address is 0, so no dial comes first.
// Gone, the editor's link is closed before the line.
class SerialUnitOnly {
public:
    explicit SerialUnitOnly(tiro::sim::SimUnit& unit) : port(unit), FUnitIp(fmMain->FUnitIp) {
        started = port.Start();
        setenv("TIRO_EXTRA_SERIAL_PORTS", port.SlavePath().c_str(), 1);
        fmMain->FUnitIp = 0;
    }
    ~SerialUnitOnly() {
        unsetenv("TIRO_EXTRA_SERIAL_PORTS");
        fmMain->FUnitIp = FUnitIp;
        if (!Application->Terminated()) fmMain->CloseLink();
        port.Stop();
    }
    SerialUnitOnly(const SerialUnitOnly&) = delete;
    SerialUnitOnly& operator=(const SerialUnitOnly&) = delete;

    tiro::sim::SimPty port;
    bool started = false;

private:
    std::uint32_t FUnitIp;
};

} // namespace apptest

#pragma once
// A simulated unit that answers late, and what it received when.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/sim/SimFailures.h"
#include "tests/sim/SimUnit.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace apptest {

inline bool isLevelRequest(uint8_t code) { return code == CM_MCS_READ_IN_LEVEL || code == CM_MCS_READ_OUT_LEVEL; }

// Every answer of the unit `ms` late from now on.
inline void answerLate(tiro::sim::SimUnit& unit, std::chrono::milliseconds ms) {
    tiro::sim::FailureRule rule = tiro::sim::FailureRule::On(tiro::sim::Failure::Delay);
    rule.delay = ms;
    unit.AddFailure(rule);
}

// Every level answer (0x42, 0x43) `ms` late from now on.
inline void answerLevelsLate(tiro::sim::SimUnit& unit, std::chrono::milliseconds ms) {
    for (std::uint8_t code : {std::uint8_t(CM_MCS_READ_IN_LEVEL), std::uint8_t(CM_MCS_READ_OUT_LEVEL)}) {
        tiro::sim::FailureRule rule = tiro::sim::FailureRule::On(tiro::sim::Failure::Delay, code);
        rule.delay = ms;
        unit.AddFailure(rule);
    }
}

// The link button pressed on-line, then waited on until the user is told
// something and the editor is off-line: what was told, how long after the
// press it came, and whether the connect window was offered meanwhile
// ("Demo" taken). None when nothing was told.
struct DisconnectEnd {
    std::vector<std::string> told;
    std::chrono::milliseconds after{};
    bool offline = false;
    bool connectWindowOffered = false;
};
inline std::optional<DisconnectEnd> disconnectUntilTold() {
    DisconnectEnd end;
    WhenTrue demo([] { return fmNetwork->Modal() && fmNetwork->btnExit->Enabled(); },
                  [&] {
                      end.connectWindowOffered = true;
                      TestDriver::Click(fmNetwork->btnExit);
                  });
    const auto pressed = std::chrono::steady_clock::now();
    if (TestDriver::Click(fmMain->rzbMenuLink) != TestDriver::Reach::Target) return std::nullopt;
    if (!TestDriver::WaitFor([] { return !messagesShown().empty(); }, 30000)) return std::nullopt;
    end.after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
    end.told = messagesShown();
    end.offline = TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen() && !fmMain->FLinkUp; }, 30000);
    // A connect window offered in its turn after the close comes now.
    TestDriver::WaitFor([] { return false; }, 500);
    return end;
}

inline std::vector<tiro::sim::RecordedRequest> requestsSince(const tiro::sim::SimUnit& unit,
                                                             std::chrono::steady_clock::time_point since) {
    std::vector<tiro::sim::RecordedRequest> out;
    for (const auto& r : unit.Requests())
        if (r.at >= since) out.push_back(r);
    return out;
}

// The first request with `code` the unit received after `since`, if any.
inline std::optional<tiro::sim::RecordedRequest> firstSince(const tiro::sim::SimUnit& unit, uint8_t code,
                                                            std::chrono::steady_clock::time_point since) {
    for (const auto& r : requestsSince(unit, since))
        if (r.code == code) return r;
    return std::nullopt;
}

// Waits until a level request of the polling has just gone out: the unit
// read it within the last 150 ms, it is the request on the wire, nothing
// waits behind it. A command handed over now waits behind it for most of
// the unit's lateness.
inline bool levelRequestJustWritten(const tiro::sim::SimUnit& unit) {
    return TestDriver::WaitFor(
        [&] {
            const auto* link = fmMain->FNetProc.get();
            if (!link || !link->IsBusy() || link->QueuedCount() != 0) return false;
            const auto onWire = link->WireRequestCode();
            const auto requests = unit.Requests();
            return onWire && isLevelRequest(*onWire) && !requests.empty() && isLevelRequest(requests.back().code) &&
                   std::chrono::steady_clock::now() - requests.back().at < std::chrono::milliseconds(150);
        },
        10000);
}

// The unit's answer to the flags request that starts the read comes 600 ms
// late, and the request is lost twice first: the editor asks again after
// each answer time-out, so the read stands still for a few seconds with the
// connect window gone and its busy window not up yet.
inline void flagsLateAndLostTwice(tiro::sim::SimUnit& unit) {
    tiro::sim::FailureRule late = tiro::sim::FailureRule::On(tiro::sim::Failure::Delay, CM_MCS_READ_PRESET_FLAGS);
    late.delay = std::chrono::milliseconds(600);
    unit.AddFailure(late);
    unit.AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::Silence, CM_MCS_READ_PRESET_FLAGS).Times(2));
}

} // namespace apptest

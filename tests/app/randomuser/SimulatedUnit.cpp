#include "tests/app/randomuser/SimulatedUnit.h"

#include "device/McsCommands.h"
#include "tests/sim/SimFailures.h"

#include <cstdio>

namespace randomuser {

using tiro::sim::Failure;
using tiro::sim::FailureRule;

SimulatedUnit::~SimulatedUnit() {
    if (FServer) FServer->Stop();
}

void SimulatedUnit::AddStayingRules() {
    if (FVariant.refusesCodes) FUnit->AddFailure(FailureRule::On(Failure::PasswordRefused, mcs_code::kPassSubmit));
    if (FVariant.silentAfter >= 0)
        FUnit->AddFailure(FailureRule::On(Failure::Silence).After(static_cast<std::uint64_t>(FVariant.silentAfter)));
}

void SimulatedUnit::Start(const UnitVariant& variant) {
    FVariant = variant;
    tiro::sim::SimUnitConfig config;
    config.locked = variant.locked;
    FUnit = std::make_unique<tiro::sim::SimUnit>(config);
    for (int k : StoredPresets(variant.stored)) FUnit->StoreImageAsPreset(k, FUnit->CurrentImage());
    if (variant.lateMs > 0) {
        FailureRule late = FailureRule::On(Failure::Delay).After(static_cast<std::uint64_t>(variant.lateFrom));
        late.delay = std::chrono::milliseconds(variant.lateMs);
        if (variant.lateFor >= 0) late.Times(variant.lateFor);
        FUnit->AddFailure(late);
    }
    if (variant.flagsLost > 0) FUnit->AddFailure(FailureRule::On(Failure::Silence, CM_MCS_READ_PRESET_FLAGS).Times(variant.flagsLost));
    if (variant.lostAt >= 0)
        FUnit->AddFailure(FailureRule::On(Failure::Disconnect).After(static_cast<std::uint64_t>(variant.lostAt)).Times(1));
    AddStayingRules();
    if (!variant.present) return;
    FServer = std::make_unique<tiro::sim::SimTcpServer>(*FUnit);
    std::string error;
    if (!FServer->Start("192.168.1.101", 9761, &error)) std::fprintf(stderr, "random user: no unit: %s\n", error.c_str());
}

void SimulatedUnit::Relent() {
    if (FRelented) return;
    FRelented = true;
    FUnit->ClearFailures();
    AddStayingRules();
}

std::vector<Frame> SimulatedUnit::Received() const {
    std::vector<Frame> frames;
    for (const auto& r : FUnit->Requests()) frames.push_back({.at = r.at, .code = r.code, .payload = r.payload, .answered = r.answeredAt});
    return frames;
}

std::vector<Clock::time_point> SimulatedUnit::Closures() const {
    return FServer ? FServer->Closures() : std::vector<Clock::time_point>{};
}

std::size_t SimulatedUnit::FramesBesidePolls() const {
    std::size_t n = 0;
    for (const auto& r : FUnit->Requests())
        n += !Background(r.code);
    return n;
}

} // namespace randomuser

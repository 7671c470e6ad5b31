#include "tests/app/randomuser/SimulatedUnit.h"

#include "device/McsCommands.h"
#include "tests/app/randomuser/WayOut.h"
#include "tests/sim/SimFailures.h"

#include <cstdio>

namespace randomuser {

using tiro::sim::Failure;
using tiro::sim::FailureRule;

namespace {

// The requests the unit answers with a frame of their own code and data.
bool answersWithData(std::uint8_t code) {
    switch (code) {
    case CM_MCS_CONNECT:
    case CM_MCS_READ_VERSION:
    case CM_MCS_READ_PRESET_NO:
    case mcs_code::kReadEeprom:
    case CM_MCS_READ_PRESET_FLAGS:
    case CM_MCS_READ_BLOCK:
    case CM_MCS_READ_PRESET_BLOCK:
    case CM_MCS_READ_PRESET_NAME:
    case CM_MCS_READ_LOCK:
    case mcs_code::kPassSubmit:
    case CM_MCS_READ_IN_LEVEL:
    case CM_MCS_READ_OUT_LEVEL:
    case CM_MCS_READ_IP:
    case mcs_code::kDownload: return true;
    default: return false;
    }
}

// After the watch's bound at its longest, so that the link, whatever
// time-out it has then, reports the answer missing first.
std::chrono::milliseconds afterTheWatch() {
    using namespace std::chrono_literals;
    return OperationBound(tiro::link::LinkTiming{}, true) + 5s;
}

} // namespace

std::uint8_t OtherAnswerCode(std::uint8_t code) {
    if (answersWithData(code)) return CM_MCS_ACK;
    return code == CM_MCS_SELECT_PRESET ? CM_MCS_READ_IN_LEVEL : code;
}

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
    if (const auto& m = variant.otherAnswer) {
        FailureRule other = FailureRule::On(Failure::AnswerAs, m->code).After(static_cast<std::uint64_t>(m->from)).Times(1);
        other.answerCode = OtherAnswerCode(m->code);
        FUnit->AddFailure(other);
    }
    if (const auto& m = variant.lateAnswer) {
        // The copies the link sends again meanwhile wait behind it: the unit
        // takes each request once it has answered the one before.
        FailureRule late = FailureRule::On(Failure::Delay, m->code).After(static_cast<std::uint64_t>(m->from)).Times(1);
        late.delay = afterTheWatch();
        FUnit->AddFailure(late);
    }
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
    bool misanswerFound = false;
    for (const auto& r : FUnit->Requests()) {
        frames.push_back({.at = r.at, .code = r.code, .payload = r.payload, .answered = r.answeredAt});
        // The one request the unit answers with another code (Misanswered).
        if (FVariant.otherAnswer && !misanswerFound && r.serial >= static_cast<std::uint64_t>(FVariant.otherAnswer->from) &&
            r.code == FVariant.otherAnswer->code)
            misanswerFound = frames.back().otherAnswer = true;
    }
    return frames;
}

std::vector<Clock::time_point> SimulatedUnit::Closures() const {
    return FServer ? FServer->Closures() : std::vector<Clock::time_point>{};
}

std::vector<Clock::time_point> SimulatedUnit::Drops() const {
    return FServer ? FServer->Drops() : std::vector<Clock::time_point>{};
}

std::vector<Clock::time_point> SimulatedUnit::HangUps() const {
    return FServer ? FServer->HangUps() : std::vector<Clock::time_point>{};
}

std::optional<Frame> SimulatedUnit::Misanswered() const {
    const auto& m = FVariant.otherAnswer ? FVariant.otherAnswer : FVariant.lateAnswer;
    if (!m) return std::nullopt;
    for (const auto& r : FUnit->Requests())
        if (r.serial >= static_cast<std::uint64_t>(m->from) && r.code == m->code)
            return Frame{.at = r.at, .code = r.code, .payload = r.payload, .answered = r.answeredAt};
    return std::nullopt;
}

std::size_t SimulatedUnit::FramesBesidePolls() const {
    std::size_t n = 0;
    for (const auto& r : FUnit->Requests())
        n += !Background(r.code);
    return n;
}

} // namespace randomuser

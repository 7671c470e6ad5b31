#include "tests/app/randomuser/SimulatedUnit.h"

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "tests/app/randomuser/UnitReplica.h"
#include "tests/app/randomuser/WayOut.h"
#include "tests/sim/SimFailures.h"
#include "tests/sim/SimHidBackend.h"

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

// The bus the unit is plugged into: the editor's HID controller keeps a
// handle to it as long as the program runs.
tiro::sim::SimHidBus& usbBus() {
    static tiro::sim::SimHidBus bus;
    return bus;
}
constexpr const char* kUsbPath = "/dev/hidraw-random-user";

// How often the USB link is looked at: far more often than the editor can
// close a link and open the next, which it does 100 ms apart at least.
constexpr auto kUsbLook = std::chrono::milliseconds(1);

} // namespace

std::uint8_t OtherAnswerCode(std::uint8_t code) {
    if (answersWithData(code)) return CM_MCS_ACK;
    return code == CM_MCS_SELECT_PRESET ? CM_MCS_READ_IN_LEVEL : code;
}

SimulatedUnit::~SimulatedUnit() {
    if (FServer) FServer->Stop();
    if (!FDevice) return;
    {
        std::lock_guard l(FUsbLock);
        FUsbStop = true;
    }
    FUsbWake.notify_all();
    FUsbWatch.join();
    // The editor lets go of the unit before the unit goes.
    if (fmMain) {
        fmMain->SetHidDevice(nullptr);
        static tiro::sim::SimHidBus none;
        fmMain->HidCtl->SetBackend(none.Backend());
    }
    FDevice->Stop();
}

void SimulatedUnit::AddStayingRules() {
    if (FVariant.refusesCodes) FUnit->AddFailure(FailureRule::On(Failure::PasswordRefused, mcs_code::kPassSubmit));
    if (FVariant.silentAfter >= 0)
        FUnit->AddFailure(FailureRule::On(Failure::Silence).After(static_cast<std::uint64_t>(FVariant.silentAfter)));
}

void SimulatedUnit::AddCut(const Cut& cut, const std::vector<Request>& presetFile) {
    const CutCount count = CutCounting(cut.op, presetFile);
    FCutCounts.push_back(count);
    const Failure kind = cut.how == Cut::How::Lost     ? Failure::Disconnect
                         : cut.how == Cut::How::Silent ? Failure::Silence
                                                       : Failure::AnswerAs;
    FailureRule rule = FailureRule::On(kind).AfterAmong(static_cast<std::uint64_t>(cut.at - 1), count.among, count.openedBy);
    // Silent from there on; dropped or answered otherwise there once.
    if (cut.how != Cut::How::Silent) rule.Times(1);
    for (std::uint8_t code : count.among) rule.answerCodes[code] = OtherAnswerCode(code);
    FUnit->AddFailure(rule);
}

void SimulatedUnit::PlugIn() {
    FDevice = std::make_shared<tiro::sim::SimHidDevice>(*FUnit);
    usbBus().Plug(kUsbPath, FDevice);
    fmMain->HidCtl->SetBackend(usbBus().Backend());
    fmMain->HidCtl->DeviceChange();
    FUsbPort = fmMain->FHidPort;
    FUsbWatch = std::thread([this] { WatchUsb(); });
}

void SimulatedUnit::WatchUsb() {
    std::unique_lock l(FUsbLock);
    std::uint64_t framesSeen = 0;
    while (!FUsbStop) {
        // A frame taken since the last look came over a link, however short
        // it was: one that went before this look saw it open is open yet.
        const std::uint64_t frames = FUnit->FramesReceived();
        const bool wrote = frames != framesSeen;
        framesSeen = frames;
        const bool dropped = FDevice->Unplugged();
        const bool holds = FUsbPort->Device() != nullptr && !dropped && !FEditorEnded;
        const Clock::time_point now = Clock::now();
        if (dropped && !FUsbDropped) {
            FUsbDropped = true;
            FUsbDrops.push_back(now);
            usbBus().Pull(kUsbPath);
        }
        if (holds || wrote) FUsbOpen = true;
        if (FUsbOpen && !holds) {
            FUsbOpen = false;
            FUsbClosures.push_back(now);
        }
        FUsbWake.wait_for(l, kUsbLook);
    }
}

void SimulatedUnit::EditorEnded() {
    if (!FDevice) return;
    std::lock_guard l(FUsbLock);
    FEditorEnded = true;
    if (FUsbOpen) {
        FUsbOpen = false;
        FUsbClosures.push_back(Clock::now());
    }
}

std::size_t SimulatedUnit::OpenConnections() const {
    if (FServer) return FServer->OpenConnections();
    std::lock_guard l(FUsbLock);
    return FUsbOpen ? 1 : 0;
}

void SimulatedUnit::Start(const UnitVariant& variant, const std::vector<Request>& presetFile) {
    FVariant = variant;
    tiro::sim::SimUnitConfig config;
    config.locked = variant.locked;
    FUnit = std::make_unique<tiro::sim::SimUnit>(config);
    SetUpAsDrawn(*FUnit, variant);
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
    for (const Cut& cut : variant.cuts) AddCut(cut, presetFile);
    AddStayingRules();
    if (!variant.present) return;
    if (variant.usb) return PlugIn();
    FServer = std::make_unique<tiro::sim::SimTcpServer>(*FUnit);
    std::string error;
    if (!FServer->Start("192.168.1.101", 9761, &error)) std::fprintf(stderr, "random user: no unit: %s\n", error.c_str());
}

void SimulatedUnit::Relent() {
    if (FRelented) return;
    FRelented = true;
    // A unit that fails inside an operation fails there still, or stays
    // silent once it has.
    FUnit->KeepFailures([](const FailureRule& r) { return !r.among.empty(); });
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
    for (std::size_t i = 0; i < FVariant.cuts.size(); ++i)
        if (FVariant.cuts[i].how == Cut::How::OtherAnswer)
            if (const auto at = CutRequest(FVariant.cuts[i], FCutCounts[i], frames)) frames[*at].otherAnswer = true;
    return frames;
}

std::vector<Clock::time_point> SimulatedUnit::Closures() const {
    if (FServer) return FServer->Closures();
    std::lock_guard l(FUsbLock);
    return FUsbClosures;
}

std::vector<Clock::time_point> SimulatedUnit::Drops() const {
    if (FServer) return FServer->Drops();
    std::lock_guard l(FUsbLock);
    return FUsbDrops;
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

#pragma once
// A link played by the test through the main window's taps (FLinkWrite,
// FLinkTapKind, FLinkTapRequest, FLinkTapQueue), as the link's thread plays
// it: one request on the wire at a time and the rest queued behind it; an
// answer is handed over naming the request on the wire, and the next queued
// request goes on the wire once the answer has been handled. No socket and
// no thread: the test hands each answer over itself, or lets a simulated
// unit answer in its place.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "link/FrameAssembler.h"
#include "link/LinkMessages.h"
#include "tests/sim/SimUnit.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace apptest {

class StandInLink {
public:
    using Bytes = std::vector<std::uint8_t>;

    StandInLink() = default;
    ~StandInLink() { Release(); }
    StandInLink(const StandInLink&) = delete;
    StandInLink& operator=(const StandInLink&) = delete;

    // Sees every frame handed to the link, before it is queued or written.
    std::function<void(const Bytes&)> onFrame;

    // What opening a link does: the identify request goes on the wire and
    // its answer is awaited. The main window's taps point here until Release.
    void Open(tiro::link::LinkKind kind) {
        FQueue.clear();
        FWire.reset();
        FOpened = true;
        TfmMain& m = *fmMain;
        m.FLinkWrite = [this](const Bytes& frame, SendMode) { Written(frame); };
        m.FLinkTimeout = [](unsigned) {};
        m.FLinkTapRequest = [this] { return FNamed; };
        m.FLinkTapQueue = [this] { return std::vector<Bytes>(FQueue.begin(), FQueue.end()); };
        m.FLinkTapKind = kind;
        m.FConnected = 0;
        m.tmDisconnect->SetEnabled(false);
        m.FAwaitingConnect = 1;
        m.SendCommand(CM_MCS_CMD(m.FUnitId, CM_MCS_CONNECT), SendMode::Forced);
    }

    // The main window's taps as they were before Open.
    void Release() {
        if (!fmMain || !FOpened) return;
        fmMain->FLinkWrite = nullptr;
        fmMain->FLinkTimeout = nullptr;
        fmMain->FLinkTapRequest = nullptr;
        fmMain->FLinkTapQueue = nullptr;
        fmMain->FLinkTapKind.reset();
        FOpened = false;
    }

    // Open until the main window closes its link.
    bool IsOpen() const { return fmMain->FLinkTapKind.has_value(); }
    // The request on the wire, whose answer is awaited.
    const std::optional<Bytes>& Wire() const { return FWire; }
    std::optional<std::uint8_t> WireCode() const {
        return FWire ? std::optional<std::uint8_t>((*FWire)[5]) : std::nullopt;
    }
    const std::deque<Bytes>& Queue() const { return FQueue; }

    // A request of another sender (the keep-alive, a level request, an
    // edit handed over before the operation began) that went on the wire
    // ahead of whatever is there now, which waits behind it.
    void WentAhead(const Bytes& request) {
        if (FWire) FQueue.push_front(*FWire);
        FWire = request;
    }

    // Hands over an answer as the link does, naming the request on the wire
    // (or `named`), then writes the next queued request.
    void Deliver(Bytes frame, std::optional<std::uint8_t> named = std::nullopt) {
        if (!IsOpen() || FAnswering) return;
        FNamed = named ? named : WireCode();
        FAnswering = true;
        fmMain->HandleMessage(tiro::link::WM_LINK_FRAME, reinterpret_cast<std::uintptr_t>(&frame), 0);
        FAnswering = false;
        FNamed.reset();
        FWire.reset();
        if (!IsOpen()) return;
        if (!FQueue.empty()) {
            FWire = FQueue.front();
            FQueue.pop_front();
        }
    }

    // The unit's answers to the request on the wire, handed over one by
    // one; false when there is no request on the wire or the unit has no
    // answer to it.
    bool AnswerFrom(tiro::sim::SimUnit& unit) {
        if (!FWire) return false;
        tiro::link::FrameAssembler assembler;
        std::vector<Bytes> frames;
        for (const auto& chunk : unit.HandleFrame(*FWire).chunks)
            for (std::uint8_t b : chunk.bytes)
                if (assembler.Push(b)) frames.push_back(assembler.Frame());
        if (frames.empty()) return false;
        for (Bytes& f : frames) Deliver(std::move(f));
        return true;
    }

    // Lets the unit answer request after request until `reached` holds; at
    // most `limit` requests. False when it never did.
    bool AnswerUntil(tiro::sim::SimUnit& unit, const std::function<bool()>& reached, int limit = 2000) {
        for (int n = 0; n < limit; ++n) {
            if (reached()) return true;
            if (!AnswerFrom(unit)) return reached();
        }
        return reached();
    }

private:
    void Written(const Bytes& frame) {
        if (onFrame) onFrame(frame);
        if (!IsOpen()) return;
        if (!FWire && !FAnswering) FWire = frame;
        else FQueue.push_back(frame);
    }

    std::deque<Bytes> FQueue;
    std::optional<Bytes> FWire;
    std::optional<std::uint8_t> FNamed;
    bool FAnswering = false;
    bool FOpened = false;
};

} // namespace apptest

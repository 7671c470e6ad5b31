#pragma once
// A simulated unit: the unit's side of the command protocol, its state, and
// switchable failures. It is independent of any transport; the TCP server,
// the pseudo-terminal and the fake HID device feed it requests and carry out
// the answer plans it returns. Every member function is thread-safe.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/LevelGenerator.h"
#include "tests/sim/SimFailures.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimImage.h"

namespace tiro::sim {

enum class Transport { Direct, Tcp, Pty, Hid };

struct SimUnitConfig {
    uint8_t unitId = 1;
    std::string identity = "TIRO47 V010";
    std::array<uint8_t, 4> ip{192, 168, 1, 101};
    std::array<uint8_t, kUnitInfoSize> unitInfo{'T', 'I', 'R', 'O', '4', '7', 0, 1, 0, 3};
    std::array<uint8_t, 4> lockCode{'0', '9', '5', '8'};
    bool locked = false;
    uint8_t currentPreset = 0;
    bool dantePresent = true;
    // Time the unit takes before each answer; 0 answers at once.
    std::chrono::milliseconds latency{0};
};

struct RecordedRequest {
    std::chrono::steady_clock::time_point at;
    // When the unit's answer went out: over TCP and the pseudo-terminal its
    // last write began then and went through whole; over USB its last input
    // report was delivered. None while it is
    // still due, or when none went out.
    std::optional<std::chrono::steady_clock::time_point> answeredAt;
    // Counts every frame the unit received, from 0 (FramesReceived()).
    uint64_t serial = 0;
    Transport via = Transport::Direct;
    uint8_t unitId = 0;  // the addressed unit, offset 3
    uint8_t code = 0;
    Bytes payload;
    Bytes frame;
    bool checkOk = false;
    bool endOk = false;
};

struct OutChunk {
    Bytes bytes;
    std::chrono::milliseconds delayBefore{0};
};

// What a transport does for one request: write each chunk as one write,
// after waiting its delay; then, with `disconnect`, drop the connection.
// `request` names the request answered (RecordedRequest::serial); its
// answer is whole once the first `answerChunks` chunks are written (a
// duplicate may follow).
struct AnswerPlan {
    std::vector<OutChunk> chunks;
    bool disconnect = false;
    uint64_t request = 0;
    size_t answerChunks = 0;
};

class SimUnit {
public:
    explicit SimUnit(SimUnitConfig config = {});

    // Takes one complete request frame (LEN + 8 bytes from 0x10 0x02),
    // records it, acts on it and says what to send back.
    AnswerPlan HandleFrame(std::span<const uint8_t> frame, Transport via = Transport::Direct);

    // State.
    uint8_t UnitId() const;
    void SetUnitId(uint8_t id);
    std::string Identity() const;
    void SetIdentity(std::string text);
    std::array<uint8_t, 4> Ip() const;
    void SetIp(std::array<uint8_t, 4> ip);
    std::array<uint8_t, kUnitInfoSize> UnitInfo() const;
    void SetUnitInfo(const std::array<uint8_t, kUnitInfoSize>& info);
    bool Locked() const;
    std::array<uint8_t, 4> LockCode() const;
    void SetLock(std::array<uint8_t, 4> code, bool locked);
    uint8_t CurrentPreset() const;
    void SetCurrentPreset(uint8_t preset);
    bool DantePresent() const;
    void SetDantePresent(bool present);
    Image CurrentImage() const;
    void SetCurrentImage(const Image& image);
    Image FactoryImage() const;
    void SetFactoryImage(const Image& image);
    // Stored user preset k = 1..12.
    PresetSlot StoredPreset(int k) const;
    void SetStoredPreset(int k, const PresetSlot& slot);
    // Stores `image` as preset k, in use, named by the image's name.
    void StoreImageAsPreset(int k, const Image& image);
    bool PresetInUse(int k) const;
    Bytes PresetName(int k) const;
    void SetLatency(std::chrono::milliseconds latency);
    void ConfigureLevels(const std::function<void(LevelGenerator&)>& change);

    // Failure switches.
    void AddFailure(const FailureRule& rule);
    void ClearFailures();
    // Drops every rule but those `keep` picks, which go on as far as each
    // has gone (times left, requests counted).
    void KeepFailures(const std::function<bool(const FailureRule&)>& keep);

    // Every request in arrival order, with its time of arrival.
    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();
    // The transport has written the whole answer to request `serial`, the
    // last of it from `at` on.
    void NoteAnswered(uint64_t serial, std::chrono::steady_clock::time_point at);
    // Waits until at least `count` requests have arrived in all.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    // Waits until the answer to the index-th request recorded has gone out.
    // A client can read the answer before the transport gets to note it.
    bool WaitForAnswered(size_t index, std::chrono::milliseconds timeout) const;
    // Called, outside the unit's lock, for each request as it arrives.
    void SetRequestObserver(std::function<void(const RecordedRequest&)> observer);
    // Frames received in all, including those after ClearRequests.
    uint64_t FramesReceived() const;

private:
    struct Answer {
        uint8_t code = 0x01;
        Bytes payload;
    };
    struct Active;

    Answer Respond(const ParsedFrame& req, const Active& active);
    Answer RespondTransfer(const ParsedFrame& req);
    PresetSlot SlotFromImage(const Image& image) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    SimUnitConfig config_;
    Image image_;
    Image factory_;
    std::array<PresetSlot, kUserPresets> presets_{};
    uint8_t selectedPreset_ = 1;
    // A preset file loads (0x68 with 1) until the next poll: each of its
    // settings is the named channel's own, whatever the groups mid-file.
    bool loadingPresetFile_ = false;
    LevelGenerator levels_;
    std::vector<FailureRule> rules_;
    std::vector<RecordedRequest> requests_;
    uint64_t framesReceived_ = 0;
    std::function<void(const RecordedRequest&)> observer_;
};

// One connection's byte stream into the unit: assembles request frames and
// returns one answer plan per complete frame.
class SimSession {
public:
    SimSession(SimUnit& unit, Transport via) : unit_(unit), via_(via) {}
    std::vector<AnswerPlan> Feed(std::span<const uint8_t> bytes);
    size_t DroppedBytes() const { return assembler_.DroppedBytes(); }

private:
    SimUnit& unit_;
    Transport via_;
    FrameAssembler assembler_;
};

} // namespace tiro::sim

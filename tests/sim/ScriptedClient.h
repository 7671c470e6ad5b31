#pragma once
// A scripted editor-side client for the simulated unit's tests: it writes
// request frames to a TCP socket or a pseudo-terminal and assembles the
// answers, and it can run the editor's connect chain and full read.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/SimFrame.h"
#include "tests/sim/SimImage.h"

namespace tiro::sim {

using namespace std::chrono_literals;

class ScriptedClient {
public:
    ScriptedClient() = default;
    ~ScriptedClient();
    ScriptedClient(ScriptedClient&& other) noexcept;
    ScriptedClient& operator=(ScriptedClient&& other) noexcept;
    ScriptedClient(const ScriptedClient&) = delete;
    ScriptedClient& operator=(const ScriptedClient&) = delete;

    static std::optional<ScriptedClient> ConnectTcp(const std::string& address, uint16_t port);
    static std::optional<ScriptedClient> OpenPty(const std::string& slavePath);

    bool IsOpen() const { return fd_ >= 0; }
    // The unit closed its end (seen by a read).
    bool PeerClosed() const { return peerClosed_; }
    void Close();
    void SetUnitId(uint8_t id) { unitId_ = id; }

    bool Send(uint8_t code, std::span<const uint8_t> payload = {});
    bool SendRaw(std::span<const uint8_t> bytes);
    // The next complete frame within `timeout`.
    std::optional<ParsedFrame> Receive(std::chrono::milliseconds timeout = 2000ms);
    std::optional<ParsedFrame> Request(uint8_t code, std::span<const uint8_t> payload = {},
                                       std::chrono::milliseconds timeout = 2000ms);
    // The bytes of one read() as they arrived, within `timeout`; empty when
    // nothing came. Bytes read this way do not reach Receive().
    Bytes ReadOnce(std::chrono::milliseconds timeout = 2000ms);
    // True when the peer closed (end of file, hang-up or error) within `timeout`.
    bool WaitForClose(std::chrono::milliseconds timeout = 2000ms);

    struct ReadAll {
        bool ok = false;
        std::string error;
        std::string identity;
        Bytes lockStatus;
        Bytes presetFlags;
        uint8_t currentPreset = 0;
        std::array<Bytes, 12> names;
        Image image{};
    };
    // The editor's connect chain (0x10, 0x13, 0x2C, 0x22, 0x14, 0x29 x 12)
    // and the 45-block read of the current parameters, ending with 0x12.
    ReadAll ConnectAndReadAll(std::chrono::milliseconds perAnswer = 2000ms);

private:
    explicit ScriptedClient(int fd) : fd_(fd) {}

    int fd_ = -1;
    uint8_t unitId_ = 1;
    bool peerClosed_ = false;
    FrameAssembler assembler_;
};

} // namespace tiro::sim

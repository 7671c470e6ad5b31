/*
 * Plays the editor's side of the link against a simulated unit, over TCP or a pseudo-terminal.
 * Both ways of opening end in a non-blocking descriptor that the object owns and closes. Requests
 * are framed and written whole, and what comes back is pushed into an assembler until it yields a
 * frame. ConnectAndReadAll chains such requests one at a time and stops at the first step that
 * fails.
 */
#include "tests/sim/ScriptedClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "tests/sim/FdIo.h"

namespace tiro::sim {

ScriptedClient::~ScriptedClient()
{
    Close();
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
ScriptedClient::ScriptedClient(ScriptedClient&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), unitId_(other.unitId_), peerClosed_(other.peerClosed_),
      assembler_(std::move(other.assembler_))
{
}

ScriptedClient& ScriptedClient::operator=(ScriptedClient&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far is closed first, as nothing else would close it once it is
        // overwritten.
        Close();
        fd_ = std::exchange(other.fd_, -1);
        unitId_ = other.unitId_;
        peerClosed_ = other.peerClosed_;
        assembler_ = std::move(other.assembler_);
    }
    return *this;
}

void ScriptedClient::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::optional<ScriptedClient> ScriptedClient::ConnectTcp(const std::string& address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        return std::nullopt;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // Small frames leave at once instead of being held back to be joined with later ones.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Set after connecting, so that connect itself still blocks until it has succeeded or failed.
    SetNonBlocking(fd);
    return ScriptedClient(fd);
}

std::optional<ScriptedClient> ScriptedClient::OpenPty(const std::string& slavePath)
{
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int fd = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    termios t{};
    // Raw mode turns off echo, line buffering and the translation of line ends, any of which would
    // change or hold back binary frames.
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    return ScriptedClient(fd);
}

bool ScriptedClient::SendRaw(std::span<const uint8_t> bytes)
{
    // Nobody raises this signal, so the write waits for room without a time limit.
    StopSignal never;
    return fd_ >= 0 && WriteAll(fd_, bytes, never) == PlanResult::Done;
}

bool ScriptedClient::Send(uint8_t code, std::span<const uint8_t> payload)
{
    return SendRaw(BuildRequestFrame(unitId_, code, payload));
}

Bytes ScriptedClient::ReadOnce(std::chrono::milliseconds timeout)
{
    if (fd_ < 0)
        return {};
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return {};
    // A hang-up counts here only when no data is waiting. Bytes sent before the close are read
    // first, and the close is then seen by a later call.
    if (!(p.revents & POLLIN)) {
        peerClosed_ = (p.revents & (POLLHUP | POLLERR)) != 0;
        return {};
    }
    uint8_t buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
        peerClosed_ = true;
    if (n <= 0)
        return {};
    return Bytes(buf, buf + n);
}

std::optional<ParsedFrame> ScriptedClient::Receive(std::chrono::milliseconds timeout)
{
    // One deadline covers the whole frame, however many reads it takes.
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Asked before reading, because one read may have brought two frames; the second is then
        // returned by the next call without touching the descriptor.
        if (auto f = assembler_.Next())
            return ParseFrame(*f);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        Bytes got = ReadOnce(left);
        if (got.empty()) {
            if (peerClosed_ || fd_ < 0)
                return std::nullopt;
            // An empty read without a close may be an interruption, so the time left decides.
            continue;
        }
        assembler_.Push(got);
    }
}

std::optional<ParsedFrame> ScriptedClient::Request(uint8_t code, std::span<const uint8_t> payload,
                                                   std::chrono::milliseconds timeout)
{
    if (!Send(code, payload))
        return std::nullopt;
    // Takes the next frame whatever its code, even one left over from an earlier request;
    // comparing the code is up to the caller.
    return Receive(timeout);
}

bool ScriptedClient::WaitForClose(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0 && std::chrono::steady_clock::now() < end) {
        pollfd p{fd_, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0)
            continue;
        // Checked before reading, so a hang-up counts even while unread bytes remain.
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        // Bytes that arrive meanwhile are thrown away and do not reach the assembler.
        uint8_t buf[256];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return true;
    }
    return false;
}

ScriptedClient::ReadAll ScriptedClient::ConnectAndReadAll(std::chrono::milliseconds perAnswer)
{
    ReadAll r;
    // Sends one request and accepts only the answer code given, which need not be the request's
    // own: blocks are asked for with 0x27 and arrive as 0x24.
    auto step = [&](uint8_t code, Bytes payload, uint8_t answerCode) -> std::optional<ParsedFrame> {
        auto a = Request(code, payload, perAnswer);
        if (!a) {
            r.error = "no answer to 0x" + std::to_string(code);
            return std::nullopt;
        }
        if (a->code != answerCode) {
            r.error = "answer code " + std::to_string(a->code) + " to request " + std::to_string(code);
            return std::nullopt;
        }
        return a;
    };
    if (!step(0x10, {}, 0x10))
        return r;
    auto version = step(0x13, {}, 0x13);
    if (!version)
        return r;
    r.identity.assign(version->payload.begin(), version->payload.end());
    auto lock = step(0x2C, {}, 0x2C);
    if (!lock)
        return r;
    r.lockStatus = lock->payload;
    auto flags = step(0x22, {}, 0x22);
    if (!flags)
        return r;
    r.presetFlags = flags->payload;
    auto presetNo = step(0x14, {}, 0x14);
    if (!presetNo || presetNo->payload.empty())
        return r;
    r.currentPreset = presetNo->payload[0];
    for (uint8_t k = 0; k < 12; ++k) {
        // The payload is the index followed by 14 characters. The echoed index must match, so a
        // name that belongs to another request is not stored under this one.
        auto name = step(0x29, {k}, 0x29);
        if (!name || name->payload.size() != 15 || name->payload[0] != k) {
            r.error = "name " + std::to_string(k);
            return r;
        }
        r.names[k].assign(name->payload.begin() + 1, name->payload.end());
    }
    for (uint8_t n = 0; n <= kLastBlock; ++n) {
        auto block = step(0x27, {n}, 0x24);
        if (!block || block->payload.empty() || block->payload[0] != n) {
            r.error = "block " + std::to_string(n);
            return r;
        }
        // Byte 0 of the payload is the block number, so payload byte i lands at start + i - 1. The
        // bound drops whatever the last block holds beyond the end of the image.
        const size_t start = size_t{n} * kBlockSize;
        for (size_t i = 1; i < block->payload.size() && start + i - 1 < kImageSize; ++i)
            r.image[start + i - 1] = block->payload[i];
    }
    if (!step(0x12, {}, 0x01))
        return r;
    // Set only after the closing 0x12 was acknowledged; on an earlier return the fields filled so
    // far remain, with ok still false.
    r.ok = true;
    return r;
}

} // namespace tiro::sim

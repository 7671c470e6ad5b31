/*
 * Turns commands into byte frames and received frames back into commands. BuildRequest and
 * BuildAnswer share one builder and differ in which of the two ID bytes holds the unit ID. In the
 * other direction a packet is checked before any of its fields are read, and a refused one leaves
 * an LCmd that is not valid and that GetPacket turns into an empty vector. Refusals show up as
 * empty results or status values, not as exceptions.
 */
#include "device/Lcmd.h"

namespace frame {

std::uint8_t Checksum(std::span<const std::uint8_t> bytes)
{
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes)
        x ^= b;
    return x;
}

namespace {

// LEN counts the code as well as the payload: 3 payload bytes give LEN 4 and a frame of 12 bytes.
std::vector<std::uint8_t> build(std::uint8_t byte2, std::uint8_t byte3, std::uint8_t code,
                                std::span<const std::uint8_t> payload)
{
    if (payload.size() > kMaxPayload)
        return {};
    std::vector<std::uint8_t> out;
    out.reserve(payload.size() + kMinSize);
    out.push_back(kStart0);
    out.push_back(kStart1);
    out.push_back(byte2);
    out.push_back(byte3);
    out.push_back(static_cast<std::uint8_t>(payload.size() + 1));
    out.push_back(code);
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(kEnd0);
    out.push_back(kEnd1);
    // Has to come last, since the check byte covers all bytes pushed so far, the end pair
    // included.
    out.push_back(Checksum(out));
    return out;
}

} // namespace

std::vector<std::uint8_t> BuildRequest(std::uint8_t unitId, std::uint8_t code,
                                       std::span<const std::uint8_t> payload)
{
    return build(0x00, unitId, code, payload);
}

std::vector<std::uint8_t> BuildAnswer(std::uint8_t unitId, std::uint8_t code,
                                      std::span<const std::uint8_t> payload, std::uint8_t byte3)
{
    return build(unitId, byte3, code, payload);
}

Check CheckReceived(std::span<const std::uint8_t> bytes)
{
    // The size test goes first because the later tests read offset 4 and count back from the end.
    if (bytes.size() < kMinSize)
        return Check::TooShort;
    if (bytes[0] != kStart0 || bytes[1] != kStart1)
        return Check::BadStart;
    if (bytes.size() != SizeFromLen(bytes[4]))
        return Check::LengthMismatch;
    const std::size_t n = bytes.size();
    if (bytes[n - 3] != kEnd0 || bytes[n - 2] != kEnd1)
        return Check::BadEnd;
    return Check::Ok;
}

bool ChecksumMatches(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return false;
    return Checksum(bytes.first(bytes.size() - 1)) == bytes.back();
}

} // namespace frame

namespace {

// The payload range must lie inside the packet and the packet must end with
// 10 03 before its check byte; anything else is refused whole.
bool wellFormed(std::span<const std::uint8_t> p)
{
    if (p.size() < frame::kMinSize)
        return false;
    if (p[0] != frame::kStart0 || p[1] != frame::kStart1)
        return false;
    const std::size_t n = p.size();
    if (p[n - 3] != frame::kEnd0 || p[n - 2] != frame::kEnd1)
        return false;
    // LEN of 0 would claim a frame without a code; LEN must also leave room
    // for the end pair and check byte.
    const std::uint8_t len = p[4];
    // Unlike CheckReceived, this accepts a packet longer than LEN announces.
    return len >= 1 && frame::SizeFromLen(len) <= n;
}

} // namespace

LCmd::LCmd(std::span<const std::uint8_t> packet, bool framed)
{
    if (!framed) {
        FPayload.assign(packet.begin(), packet.end());
        return;
    }
    if (!wellFormed(packet)) {
        FValid = false;
        return;
    }
    FUnitId = packet[2];
    FCode = packet[5];
    // LEN is at least 1 here, so the subtraction cannot wrap; LEN 1 means an empty payload.
    const std::size_t count = std::size_t(packet[4]) - 1;
    FPayload.assign(packet.begin() + frame::kHeaderSize,
                    packet.begin() + frame::kHeaderSize + static_cast<std::ptrdiff_t>(count));
}

LCmd LCmd::FromRequest(std::span<const std::uint8_t> packet)
{
    LCmd cmd(packet, true);
    // The constructor took the ID from offset 2, which is 00 in a request.
    if (cmd.FValid)
        cmd.FUnitId = packet[3];
    return cmd;
}

std::vector<std::uint8_t> LCmd::GetPacket(std::uint8_t framed) const
{
    if (!FValid)
        return {};
    if (framed == 1)
        return frame::BuildRequest(FUnitId, FCode, FPayload);
    if (framed == 0)
        return FPayload;
    return {};
}

void LCmd::AddWord(std::uint16_t value)
{
    // 0x1234 is appended as 34 12.
    FPayload.push_back(static_cast<std::uint8_t>(value & 0xFF));
    FPayload.push_back(static_cast<std::uint8_t>(value >> 8));
}

void LCmd::AddBytes(std::span<const std::uint8_t> bytes)
{
    FPayload.insert(FPayload.end(), bytes.begin(), bytes.end());
}

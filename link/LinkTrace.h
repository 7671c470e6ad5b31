#pragma once
// Lines of the link trace window: a prefix, then "%02X " per byte.

#include <cstdint>
#include <span>
#include <string>

namespace tiro::link {

inline std::string FormatTraceLine(const std::string& prefix, std::span<const uint8_t> bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line = prefix;
    line.reserve(prefix.size() + bytes.size() * 3);
    for (uint8_t b : bytes) {
        line.push_back(kHex[b >> 4]);
        line.push_back(kHex[b & 15]);
        line.push_back(' ');
    }
    return line;
}

} // namespace tiro::link

/*
 * Lays a frame out as an output report; a report length of 65 takes a frame of at most 64 bytes.
 */
#include "platform/io/HidDevice.h"

#include <algorithm>

namespace tiro::io {

std::vector<uint8_t> BuildOutputReport(std::span<const uint8_t> frame, size_t reportLength)
{
    if (frame.size() + 1 > reportLength)
        return {};
    std::vector<uint8_t> report(reportLength, 0);
    report[0] = 0;
    std::copy(frame.begin(), frame.end(), report.begin() + 1);
    return report;
}

} // namespace tiro::io

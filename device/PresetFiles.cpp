/*
 * Turns preset and unit data into file bytes and checks such bytes when they are read back. A read
 * takes a bounded part of the file, then tests size and signature, and a refusal fills the shared
 * ReadOutcome part with a fault and a message. Unit files are built and read as twelve records at
 * a fixed stride. Saving a preset settles the file name first and then writes through
 * SaveWholeFile.
 */
#include "device/PresetFiles.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace files {

namespace {

// Takes the base type, so preset and unit reads share it. The payload is left alone, and callers
// refuse before they fill it.
void refuse(ReadOutcome& out, ReadFault fault, const FileMessage& message)
{
    out.fault = fault;
    out.messageKey = std::string(message.key);
    out.messageText = std::string(message.text);
}

std::string upper(std::string_view text)
{
    std::string out(text);
    // toupper is undefined for negative values other than EOF, so each char passes through
    // unsigned char.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool HasSignature(std::span<const std::uint8_t> bytes)
{
    // The size is tested first so that memcmp cannot run past a short span.
    return bytes.size() >= kSignatureSize && std::memcmp(bytes.data(), kSignature.data(), kSignatureSize) == 0;
}

std::vector<std::uint8_t> PresetFileBytes(std::span<const std::uint8_t> built)
{
    std::vector<std::uint8_t> out(built.begin(), built.end());
    // The line end counts towards the size check: 2206 built bytes become the 2208 that
    // CheckPresetFile demands.
    out.push_back(0x0D);
    out.push_back(0x0A);
    return out;
}

SaveResult SavePresetFile(std::span<const std::uint8_t> built, std::string_view chosen)
{
    return SaveWholeFile(PresetFileName(chosen), PresetFileBytes(built));
}

PresetFileRead CheckPresetFile(std::span<const std::uint8_t> bytes)
{
    PresetFileRead out;
    if (bytes.size() != kPresetFileSize) {
        refuse(out, ReadFault::WrongSize, kOpenFileError);
        return out;
    }
    if (!HasSignature(bytes)) {
        refuse(out, ReadFault::WrongSignature, kOpenFileError);
        return out;
    }
    // Only the signature is dropped, so body has 2192 bytes with CR LF still at its end.
    out.body.assign(bytes.begin() + kSignatureSize, bytes.end());
    return out;
}

PresetFileRead ReadPresetFile(const std::filesystem::path& path)
{
    // One byte more than a preset file holds is enough to tell a longer file,
    // however large it is.
    const BoundedRead read = ReadFileStart(path, kPresetFileSize + 1);
    if (read.error) {
        PresetFileRead out;
        refuse(out, ReadFault::CannotRead, kOpenFileError);
        return out;
    }
    // This is the size of the whole file, not of the part read. CheckPresetFile then tests the
    // bytes that arrived, which catches a file that shrank in between.
    if (read.fileSize != kPresetFileSize) {
        PresetFileRead out;
        refuse(out, ReadFault::WrongSize, kOpenFileError);
        return out;
    }
    return CheckPresetFile(read.bytes);
}

bool UnitFileRead::SlotInUse(int slot) const
{
    // The range test has to come first, since slot 0 or 13 would index outside records.
    return slot >= 1 && slot <= int(kPresetCount) && records[std::size_t(slot - 1)][1] == kPresetInUse;
}

int UnitFileRead::SlotsInUse() const
{
    // A refused read still has zeroed records and so counts 0.
    int n = 0;
    for (int slot = 1; slot <= int(kPresetCount); ++slot)
        n += SlotInUse(slot) ? 1 : 0;
    return n;
}

UnitFileRead CheckUnitFile(std::span<const std::uint8_t> bytes)
{
    UnitFileRead out;
    if (bytes.size() < kUnitFileMinSize) {
        refuse(out, ReadFault::WrongSize, kDownloadFileError);
        return out;
    }
    if (!HasSignature(bytes)) {
        refuse(out, ReadFault::WrongSignature, kDownloadFileError);
        return out;
    }
    std::copy_n(bytes.begin() + kSignatureSize, kUnitInfoSize, out.unitInfo.begin());
    for (std::size_t p = 0; p < kPresetCount; ++p) {
        const std::size_t from = kUnitHeaderSize + kUnitRecordStride * p;
        // In a file of the minimum 26459 bytes the last record starts at 35 + 11 * 2204 = 24279
        // and finds 2180 bytes. Its other 22 keep their initial zeros.
        const std::size_t have = from < bytes.size() ? std::min(kUnitRecordSize, bytes.size() - from) : 0;
        std::copy_n(bytes.begin() + std::ptrdiff_t(from), have, out.records[p].begin());
    }
    return out;
}

UnitFileRead ReadUnitFile(const std::filesystem::path& path)
{
    const BoundedRead read = ReadFileStart(path, kUnitFileSize);
    if (read.error) {
        UnitFileRead out;
        refuse(out, ReadFault::CannotRead, kDownloadFileError);
        return out;
    }
    return CheckUnitFile(read.bytes);
}

std::vector<std::uint8_t> BuildUnitFile(std::span<const std::uint8_t, kUnitInfoSize> unitInfo,
                                        std::span<const std::uint8_t, kPresetCount> presetUsed,
                                        std::span<const PresetCell, kPresetCount> cells)
{
    std::vector<std::uint8_t> out;
    out.reserve(kUnitFileSize);
    out.insert(out.end(), kSignature.begin(), kSignature.end());
    out.insert(out.end(), unitInfo.begin(), unitInfo.end());
    for (std::size_t n = 0; n < kPresetCount; ++n) {
        if (presetUsed[n] != 0) {
            const PresetCell& cell = cells[n];
            out.push_back(cell.Number);
            // The number takes one byte of the 2202, so 2201 slot bytes follow. Slot[0] lands at
            // record byte 1, where SlotInUse looks.
            out.insert(out.end(), cell.Slot, cell.Slot + kUnitRecordSize - 1);
        } else {
            // The filler has full length so that later records stay at their computed positions.
            // Its byte 1 is 100, which reads as not in use.
            out.insert(out.end(), kUnitRecordSize, kUnusedRecordByte);
        }
        out.push_back(0x0D);
        out.push_back(0x0A);
    }
    return out;
}

std::string FileNameWithExtension(std::string_view chosen, std::string_view lowerExtension)
{
    const std::string upperExtension = upper(lowerExtension);
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    // Without a match the whole name is kept, so "show.Prs" becomes "show.Prs.prs".
    std::size_t cut = chosen.size();
    for (std::size_t i = nameStart; i < chosen.size(); ++i) {
        if (chosen[i] != '.')
            continue;
        // substr stops at the end of the text, so a dot too near the end gives a shorter piece
        // that cannot match. Text behind a match is dropped: "show.prs.bak" becomes "show.prs".
        const std::string_view after = chosen.substr(i + 1, lowerExtension.size());
        if (after == lowerExtension || after == upperExtension) {
            cut = i;
            break;
        }
    }
    std::string out(chosen.substr(0, cut));
    out += '.';
    out += lowerExtension;
    return out;
}

} // namespace files

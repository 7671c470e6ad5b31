/*
 * Builds the two file layouts byte by byte, parses them back, and puts the first mismatch between
 * a written file and its source into words. Writers and readers share the same size constants, so
 * changing one shifts both sides. The two comparisons parse first: a wrong length, signature or
 * line end is told as no such file, with its byte count, and only then are the contents compared.
 */
#include "tests/app/randomuser/FileLayout.h"

#include "tests/app/randomuser/ParamNames.h"

#include <algorithm>

namespace randomuser::layout {

namespace {

void crLf(std::vector<std::uint8_t>& out) {
    out.push_back(0x0D);
    out.push_back(0x0A);
}

bool signed_(std::span<const std::uint8_t> file) {
    return file.size() >= kSignatureSize && std::equal(file.begin(), file.begin() + kSignatureSize, kSignature);
}

bool crLfAt(std::span<const std::uint8_t> file, std::size_t at) {
    // Written as at + 1 < size, not at < size - 1, which would wrap round on an empty span.
    return at + 1 < file.size() && file[at] == 0x0D && file[at + 1] == 0x0A;
}

} // namespace

std::vector<std::uint8_t> PresetFileOf(std::span<const std::uint8_t> image) {
    std::vector<std::uint8_t> out(kSignature, kSignature + kSignatureSize);
    // kImageTo is inclusive, hence the + 1: offsets 2 up to but not including 2192 give 2190
    // bytes, and 16 + 2190 + 2 makes the file's 2208.
    out.insert(out.end(), image.begin() + kImageFrom, image.begin() + kImageTo + 1);
    crLf(out);
    return out;
}

std::optional<std::vector<std::uint8_t>> ReadPresetFile(std::span<const std::uint8_t> file) {
    if (file.size() != kPresetFileSize || !signed_(file) || !crLfAt(file, kPresetFileSize - 2)) return std::nullopt;
    return std::vector<std::uint8_t>(file.begin() + kSignatureSize, file.end() - 2);
}

std::vector<std::uint8_t> RecordOf(int preset, const std::optional<std::vector<std::uint8_t>>& stream) {
    // The number byte becomes 100 as well; presets count only to 12, so byte 0 alone tells an
    // unused record.
    if (!stream) return std::vector<std::uint8_t>(kRecordSize, kUnusedByte);
    std::vector<std::uint8_t> record{static_cast<std::uint8_t>(preset)};
    record.insert(record.end(), stream->begin(), stream->begin() + static_cast<std::ptrdiff_t>(std::min(stream->size(), kRecordSize - 1)));
    record.resize(kRecordSize, 0);
    return record;
}

std::vector<std::uint8_t> UnitFileOf(const UnitFile& file) {
    std::vector<std::uint8_t> out(kSignature, kSignature + kSignatureSize);
    out.insert(out.end(), file.info.begin(), file.info.end());
    for (const auto& record : file.records) {
        std::vector<std::uint8_t> r = record;
        // Works on a copy: a record left empty, as in a fresh UnitFile, goes out as 2202 bytes of
        // 100, so the records after it keep their fixed places.
        r.resize(kRecordSize, kUnusedByte);
        out.insert(out.end(), r.begin(), r.end());
        crLf(out);
    }
    return out;
}

std::optional<UnitFile> ReadUnitFile(std::span<const std::uint8_t> file) {
    if (file.size() != kUnitFileSize || !signed_(file)) return std::nullopt;
    UnitFile read;
    std::copy_n(file.begin() + kSignatureSize, kUnitInfoSize, read.info.begin());
    std::size_t at = kSignatureSize + kUnitInfoSize;
    // The first record starts at 16 + 19 = 35, its CR LF at 2237, the second record at 2239; the
    // length check above keeps these copies inside the file.
    for (auto& record : read.records) {
        record.assign(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + kRecordSize));
        at += kRecordSize;
        if (!crLfAt(file, at)) return std::nullopt;
        at += 2;
    }
    return read;
}

namespace {

std::string presetLabel(int preset) { return std::string(preset < 10 ? "U0" : "U") + std::to_string(preset); }

// The first byte where `written` differs from `source`, or none.
std::optional<std::size_t> firstDifference(std::span<const std::uint8_t> written, std::span<const std::uint8_t> source) {
    for (std::size_t i = 0; i < written.size() && i < source.size(); ++i)
        if (written[i] != source[i]) return i;
    return std::nullopt;
}

std::string values(const char* what, std::uint8_t file, std::uint8_t source) {
    return std::string(": the file ") + std::to_string(file) + ", " + what + " " + std::to_string(source);
}

} // namespace

std::optional<std::string> UnitFileDiffers(const UnitFile& unit, std::span<const std::uint8_t> file) {
    const auto read = ReadUnitFile(file);
    if (!read) return "no unit file (" + std::to_string(file.size()) + " bytes)";
    if (const auto i = firstDifference(read->info, unit.info))
        return "unit information byte " + std::to_string(*i) + values("the unit", read->info[*i], unit.info[*i]);
    for (int p = 0; p < kRecords; ++p) {
        const auto& written = read->records[static_cast<std::size_t>(p)];
        const auto& held = unit.records[static_cast<std::size_t>(p)];
        const auto i = firstDifference(written, held);
        if (!i) continue;
        // Record byte 0 is the preset's number, byte j its stream's byte
        // j - 1, laid out as the image is.
        const bool inUse = held[0] != kUnusedByte || written[0] != kUnusedByte;
        // A difference at record byte 3 is named as stream byte 2. A record unused on both sides
        // has no parameters to name, so its raw byte index is given.
        const std::string where = *i == 0 ? "its number" : inUse ? ParamName(*i - 1) : "byte " + std::to_string(*i);
        return presetLabel(p + 1) + (held[0] == kUnusedByte ? " (not in use)" : "") + ", " + where +
               values("the unit", written[*i], held[*i]);
    }
    return std::nullopt;
}

std::optional<std::string> PresetFileDiffers(std::span<const std::uint8_t> image, std::span<const std::uint8_t> file) {
    const auto read = ReadPresetFile(file);
    if (!read) return "no preset file (" + std::to_string(file.size()) + " bytes)";
    const auto source = image.subspan(kImageFrom, kImageTo + 1 - kImageFrom);
    const auto i = firstDifference(*read, source);
    if (!i) return std::nullopt;
    // Byte 0 of the read payload is image byte 2, so the offset is added back before the name is
    // looked up.
    return ParamName(kImageFrom + *i) + values("the editor", (*read)[*i], source[*i]);
}

} // namespace randomuser::layout

#pragma once

#include "device/ModelRecords.h"
#include "device/WholeFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The two file formats of the editor: a preset file (".prs", the current
// preset from the model) and a unit file (".unt", the unit information and
// the twelve user presets read from the unit). Both are raw bytes with the
// same 16-byte signature in front; words are low byte first as in the image.
namespace files {

inline constexpr std::string_view kSignature = "***TIRO47V010***";
inline constexpr std::size_t kSignatureSize = 16;
static_assert(kSignature.size() == kSignatureSize);

// Preset file: signature, image bytes 2..2191, CR LF.
inline constexpr std::size_t kPresetBodySize = kPresetPartEnd - kPresetPartBegin; // 2190
inline constexpr std::size_t kPresetFileSize = kSignatureSize + kPresetBodySize + 2;  // 2208

// Unit file: signature, unit information, then twelve records each followed
// by CR LF.
inline constexpr std::size_t kUnitHeaderSize = kSignatureSize + kUnitInfoSize; // 35
inline constexpr std::size_t kUnitRecordSize = kPresetSlotSize;                // 2202
inline constexpr std::size_t kUnitRecordStride = kUnitRecordSize + 2;          // 2204
inline constexpr std::size_t kUnitFileSize = kUnitHeaderSize + kPresetCount * kUnitRecordStride; // 26483
// The header and twelve records without their line ends: shorter files are
// refused, longer ones are read with the full stride.
inline constexpr std::size_t kUnitFileMinSize = kUnitHeaderSize + kPresetCount * kUnitRecordSize; // 26459
// What a record of a preset not in use is filled with.
inline constexpr std::uint8_t kUnusedRecordByte = 100;
// The in-use byte of a stored preset (record byte 1).
inline constexpr std::uint8_t kPresetInUse = 0xFF;

static_assert(kPresetFileSize == 2208);
static_assert(kUnitFileSize == 26483);
static_assert(kUnitFileMinSize == 26459);

// A message of the text table: the key, and its text as the table holds it.
struct FileMessage {
    std::string_view key;
    std::string_view text;
};
inline constexpr FileMessage kOpenFileError{"SID_INFO_ERROR_FILE", "Open File Error !!"};
inline constexpr FileMessage kDownloadFileError{"SID_INFO_ERROR_DOWNLAOD", "Download File Error !!"};

enum class ReadFault {
    None,
    CannotRead,     // missing, unreadable, or not a regular file
    WrongSize,
    WrongSignature,
};

// A refused file carries the message to show; an accepted one carries no
// message.
struct ReadOutcome {
    ReadFault fault = ReadFault::None;
    std::string messageKey;
    std::string messageText;
    bool Ok() const { return fault == ReadFault::None; }
};

struct PresetFileRead : ReadOutcome {
    // File bytes 16..2207; the first 2190 are image bytes 2..2191, ready for
    // LUnitControl::ApplyPresetFile.
    std::vector<std::uint8_t> body;
};

using UnitRecord = std::array<std::uint8_t, kUnitRecordSize>;

struct UnitFileRead : ReadOutcome {
    std::array<std::uint8_t, kUnitInfoSize> unitInfo{};
    // Download slot p + 1 is records[p]: byte 0 the preset number, byte 1
    // the in-use byte, then the rest of the stored preset.
    std::array<UnitRecord, kPresetCount> records{};

    // A slot (1..12) is downloaded only when its in-use byte is 0xFF.
    bool SlotInUse(int slot) const;
    int SlotsInUse() const;
};

bool HasSignature(std::span<const std::uint8_t> bytes);

// What LUnitControl::BuildPresetFile gives, with the CR LF that ends the file.
std::vector<std::uint8_t> PresetFileBytes(std::span<const std::uint8_t> built);

// Saves a preset file: the name rule for ".prs", then what
// LUnitControl::BuildPresetFile gave with its CR LF, written whole.
SaveResult SavePresetFile(std::span<const std::uint8_t> built, std::string_view chosen);

// The checks of a preset file: exactly 2208 bytes and the signature in its
// exact letter case. The final two bytes are not looked at.
PresetFileRead CheckPresetFile(std::span<const std::uint8_t> bytes);
PresetFileRead ReadPresetFile(const std::filesystem::path& path);

// The checks of a unit file: at least 26459 bytes and the signature. Bytes a
// shorter file lacks read as 0; bytes after the twelfth record are ignored.
UnitFileRead CheckUnitFile(std::span<const std::uint8_t> bytes);
UnitFileRead ReadUnitFile(const std::filesystem::path& path);

// The unit file's bytes: a preset whose flag is not set is written as 2202
// bytes of value 100; one in use as the first 2202 bytes of its cell.
std::vector<std::uint8_t> BuildUnitFile(std::span<const std::uint8_t, kUnitInfoSize> unitInfo,
                                        std::span<const std::uint8_t, kPresetCount> presetUsed,
                                        std::span<const PresetCell, kPresetCount> cells);

// The name a chosen file is saved under: the name is cut before the first
// "." followed by the extension in all lower or all upper case (mixed case
// does not count), then "." and the lower-case extension are appended. Only
// the last component of a path is examined, so a folder whose name happens
// to contain the extension is never cut.
std::string FileNameWithExtension(std::string_view chosen, std::string_view lowerExtension);
inline std::string PresetFileName(std::string_view chosen) { return FileNameWithExtension(chosen, "prs"); }
inline std::string UnitFileName(std::string_view chosen) { return FileNameWithExtension(chosen, "unt"); }

} // namespace files

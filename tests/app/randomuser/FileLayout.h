#pragma once
// The editor's two file layouts, written and read here from their byte
// tables, never with the editor's own writer or reader: a fault the two
// share must not pass for a file that is right. Pure: no windows, no unit.
//
//   preset file, 2208 bytes: the signature (16), the parameter image's
//   bytes 2..2191 (2190: the preset's name, the channel records, the mute
//   and band-bypass words, the sub-controls), CR LF;
//   unit file, 26483 bytes: the signature (16), the unit information (19),
//   then for each user preset 1..12 a record of 2202 bytes and CR LF. The
//   record of a preset in use is its number, then its parameter stream's
//   first 2201 bytes (its in-use byte 0xFF first); of one not in use, 2202
//   bytes of 100.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace randomuser::layout {

inline constexpr char kSignature[] = "***TIRO47V010***";
inline constexpr std::size_t kSignatureSize = 16;
inline constexpr std::size_t kPresetFileSize = 2208;
inline constexpr std::size_t kImageFrom = 2, kImageTo = 2191;  // the image bytes a preset file holds
inline constexpr std::size_t kUnitInfoSize = 19;
inline constexpr std::size_t kRecordSize = 2202;
inline constexpr int kRecords = 12;
inline constexpr std::size_t kUnitFileSize = kSignatureSize + kUnitInfoSize + kRecords * (kRecordSize + 2);
inline constexpr std::uint8_t kUnusedByte = 100;
inline constexpr std::uint8_t kInUse = 0xFF;

// A preset file of the image (at least 2192 bytes).
std::vector<std::uint8_t> PresetFileOf(std::span<const std::uint8_t> image);
// The image bytes 2..2191 a preset file holds; nothing unless it is one
// (its length, its signature, its CR LF).
std::optional<std::vector<std::uint8_t>> ReadPresetFile(std::span<const std::uint8_t> file);

struct UnitFile {
    std::array<std::uint8_t, kUnitInfoSize> info{};
    std::array<std::vector<std::uint8_t>, kRecords> records;  // 2202 bytes each
};
// The record of user preset `preset` (1..12): from its stored parameter
// stream (its first 2201 bytes at least), or, with none, not in use.
std::vector<std::uint8_t> RecordOf(int preset, const std::optional<std::vector<std::uint8_t>>& stream);
std::vector<std::uint8_t> UnitFileOf(const UnitFile& file);
// Nothing unless the bytes are a unit file as the editor writes one (its
// length, its signature, CR LF after each record).
std::optional<UnitFile> ReadUnitFile(std::span<const std::uint8_t> file);

} // namespace randomuser::layout

namespace randomuser::layout {

// The first way a written file differs from what it was written from, in a
// few words ("U06, gain of Out3: the file 280, the unit 273"); nothing
// when it holds it byte for byte. A unit file against the unit's
// information and presets; a preset file against the parameter image it was
// saved from.
std::optional<std::string> UnitFileDiffers(const UnitFile& unit, std::span<const std::uint8_t> file);
std::optional<std::string> PresetFileDiffers(std::span<const std::uint8_t> image, std::span<const std::uint8_t> file);

} // namespace randomuser::layout

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

// Files the editor writes are written whole or not at all, and files it
// reads are read only as far as their format can use.
namespace files {

// Writes the bytes to a new file beside the target, flushes it to the disk
// and then renames it over the target, so a reader (or a crash) sees either
// the old file or the complete new one. On failure the target is left as it
// was, the temporary file is removed and the cause is returned. A target
// that already exists keeps its permission bits.
std::error_code WriteWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// What became of a save the user asked for.
enum class SaveOutcome { Saved, Cancelled, Failed };
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Cancelled;
    std::string path;      // the name the file was (or would have been) written under
    std::error_code error; // why it failed
};

// WriteWholeFile with its outcome as a SaveResult.
SaveResult SaveWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

struct BoundedRead {
    std::error_code error;       // set when the file could not be opened or read
    std::uint64_t fileSize = 0;  // the size the file claims
    std::vector<std::uint8_t> bytes; // at most the limit passed in
};

// Reads at most maxBytes from the start of a regular file; anything else
// (a folder, a device, a pipe) is refused with an error.
BoundedRead ReadFileStart(const std::filesystem::path& path, std::size_t maxBytes);

} // namespace files

#pragma once
// Unit and preset files for the tests that load them: written as the editor
// writes them, with the contents a test picks.

#include "device/Lunitcontrol.h"
#include "device/PresetFiles.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A unit file whose records are given as (slot, in-use byte); every byte
// of such a record after the first two is patterned by its slot, the rest of
// the file is what the editor writes for presets not in use.
inline std::vector<std::uint8_t> unitFile(const std::vector<std::pair<int, std::uint8_t>>& records,
                                          std::size_t size = files::kUnitFileSize) {
    const std::string signature = "***TIRO47V010***";
    std::vector<std::uint8_t> file(signature.begin(), signature.end());
    for (int i = 0; i < 19; ++i) file.push_back(static_cast<std::uint8_t>(0x40 + i));
    for (int slot = 1; slot <= 12; ++slot) {
        std::vector<std::uint8_t> record(files::kUnitRecordSize, files::kUnusedRecordByte);
        for (const auto& [s, inUse] : records) {
            if (s != slot) continue;
            record[0] = static_cast<std::uint8_t>(slot);
            record[1] = inUse;
            for (std::size_t i = 2; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * (2 * slot + 1) + slot);
        }
        file.insert(file.end(), record.begin(), record.end());
        file.push_back(0x0D);
        file.push_back(0x0A);
    }
    file.resize(size);
    return file;
}

// The built-in default preset as a preset file.
inline std::vector<std::uint8_t> defaultPresetFile() {
    LUnitControl model;
    return files::PresetFileBytes(model.BuildPresetFile());
}

} // namespace apptest

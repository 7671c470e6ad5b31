// The preset-file and unit-file readers under files of any bytes and length.
//
// Input: a byte that picks the reader, then the file's bytes. The bytes are
// also written to a file and read back through the path, as File > Open does.
// Rules: a file is taken only with its exact size (preset) or at least its
// size (unit) and its signature; a refused file carries its message and no
// content, and the model it was opened for keeps every byte; an accepted one
// carries exactly the file's bytes.

#include "tests/fuzz/FuzzCheck.h"

#include "device/Lunitcontrol.h"
#include "device/PresetFiles.h"
#include "device/WholeFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& ScratchFile()
{
    static const std::filesystem::path path = [] {
        auto dir = std::filesystem::temp_directory_path() / ("tiro-fuzz-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir / "input";
    }();
    return path;
}

void WriteScratch(std::span<const std::uint8_t> bytes)
{
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool Refused(const files::ReadOutcome& read)
{
    if (read.Ok())
        return false;
    FUZZ_CHECK(!read.messageKey.empty() && !read.messageText.empty());
    return true;
}

void PresetFile(std::span<const std::uint8_t> bytes, bool viaPath)
{
    const files::PresetFileRead read = viaPath ? files::ReadPresetFile(ScratchFile()) : files::CheckPresetFile(bytes);
    const bool fits = bytes.size() == files::kPresetFileSize && files::HasSignature(bytes);
    FUZZ_CHECK(read.Ok() == fits);

    LUnitControl model;
    model.LoadDefaults();
    std::array<std::uint8_t, kPresetImageSize> before;
    std::memcpy(before.data(), model.GetImageBytes().data(), kPresetImageSize);
    if (Refused(read)) {
        FUZZ_CHECK(read.body.empty());
        // What File > Open hands the model of a refused file: nothing taken.
        FUZZ_CHECK(!model.ApplyPresetFile(read.body));
        FUZZ_CHECK(std::equal(before.begin(), before.end(), model.GetImageBytes().begin()));
        return;
    }
    FUZZ_CHECK(std::equal(read.body.begin(), read.body.end(), bytes.begin() + files::kSignatureSize, bytes.end()));
    FUZZ_CHECK(model.ApplyPresetFile(read.body));
    const auto image = model.GetImageBytes();
    FUZZ_CHECK(std::equal(image.begin(), image.begin() + kPresetPartBegin, before.begin()));
    FUZZ_CHECK(std::equal(image.begin() + kPresetPartEnd, image.end(), before.begin() + kPresetPartEnd));
    FUZZ_CHECK(std::equal(image.begin() + kPresetPartBegin, image.begin() + kPresetPartEnd,
                          bytes.begin() + files::kSignatureSize));
    // Saved again, the same preset file.
    FUZZ_CHECK(files::PresetFileBytes(model.BuildPresetFile()).size() == files::kPresetFileSize);
}

void UnitFile(std::span<const std::uint8_t> bytes, bool viaPath)
{
    const files::UnitFileRead read = viaPath ? files::ReadUnitFile(ScratchFile()) : files::CheckUnitFile(bytes);
    const bool fits = bytes.size() >= files::kUnitFileMinSize && files::HasSignature(bytes);
    FUZZ_CHECK(read.Ok() == fits);
    int inUse = 0;
    for (int slot = 1; slot <= int(kPresetCount); ++slot)
        inUse += read.SlotInUse(slot) ? 1 : 0;
    FUZZ_CHECK(!read.SlotInUse(0) && !read.SlotInUse(int(kPresetCount) + 1) && !read.SlotInUse(-1));
    FUZZ_CHECK(inUse == read.SlotsInUse());
    if (Refused(read)) {
        // A refused file offers nothing to download.
        FUZZ_CHECK(read.SlotsInUse() == 0);
        for (std::uint8_t b : read.unitInfo)
            FUZZ_CHECK(b == 0);
        return;
    }
    FUZZ_CHECK(std::equal(read.unitInfo.begin(), read.unitInfo.end(), bytes.begin() + files::kSignatureSize));
    for (std::size_t p = 0; p < kPresetCount; ++p) {
        const std::size_t at = files::kUnitHeaderSize + p * files::kUnitRecordStride;
        const auto& rec = read.records[p];
        for (std::size_t i = 0; i < files::kUnitRecordSize; ++i)
            FUZZ_CHECK(rec[i] == (at + i < bytes.size() ? bytes[at + i] : 0));
        FUZZ_CHECK(read.SlotInUse(int(p) + 1) == (rec[1] == files::kPresetInUse));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::uint8_t pick = in.Byte();
    const auto bytes = in.Rest();
    const bool viaPath = pick & 2;
    if (viaPath)
        WriteScratch(bytes);
    if (pick & 1)
        UnitFile(bytes, viaPath);
    else
        PresetFile(bytes, viaPath);
    return 0;
}

// The preset-file and unit-file readers under files of any bytes and length,
// and what opening an accepted preset file while connected sends.
//
// Input: a byte that picks the reader and the unit ID, then the file's
// bytes. The bytes are also written to a file and read back through the
// path, as File > Open does.
// Rules: a file is taken only with its exact size (preset) or at least its
// size (unit) and its signature; a refused file carries its message and no
// content, and the model it was opened for keeps every byte; an accepted one
// carries exactly the file's bytes. An accepted preset, applied to a model
// whose host stands for a connected link, changes only the image bytes a
// preset holds, and sends its whole series of commands, every one forced
// and a well-formed frame to the host's unit: from the load command to the
// output sub-control, the name and every channel's name as the file has them.

#include "tests/fuzz/FuzzCheck.h"

#include "device/DeviceHost.h"
#include "device/Lunitcontrol.h"
#include "device/McsCommands.h"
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

// The main window as it is while connected: every command reaches the link.
class RecordingHost : public LDeviceHost {
public:
    explicit RecordingHost(std::uint8_t unitId) : FUnitId(unitId) {}
    std::uint8_t GetUnitId() const override { return FUnitId; }
    bool IsLoading() const override { return false; }
    void SendCommand(const LCmd& cmd, SendMode mode) override
    {
        FUZZ_CHECK(mode == SendMode::Forced);
        frames.push_back(cmd.GetPacket());
    }
    void SetPresetRow(PresetList, int, const std::string&) override {}

    std::vector<std::vector<std::uint8_t>> frames;

private:
    std::uint8_t FUnitId;
};

// A request frame as the unit takes it: start, no byte at offset 2, the
// unit ID, LEN, the end pair and the check byte.
void CheckRequest(const std::vector<std::uint8_t>& f, std::uint8_t unitId)
{
    FUZZ_CHECK(f.size() >= frame::kMinSize);
    FUZZ_CHECK(f[0] == frame::kStart0 && f[1] == frame::kStart1 && f[2] == 0 && f[3] == unitId);
    FUZZ_CHECK(frame::SizeFromLen(f[4]) == f.size());
    FUZZ_CHECK(f[f.size() - 3] == frame::kEnd0 && f[f.size() - 2] == frame::kEnd1);
    FUZZ_CHECK(frame::ChecksumMatches(f));
}

std::span<const std::uint8_t> PayloadOf(const std::vector<std::uint8_t>& f)
{
    return std::span<const std::uint8_t>(f).subspan(frame::kHeaderSize, f.size() - frame::kMinSize);
}

void SentOnline(std::span<const std::uint8_t> body, std::uint8_t unitId)
{
    RecordingHost host(unitId);
    LUnitControl model(&host);
    model.LoadDefaults();
    std::array<std::uint8_t, kPresetImageSize> before;
    std::memcpy(before.data(), model.GetImageBytes().data(), kPresetImageSize);
    FUZZ_CHECK(model.ApplyPresetFile(body));

    const auto image = model.GetImageBytes();
    FUZZ_CHECK(std::equal(image.begin(), image.begin() + kPresetPartBegin, before.begin()));
    FUZZ_CHECK(std::equal(image.begin() + kPresetPartEnd, image.end(), before.begin() + kPresetPartEnd));
    FUZZ_CHECK(std::equal(image.begin() + kPresetPartBegin, image.begin() + kPresetPartEnd, body.begin()));

    constexpr std::size_t kSeries = 670;
    FUZZ_CHECK(host.frames.size() == kSeries);
    for (const auto& f : host.frames)
        CheckRequest(f, unitId);
    const auto code = [&](std::size_t n) { return host.frames[n][5]; };
    FUZZ_CHECK(code(0) == CM_MCS_PRESET_LOAD && PayloadOf(host.frames[0]).size() == 1 &&
               PayloadOf(host.frames[0])[0] == 1);
    FUZZ_CHECK(code(kSeries - 1) == mcs_code::kDspSubCtrl && PayloadOf(host.frames[kSeries - 1])[0] == 1);
    // The name, then a channel name for each of the 34 channels in order,
    // each the 8 bytes the file gives that channel.
    FUZZ_CHECK(code(1) == mcs_code::kPresetName);
    const auto name = PayloadOf(host.frames[1]);
    FUZZ_CHECK(std::equal(name.begin(), name.end(), body.begin(), body.begin() + kPresetNameSize));
    int channel = 0;
    for (const auto& f : host.frames) {
        if (f[5] != mcs_code::kChannelName) continue;
        const auto p = PayloadOf(f);
        FUZZ_CHECK(p.size() == 1 + kChannelNameSize && p[0] == channel);
        const auto stored = model.GetChannelName(ChannelIndex(channel));
        FUZZ_CHECK(std::equal(p.begin() + 1, p.end(), stored.begin(), stored.end()));
        ++channel;
    }
    FUZZ_CHECK(channel == int(channel::kCount));
}

bool Refused(const files::ReadOutcome& read)
{
    if (read.Ok())
        return false;
    FUZZ_CHECK(!read.messageKey.empty() && !read.messageText.empty());
    return true;
}

void PresetFile(std::span<const std::uint8_t> bytes, bool viaPath, std::uint8_t unitId)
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
    SentOnline(read.body, unitId);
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
    // Unit IDs 1..64, by the bits the reader's pick leaves.
    const std::uint8_t unitId = std::uint8_t(1 + (pick >> 2));
    if (viaPath)
        WriteScratch(bytes);
    if (pick & 1)
        UnitFile(bytes, viaPath);
    else
        PresetFile(bytes, viaPath, unitId);
    return 0;
}

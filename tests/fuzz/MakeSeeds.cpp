// Writes the seed corpus of every fuzz target, all of it made by the
// editor's own code: the simulated unit's answers to the editor's requests,
// the model's preset and unit files, and the texts the number fields show.
//
//   tiro-fuzz-seeds DIR     writes DIR/<target>/<name> for each target

#include "values/Conversions.h"
#include "device/Lcmd.h"
#include "device/Lunitcontrol.h"
#include "device/McsCommands.h"
#include "device/PresetFiles.h"
#include "controls/BandTableText.h"
#include "link/FrameAssembler.h"
#include "tests/sim/SimUnit.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void Write(const fs::path& dir, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The bytes the simulated unit sends back for one request.
Bytes Answer(tiro::sim::SimUnit& unit, const LCmd& request)
{
    Bytes out;
    for (const auto& chunk : unit.HandleFrame(request.GetPacket()).chunks)
        out.insert(out.end(), chunk.bytes.begin(), chunk.bytes.end());
    return out;
}

std::vector<Bytes> Frames(const Bytes& stream)
{
    tiro::link::FrameAssembler assembler;
    std::vector<Bytes> frames;
    for (std::uint8_t b : stream)
        if (assembler.Push(b))
            frames.push_back(assembler.Frame());
    return frames;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    tiro::sim::SimUnit unit;
    const std::uint8_t id = unit.UnitId();

    struct Named {
        const char* name;
        Bytes stream;
    };
    std::vector<Named> answers = {
        {"upload", Answer(unit, CM_MCS_CMD(id, CM_MCS_READ_BLOCK, 0))},
        {"unit-info", Answer(unit, CM_MCS_CMD(id, mcs_code::kReadEeprom))},
        {"preset-flags", Answer(unit, CM_MCS_CMD(id, CM_MCS_READ_PRESET_FLAGS))},
        {"preset-name", Answer(unit, CM_MCS_CMD(id, CM_MCS_READ_PRESET_NAME, 3))},
        {"preset-block", Answer(unit, CM_MCS_CMD(id, CM_MCS_READ_PRESET_BLOCK, 2))},
        {"input-levels", Answer(unit, CM_MCS_CMD(id, CM_MCS_READ_IN_LEVEL))},
        {"output-levels", Answer(unit, CM_MCS_CMD(id, CM_MCS_READ_OUT_LEVEL))},
    };

    // 1. The assembler: each answer stream whole, and split in small chunks.
    for (const auto& a : answers) {
        Bytes whole{0};
        whole.insert(whole.end(), a.stream.begin(), a.stream.end());
        Write(root / "assembler", a.name, whole);
        Bytes split{3, 0, 6, 12};
        split.insert(split.end(), a.stream.begin(), a.stream.end());
        Write(root / "assembler", std::string(a.name) + "-split", split);
    }

    // 2. The answers: each frame as the dispatcher gets it, and its payload
    // as the handler of its code takes it.
    for (const auto& a : answers) {
        Bytes records;
        for (const Bytes& f : Frames(a.stream)) {
            if (f.size() > 0xFF) continue;
            const LCmd cmd(f, true);
            records.push_back(0);
            records.push_back(std::uint8_t(f.size()));
            records.insert(records.end(), f.begin(), f.end());
            std::uint8_t kind = 0;
            switch (cmd.GetCode()) {
            case 0x24: kind = 1; break;
            case CM_MCS_READ_PRESET_BLOCK: kind = 2 | (3 << 3); break;
            case mcs_code::kReadEeprom: kind = 3; break;
            case CM_MCS_READ_PRESET_NAME: kind = 4; break;
            case CM_MCS_READ_PRESET_FLAGS: kind = 5; break;
            case CM_MCS_READ_IN_LEVEL: case CM_MCS_READ_OUT_LEVEL: kind = 6; break;
            default: continue;
            }
            const Bytes& p = cmd.GetPayload();
            records.push_back(kind);
            records.push_back(std::uint8_t(p.size()));
            records.insert(records.end(), p.begin(), p.end());
        }
        if (records.size() > 4096) records.resize(4096);
        Write(root / "answers", a.name, records);
    }

    // 3. The files: the model's own preset and unit files, read directly
    // and through a path.
    LUnitControl model;
    model.LoadDefaults();
    const Bytes preset = files::PresetFileBytes(model.BuildPresetFile());
    model.PresetUsedFlags()[0] = 1;
    model.PresetUsedFlags()[5] = 1;
    model.PresetCells()[0].Slot[1] = files::kPresetInUse;
    model.PresetCells()[5].Slot[1] = files::kPresetInUse;
    const Bytes unitFile = model.BuildUnitFile();
    for (std::uint8_t pick = 0; pick < 4; ++pick) {
        Bytes f{pick};
        const Bytes& body = (pick & 1) ? unitFile : preset;
        f.insert(f.end(), body.begin(), body.end());
        Write(root / "files", "file-" + std::to_string(pick), f);
    }

    // 4. The number fields: texts the fields themselves show.
    const std::vector<std::pair<int, std::string>> texts = {
        {0, bandtext::FormatFrequency(1000)}, {0, bandtext::FormatFrequency(31.5)},
        {1, bandtext::FormatGain(-3.5)}, {2, bandtext::FormatQ(40)},
        {3, "-20.5dB"}, {4, "12dB"}, {5, "-45.5dB"}, {6, "10ms"}, {7, "250ms"},
        {9, "12.5ms"}, {10, "3.4m"}, {11, "11.2ft"}, {12, "1:4"},
        {13, bandtext::FormatFrequency(16000)}, {14, bandtext::FormatQ(100)},
        {16, bandtext::FormatGain(11.9)}, {17, bandtext::FormatGeneralGain(-6.5)},
        {18, "-.5"}, {19, "-1234.5678"},
    };
    int n = 0;
    for (const auto& [field, text] : texts) {
        Bytes t{std::uint8_t(field)};
        t.insert(t.end(), text.begin(), text.end());
        Write(root / "number-entry", "text-" + std::to_string(n++), t);
    }
    return 0;
}

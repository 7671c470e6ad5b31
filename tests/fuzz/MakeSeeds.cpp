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
#include "tests/fuzz/DispatcherInput.h"
#include "tests/sim/SimUnit.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// An existing directory is left as it is, and an existing file is truncated, so a second run into
// the same DIR replaces seeds of the same name instead of appending to them.
void Write(const fs::path& dir, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The bytes the simulated unit sends back for one request.
Bytes UnitAnswer(tiro::sim::SimUnit& unit, const LCmd& request)
{
    // The chunks are joined in the order the unit gives them and their boundaries are lost;
    // Frames() finds the frames again from the bytes alone. One unit object may serve many
    // requests, so any state it keeps carries over to the next call.
    Bytes out;
    for (const auto& chunk : unit.HandleFrame(request.GetPacket()).chunks)
        out.insert(out.end(), chunk.bytes.begin(), chunk.bytes.end());
    return out;
}

// One assembler takes the whole stream, so a frame may span what were several chunks. Each
// completed frame is copied out before the next byte is pushed. Bytes that complete no frame add
// nothing to the result.
std::vector<Bytes> Frames(const Bytes& stream)
{
    tiro::link::FrameAssembler assembler;
    std::vector<Bytes> frames;
    for (std::uint8_t b : stream)
        if (assembler.Push(b))
            frames.push_back(assembler.Frame());
    return frames;
}

// A dispatcher input: the scene, then the simulated unit's answers to the
// requests the editor sends in it, with the operations and timers between.
namespace dsp = fuzz::dispatcher;
// The encoded header comes first, and each call then appends behind it, so the order of calls is
// the order of events in the seed. The unit is held by reference and must outlive the script.
class Script {
public:
    Script(const dsp::Header& header, tiro::sim::SimUnit& unit) : FUnit(unit), FBytes(header.Encode()) {}

    void Answer(const LCmd& request)
    {
        // Only the code and payload of each answer are handed on, not the frame around them. A
        // request answered with several frames adds one answer for each, and one answered with
        // none adds nothing.
        for (const Bytes& f : Frames(UnitAnswer(FUnit, request))) {
            const LCmd answer(f, true);
            dsp::AddAnswer(FBytes, answer.GetCode(), answer.GetPayload());
        }
    }
    // The default of -1 means a request without an argument, since 0 is a real one: block 0 is
    // asked for with arg 0. Other values are cut to a byte.
    void Answer(std::uint8_t code, int arg = -1)
    {
        const std::uint8_t id = FUnit.UnitId();
        Answer(arg < 0 ? CM_MCS_CMD(id, code) : CM_MCS_CMD(id, code, std::uint8_t(arg)));
    }
    // From the preset flags to the end of the parameters: every full read.
    void ReadFromFlags(dsp::Link link)
    {
        Answer(CM_MCS_READ_PRESET_FLAGS);
        Answer(CM_MCS_READ_PRESET_NO);
        // The IP address is read over USB only, so the link passed here has to be the one in the
        // script's header for the answers to fit the scene.
        if (link == dsp::Link::Usb)
            Answer(CM_MCS_READ_IP);
        for (int k = 0; k < 12; ++k)
            Answer(CM_MCS_READ_PRESET_NAME, k);
        ReadBlocks();
    }
    void ReadBlocks()
    {
        // Blocks 0 to 44 in order, then one poll that closes the read.
        for (int n = 0; n < 45; ++n)
            Answer(CM_MCS_READ_BLOCK, n);
        Answer(CM_MCS_POLL);
    }
    // Writable, so that operations, timers and link events can be appended between two answers.
    Bytes& Out() { return FBytes; }

private:
    tiro::sim::SimUnit& FUnit;
    Bytes FBytes;
};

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
    // The elements of a braced list are evaluated from first to last, so the unit gets these
    // requests in the order written.
    std::vector<Named> answers = {
        {"upload", UnitAnswer(unit, CM_MCS_CMD(id, CM_MCS_READ_BLOCK, 0))},
        {"unit-info", UnitAnswer(unit, CM_MCS_CMD(id, mcs_code::kReadEeprom))},
        {"preset-flags", UnitAnswer(unit, CM_MCS_CMD(id, CM_MCS_READ_PRESET_FLAGS))},
        {"preset-name", UnitAnswer(unit, CM_MCS_CMD(id, CM_MCS_READ_PRESET_NAME, 3))},
        {"preset-block", UnitAnswer(unit, CM_MCS_CMD(id, CM_MCS_READ_PRESET_BLOCK, 2))},
        {"input-levels", UnitAnswer(unit, CM_MCS_CMD(id, CM_MCS_READ_IN_LEVEL))},
        {"output-levels", UnitAnswer(unit, CM_MCS_CMD(id, CM_MCS_READ_OUT_LEVEL))},
    };

    // 1. The assembler: each answer stream whole, and split in small chunks.
    for (const auto& a : answers) {
        // Braces make this one byte of value 0; with parentheses it would be an empty vector. The
        // stream starts after this one byte here, and after four bytes in the split seed.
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
            // The length is stored in one byte, so a frame of 256 bytes would be recorded with
            // length 0 and the records after it would be misread.
            if (f.size() > 0xFF) continue;
            const LCmd cmd(f, true);
            // A record is a kind, a length and that many bytes. Kind 0 carries the whole frame;
            // the kinds set below carry the payload alone.
            records.push_back(0);
            records.push_back(std::uint8_t(f.size()));
            records.insert(records.end(), f.begin(), f.end());
            std::uint8_t kind = 0;
            switch (cmd.GetCode()) {
            case 0x24: kind = 1; break;
            // The low three bits hold the kind, 2, and the bits above them hold 3: 2 | (3 << 3) is
            // 26.
            case CM_MCS_READ_PRESET_BLOCK: kind = 2 | (3 << 3); break;
            case mcs_code::kReadEeprom: kind = 3; break;
            case CM_MCS_READ_PRESET_NAME: kind = 4; break;
            case CM_MCS_READ_PRESET_FLAGS: kind = 5; break;
            case CM_MCS_READ_IN_LEVEL: case CM_MCS_READ_OUT_LEVEL: kind = 6; break;
            // This continues the loop over the frames: a code without a kind of its own keeps its
            // whole-frame record and gets no payload record.
            default: continue;
            }
            const Bytes& p = cmd.GetPayload();
            records.push_back(kind);
            records.push_back(std::uint8_t(p.size()));
            records.insert(records.end(), p.begin(), p.end());
        }
        // The cut goes by bytes, not by records, so the last record may end early.
        if (records.size() > 4096) records.resize(4096);
        Write(root / "answers", a.name, records);
    }

    // 3. The main window's answer handling: a connect over each link, and
    // each operation of a connected editor, answered by the unit.
    const auto script = [&](const char* name, dsp::Header header, tiro::sim::SimUnitConfig config,
                            const std::function<void(Script&, tiro::sim::SimUnit&)>& run) {
        // The header's unit ID replaces the one in the config, so the answers come from the unit
        // the scene names. Each script gets a fresh unit with images stored under 2 and 5, and
        // nothing done in one script reaches another.
        config.unitId = header.unitId;
        tiro::sim::SimUnit sim(config);
        sim.StoreImageAsPreset(2, sim.CurrentImage());
        sim.StoreImageAsPreset(5, sim.FactoryImage());
        Script s(header, sim);
        run(s, sim);
        Write(root / "dispatcher", name, s.Out());
    };
    const auto connect = [](dsp::Link link) {
        // The link is captured by value because the returned function runs after connect() has
        // ended.
        return [link](Script& s, tiro::sim::SimUnit&) {
            s.Answer(CM_MCS_CONNECT);
            s.Answer(CM_MCS_READ_VERSION);
            s.Answer(CM_MCS_READ_LOCK);
            s.ReadFromFlags(link);
            for (int n = 0; n < 4; ++n) {
                dsp::AddTimer(s.Out(), dsp::kLevelPoll);
                // Output levels come first, then the two alternate: n = 0 and 2 read outputs, 1
                // and 3 inputs.
                s.Answer(n % 2 ? CM_MCS_READ_IN_LEVEL : CM_MCS_READ_OUT_LEVEL);
            }
        };
    };
    for (const auto& [name, link] : {std::pair{"connect-usb", dsp::Link::Usb}, std::pair{"connect-net", dsp::Link::Net},
                                     std::pair{"connect-serial", dsp::Link::Comm}})
        script(name, {.link = link, .unitId = 3}, {}, connect(link));
    // 0x12 is binary 10010: the second and fifth flags from the low end are set, in step with the
    // images script() stores under 2 and 5.
    const dsp::Header online{.link = dsp::Link::Usb, .phase = dsp::Phase::Online, .presetFlags = 0x12, .unitId = 1};
    script("store", online, {}, [](Script& s, tiro::sim::SimUnit& unit) {
        const Bytes name{'S', 't', 'a', 'g', 'e', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
        // One byte of value 4, not four bytes; the same 4 goes into the store request below.
        Bytes args{4};
        args.insert(args.end(), name.begin(), name.end());
        dsp::AddStart(s.Out(), dsp::kStore, args);
        std::array<std::uint8_t, kPresetNameSize> fixed{};
        // The name must not be longer than kPresetNameSize; a shorter one would leave zero bytes
        // at the end.
        std::copy(name.begin(), name.end(), fixed.begin());
        s.Answer(CM_MCS_PRESETNAME(unit.UnitId(), fixed));
        s.Answer(CM_MCS_STORE_PRESET, 4);
    });
    script("recall", online, {}, [](Script& s, tiro::sim::SimUnit&) {
        dsp::AddStart(s.Out(), dsp::kRecall, Bytes{3});
        s.Answer(CM_MCS_RECALL_PRESET, 2);
        s.ReadBlocks();
    });
    script("upload", online, {}, [](Script& s, tiro::sim::SimUnit& unit) {
        dsp::AddStart(s.Out(), dsp::kUploadUnit);
        s.Answer(CM_MCS_READ_EEPROM(unit.UnitId(), 0, kUnitInfoSize));
        // A block request carries only the block number, so each preset has to be selected before
        // its 45 blocks are read, 90 in all.
        for (int preset : {2, 5}) {
            s.Answer(CM_MCS_SELECT_PRESET, preset);
            for (int n = 0; n < 45; ++n)
                s.Answer(CM_MCS_READ_PRESET_BLOCK, n);
        }
        s.Answer(CM_MCS_POLL);
        dsp::AddTimer(s.Out(), dsp::kUpload);
    });
    script("download", online, {}, [](Script& s, tiro::sim::SimUnit& unit) {
        dsp::AddStart(s.Out(), dsp::kDownloadUnit, Bytes{0x41, 0x00, 1});
        s.Answer(CM_MCS_FACTORY_RESET);
        const std::array<std::uint8_t, 18> info{};
        s.Answer(CM_MCS_WRITE_EEPROM(unit.UnitId(), 1, 18, info));
        const std::array<std::uint8_t, 50> data{};
        // 0x41 in the start bytes has bits 0 and 6 set, matching these two presets. Each goes out
        // as 43 blocks of 50 bytes and a last one of 41, 2191 bytes together.
        for (int preset : {0, 6})
            for (int b = 0; b < 44; ++b)
                s.Answer(CM_MCS_DOWNLOAD(unit.UnitId(), std::uint8_t(preset), std::uint8_t(b),
                                         std::span(data).first(b == 43 ? 41 : 50)));
        s.Answer(CM_MCS_MCU_RESET(unit.UnitId()));
        dsp::AddTimer(s.Out(), dsp::kDisconnect);
    });
    // The acknowledgements are added directly, without asking the unit. Their number, 670, is the
    // length of the series FuzzFiles.cpp expects from an applied preset, so the two must change
    // together.
    script("preset-file", online, {}, [](Script& s, tiro::sim::SimUnit&) {
        dsp::AddStart(s.Out(), dsp::kOpenPreset, Bytes{1, 30, 0, 'X'});
        // Each of the preset's commands is acknowledged; the level answer
        // after them ends the open.
        for (int n = 0; n < 670; ++n)
            dsp::AddAnswer(s.Out(), CM_MCS_ACK, {});
        s.Answer(CM_MCS_READ_IN_LEVEL);
    });
    script("factory", online, {}, [](Script& s, tiro::sim::SimUnit&) {
        dsp::AddStart(s.Out(), dsp::kFactory);
        s.Answer(CM_MCS_FACTORY_RESET);
        s.ReadFromFlags(dsp::Link::Usb);
    });
    script("copy", online, {}, [](Script& s, tiro::sim::SimUnit& unit) {
        dsp::AddStart(s.Out(), dsp::kCopy, Bytes{0, 3, 1});
        // Built in full because the short form of Answer() takes a single argument.
        s.Answer(CM_MCS_CMD(unit.UnitId(), CM_MCS_COPY_CHANNEL, 0, 3));
        s.ReadFromFlags(dsp::Link::Usb);
    });
    script("links", online, {}, [](Script& s, tiro::sim::SimUnit&) {
        dsp::AddStart(s.Out(), dsp::kApplyLinks);
        s.Answer(CM_MCS_POLL);
        s.ReadFromFlags(dsp::Link::Usb);
    });
    script("locked", {.link = dsp::Link::Net, .unitId = 9}, {.locked = true}, [](Script& s, tiro::sim::SimUnit&) {
        s.Answer(CM_MCS_CONNECT);
        s.Answer(CM_MCS_READ_VERSION);
        // The script ends its requests at the lock answer: no flags, names or blocks are read from
        // a locked unit.
        s.Answer(CM_MCS_READ_LOCK);
        dsp::AddTimer(s.Out(), dsp::kUnlock);
        dsp::AddLinkEvent(s.Out(), dsp::kCloseModal);
    });
    script("wrong-version", {.link = dsp::Link::Comm, .unitId = 1}, {.identity = "TIRO47 V009"},
           [](Script& s, tiro::sim::SimUnit&) {
               s.Answer(CM_MCS_CONNECT);
               s.Answer(CM_MCS_READ_VERSION);
               dsp::AddTimer(s.Out(), dsp::kDisconnect);
           });
    script("other-unit", {.link = dsp::Link::Comm, .unitId = 1}, {}, [](Script& s, tiro::sim::SimUnit&) {
        Bytes& out = s.Out();
        // Written by hand because AddAnswer() takes no unit ID: this answer comes from unit 7
        // while the header names unit 1. After the link is lost and reopened, unit 1 itself
        // answers.
        out.insert(out.end(), {dsp::kAnswer, dsp::kGivenUnitId, 7, CM_MCS_CONNECT, 0});
        dsp::AddTimer(out, dsp::kOtherUnit);
        dsp::AddLinkEvent(out, dsp::kLost);
        dsp::AddLinkEvent(out, dsp::kReopened);
        s.Answer(CM_MCS_CONNECT);
    });

    // 4. The files: the model's own preset and unit files, read directly
    // and through a path.
    LUnitControl model;
    model.LoadDefaults();
    const Bytes preset = files::PresetFileBytes(model.BuildPresetFile());
    model.PresetUsedFlags()[0] = 1;
    model.PresetUsedFlags()[5] = 1;
    // FuzzFiles.cpp tells a slot in use by this second byte of its record. Indexes 0 and 5 are its
    // slots 1 and 6.
    model.PresetCells()[0].Slot[1] = files::kPresetInUse;
    model.PresetCells()[5].Slot[1] = files::kPresetInUse;
    const Bytes unitFile = model.BuildUnitFile();
    // Bit 0 picks the unit file and bit 1 the way through a path, so 0 to 3 cover each file both
    // ways. The bits above are clear, which makes the unit ID 1.
    for (std::uint8_t pick = 0; pick < 4; ++pick) {
        Bytes f{pick};
        const Bytes& body = (pick & 1) ? unitFile : preset;
        f.insert(f.end(), body.begin(), body.end());
        Write(root / "files", "file-" + std::to_string(pick), f);
    }

    // 5. The number fields: texts the fields themselves show.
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
        // FuzzNumberEntry.cpp takes this byte modulo 20 as the field, so 0 to 19 stand for
        // themselves; 19 reaches its default case, the readers alone.
        Bytes t{std::uint8_t(field)};
        t.insert(t.end(), text.begin(), text.end());
        // The number counts texts, not fields: field 0 has two texts, so field 1 is in text-2. A
        // text inserted in the list renames the seeds after it.
        Write(root / "number-entry", "text-" + std::to_string(n++), t);
    }
    return 0;
}

// The model against the simulated unit's real answer frames: the 45-block
// reads of the current parameters and of stored presets, the unit
// information, and a preset file applied to the unit.

#include "RecordingHost.h"
#include "TempFolder.h"

#include "device/DefaultImage.h"
#include "device/Lunitcontrol.h"
#include "device/McsCommands.h"
#include "device/PresetFiles.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using tiro::sim::SimUnit;

namespace {

// Sends one request to the unit and returns the answer as the editor's
// dispatcher would see it.
LCmd ask(SimUnit& unit, std::uint8_t code, const Bytes& payload = {})
{
    const Bytes request = frame::BuildRequest(unit.UnitId(), code, payload);
    Bytes answer;
    // An answer can come in several chunks. They are joined in order, because the command is
    // parsed from one whole frame.
    for (const auto& chunk : unit.HandleFrame(request).chunks)
        answer.insert(answer.end(), chunk.bytes.begin(), chunk.bytes.end());
    return LCmd(answer, true);
}

// An image no default could produce: every stream byte from its position.
tiro::sim::Image patternImage(std::uint8_t salt)
{
    tiro::sim::Image img{};
    // The sum wraps to a byte. A block further on shifts the values by 50 * 31 = 1550, which is 14
    // modulo 256, so no two of the 45 blocks start alike and a misplaced block shows.
    for (std::size_t i = 0; i < img.size(); ++i)
        img[i] = static_cast<std::uint8_t>(i * 31 + salt);
    return img;
}

// Forwards what the model sends to the simulated unit.
class UnitHost : public RecordingHost {
public:
    explicit UnitHost(SimUnit& unit) : unit_(unit) {}
    void SendCommand(const LCmd& cmd, SendMode mode) override
    {
        // The command is recorded before the unit sees it, so the test can count it whatever the
        // unit answers.
        RecordingHost::SendCommand(cmd, mode);
        const auto answer = unit_.HandleFrame(cmd.GetPacket());
        // A failed ASSERT leaves only this method. The test is marked as failed, but the model
        // goes on sending.
        ASSERT_FALSE(answer.chunks.empty()) << "the unit answers every request";
    }

private:
    // Not owned: the unit must outlive this host.
    SimUnit& unit_;
};

} // namespace

TEST(BlockTransfer, FortyFiveBlocksOfTheCurrentParametersRebuildTheImage)
{
    SimUnit unit;
    const auto img = patternImage(5);
    unit.SetCurrentImage(img);
    LUnitControl m;
    // The header bytes, the used flag and the unit information are marked first, to prove that an
    // upload of the current parameters leaves them alone.
    m.GetImage().Header[0] = 0xAA;
    m.GetImage().Header[1] = 0xBB;
    m.SetPresetUsed(4);
    m.UnitInfo()[0] = 9;

    for (std::uint8_t n = 0; n < 45; ++n) {
        const LCmd answer = ask(unit, CM_MCS_READ_BLOCK, {n});
        ASSERT_EQ(answer.GetCode(), 0x24);
        ASSERT_EQ(answer.GetPayload()[0], n);
        const bool done = m.ReceiveUploadBlock(answer.GetPayload());
        EXPECT_EQ(done, n == 44) << "block " << int(n);
        // Blocks gather in a buffer and reach the image only with block 44. An upload that stops
        // halfway therefore leaves the old settings whole.
        if (n == 30) {
            EXPECT_EQ(m.GetPresetNameText(), "Default Preset") << "nothing changes before the last block";
        }
    }
    const auto bytes = m.GetImageBytes();
    // The comparison starts at byte 2, since the two header bytes remain the model's own.
    EXPECT_TRUE(std::equal(img.begin() + 2, img.end(), bytes.begin() + 2));
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_EQ(bytes[1], 0xBB);
    EXPECT_TRUE(m.IsPresetUsed(4));
    EXPECT_EQ(m.UnitInfo()[0], 9);
}

TEST(BlockTransfer, RecallOfTheFactoryPresetBringsTheFactoryImage)
{
    SimUnit unit;
    // Unit and model both start away from the factory state, so a match at the end can come only
    // from the recall and the upload.
    unit.SetCurrentImage(patternImage(1));
    ASSERT_EQ(ask(unit, CM_MCS_RECALL_PRESET, {0}).GetCode(), CM_MCS_ACK);
    LUnitControl m;
    m.SetGain(0, 1);
    std::uint8_t n = 0;
    // The model alone decides when the transfer ends, and n then shows which block ended it.
    while (!m.ReceiveUploadBlock(ask(unit, CM_MCS_READ_BLOCK, {n}).GetPayload()))
        ++n;
    EXPECT_EQ(n, 44);
    const auto factory = unit.FactoryImage();
    EXPECT_TRUE(std::equal(factory.begin() + 2, factory.end(), m.GetImageBytes().begin() + 2));
}

TEST(BlockTransfer, StoredPresetBlocksFillOnlyTheirCell)
{
    SimUnit unit;
    unit.StoreImageAsPreset(3, patternImage(9));
    LUnitControl m;
    // Copied now, so that the comparison at the end is against the state before the transfer.
    const Bytes imageBefore(m.GetImageBytes().begin(), m.GetImageBytes().end());

    ASSERT_EQ(ask(unit, CM_MCS_SELECT_PRESET, {3}).GetCode(), CM_MCS_ACK);
    for (std::uint8_t n = 0; n <= 44; ++n) {
        const LCmd answer = ask(unit, CM_MCS_READ_PRESET_BLOCK, {n});
        ASSERT_EQ(answer.GetCode(), 0x28);
        EXPECT_EQ(m.ReceivePresetBlock(3, answer.GetPayload()), n == 44);
    }
    // Presets are numbered from 1 and cells from 0, so preset 3 fills cell 2. Number 0 marks a
    // cell that has received nothing.
    const PresetCell& cell = m.PresetCells()[2];
    EXPECT_EQ(cell.Number, 3);
    const auto stored = unit.StoredPreset(3);
    // The pattern began with 9, but the unit's stored form begins with 0xFF, and the cell must
    // take it over unchanged, first byte included.
    EXPECT_EQ(cell.Slot[0], 0xFF);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), cell.Slot));
    EXPECT_TRUE(std::equal(imageBefore.begin(), imageBefore.end(), m.GetImageBytes().begin()));
    EXPECT_EQ(m.PresetCells()[3].Number, 0);
}

TEST(BlockTransfer, UploadOfTwoPresetsWritesAUnitFileTheDownloadReadsBack)
{
    SimUnit unit;
    unit.StoreImageAsPreset(3, patternImage(2));
    unit.StoreImageAsPreset(7, patternImage(4));
    LUnitControl m;
    m.SetPresetUsedFlags(ask(unit, CM_MCS_READ_PRESET_FLAGS).GetPayload());
    m.SetUnitInfo(ask(unit, mcs_code::kReadEeprom, {0, 0, 19}).GetPayload());
    for (int k = 1; k <= 12; ++k) {
        // The flags count from 0 while the commands count from 1. Only presets 3 and 7 pass, which
        // gives the two slots in use below.
        if (!m.IsPresetUsed(k - 1))
            continue;
        // The block request carries only a block number, so the preset has to be selected before
        // its blocks are read.
        ask(unit, CM_MCS_SELECT_PRESET, {static_cast<std::uint8_t>(k)});
        for (std::uint8_t n = 0; n <= 44; ++n)
            m.ReceivePresetBlock(k, ask(unit, CM_MCS_READ_PRESET_BLOCK, {n}).GetPayload());
    }

    TempFolder dir;
    const auto saved = m.SaveUnitFileAs((dir / "rack").string());
    ASSERT_EQ(saved.outcome, LUnitControl::SaveOutcome::Saved);
    const files::UnitFileRead read = files::ReadUnitFile(saved.path);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.unitInfo, unit.UnitInfo());
    EXPECT_EQ(read.SlotsInUse(), 2);
    for (int k : {3, 7}) {
        SCOPED_TRACE(k);
        // Each record starts with the preset number, which shifts the stream by one byte against
        // the record.
        const auto& rec = read.records[std::size_t(k - 1)];
        const auto stored = unit.StoredPreset(k);
        EXPECT_EQ(rec[0], k);
        EXPECT_TRUE(std::equal(rec.begin() + 1, rec.end(), stored.begin())) << "record bytes 1..2201 = stream 0..2200";
    }
    // Preset 2 was not stored, so its record shows what the file holds for an unused slot.
    EXPECT_EQ(read.records[1][1], 100);
}

TEST(BlockTransfer, OutOfRangeBlocksAndOversizedDataStayInsideTheBuffer)
{
    struct Case {
        const char* what;
        Bytes payload;
        bool ends;
        std::size_t firstChanged; // buffer range expected to hold 0xEE
        std::size_t lastChanged;  // one past
    };
    const auto block = [](std::uint8_t n, std::size_t size) {
        // The payload is the block number followed by the data, hence one byte more than the size.
        Bytes b(size + 1, 0xEE);
        b[0] = n;
        return b;
    };
    // Block n begins at n * 50, so block 3 fills 150..199 and block 44 starts at 2200. Longer data
    // is cut at 50 bytes. Numbers above 44 store nothing yet still report the end, whereas an
    // empty payload does not.
    const std::vector<Case> cases = {
        {"block 3 with 50 bytes", block(3, 50), false, 150, 200},
        {"block 3 with 80 bytes keeps to its own 50", block(3, 80), false, 150, 200},
        {"block 44 with 8 bytes", block(44, 8), true, 2200, 2208},
        {"block 44 with 250 bytes", block(44, 250), true, 2200, 2250},
        {"block 45", block(45, 50), true, 0, 0},
        {"block 255", block(255, 50), true, 0, 0},
        {"no block number at all", {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LUnitControl m;
        EXPECT_EQ(m.ReceiveUploadBlock(c.payload), c.ends);
        const auto& buf = m.BlockBuffer();
        // The whole buffer is checked, so a byte written to any other place in it fails as well.
        for (std::size_t i = 0; i < buf.size(); ++i)
            ASSERT_EQ(buf[i], (i >= c.firstChanged && i < c.lastChanged) ? 0xEE : 0) << "position " << i;
        // The return value follows the block number even for an invalid preset, but no cell may be
        // filled.
        EXPECT_EQ(m.ReceivePresetBlock(13, c.payload), c.ends) << "a preset number outside 1..12";
        for (const auto& cell : m.PresetCells())
            EXPECT_EQ(cell.Number, 0);
    }
}

// The end depends on the block number and not on how many blocks came. Whoever sends the requests
// must keep them in order and complete.
TEST(BlockTransfer, ABlock44FirstCompletesWithWhatTheBufferHolds)
{
    LUnitControl m;
    Bytes early(9, 0x11);
    early[0] = 0;
    m.ReceiveUploadBlock(early); // stream bytes 0..7, of which 2..7 reach the image
    Bytes last(9, 0x22);
    last[0] = 44;
    ASSERT_TRUE(m.ReceiveUploadBlock(last));
    const auto bytes = m.GetImageBytes();
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(bytes[8], 0) << "never received: the buffer's zero";
    EXPECT_EQ(bytes[2200], 0x22);
    EXPECT_EQ(bytes[2207], 0x22);
}

TEST(UnitInfo, TakesAtMost19Bytes)
{
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t taken;
    };
    for (const auto& c : {Case{"19 bytes", 19, 19}, Case{"25 bytes", 25, 19}, Case{"5 bytes", 5, 5}, Case{"none", 0, 0}}) {
        SCOPED_TRACE(c.what);
        LUnitControl m;
        // 0x99 lies outside the payload's values 1..25, so an untouched byte can be told from a
        // received one. With 5 bytes, positions 0..4 change and 5..18 keep 0x99.
        m.UnitInfo().fill(0x99);
        Bytes payload(c.size);
        std::iota(payload.begin(), payload.end(), std::uint8_t{1});
        m.SetUnitInfo(payload);
        for (std::size_t i = 0; i < 19; ++i)
            EXPECT_EQ(m.UnitInfo()[i], i < c.taken ? i + 1 : 0x99);
    }
}

TEST(PresetApplyToUnit, TheUnitEndsWithThePresetOfTheFile)
{
    // A preset with a value in every field: the unit must hold exactly the
    // file's bytes after the 670 commands, or a command is missing, wrongly
    // ordered or carries the wrong field.
    LUnitControl source;
    // Filling through a byte pointer reaches every field whatever its type. The masks below then
    // cut the values down to what the unit can give back.
    std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(&source.GetImage());
    for (std::size_t i = 2; i < 2192; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13 + 7);
    PresetImage& img = source.GetImage();
    // Fields the unit keeps narrower than their word, or reads as a flag.
    const auto flagWord = [](std::uint16_t& w) { w &= 1; };
    const auto byteTypes = [](CrossoverParams& x) {
        x.HighPassType &= 0xFF;
        x.LowPassType &= 0xFF;
    };
    for (auto& in : img.Inputs) {
        byteTypes(in.Crossover);
        in.Phantom &= 1;
        in.FbqLevel &= 0xFF;
        flagWord(in.Polarity);
        in.Link = 0x0001;
    }
    for (auto& in : img.DanteInputs)
        flagWord(in.Polarity);
    for (auto& out : img.Outputs) {
        byteTypes(out.Crossover);
        flagWord(out.Polarity);
        out.RouteHigh &= 0x00FF;
        out.Link = 0x0001;
    }
    for (auto& out : img.DanteOutputs) {
        byteTypes(out.Crossover);
        flagWord(out.Polarity);
        out.RouteHigh &= 0x00FF;
    }
    img.Aux.AuxOption &= 0xFF;
    img.Aux.MixSlope &= 0xFF;
    img.Eff.EffectOn &= 1;
    img.Eff.EffectOption &= 0xFF;
    // Eight channels of each kind: only the low byte of a mute word counts.
    img.Mute.Inputs &= 0xFF;
    img.Mute.DanteInputs &= 0xFF;
    img.Mute.Outputs &= 0xFF;
    img.Mute.DanteOutputs &= 0xFF;
    img.Mute.Aux &= 1;
    img.Mute.Eff &= 1;
    // Five bits, one for each band.
    for (auto& w : img.BandBypass.Inputs)
        w &= 0x1F;
    for (auto& w : img.BandBypass.Outputs)
        w &= 0x1F;
    img.BandBypass.Aux &= 0x1F;
    img.BandBypass.Eff &= 0x1F;
    // The file is built only after all the masks. Built earlier, it would hold bits the unit does
    // not keep, and the comparison would fail.
    const Bytes file = files::PresetFileBytes(source.BuildPresetFile());

    SimUnit unit;
    UnitHost host(unit);
    // A second model with its own defaults, so the file is its only source of the pattern. It uses
    // the host, which uses the unit, so the three are declared in that order.
    LUnitControl editor(&host);
    const files::PresetFileRead read = files::CheckPresetFile(file);
    ASSERT_TRUE(read.Ok());
    ASSERT_TRUE(editor.ApplyPresetFile(read.body));
    ASSERT_EQ(host.sent.size(), 670u);

    // The unit got nothing but the commands, so its image shows what they carried. The editor's
    // own image is checked separately at the end.
    const auto unitImage = unit.CurrentImage();
    for (std::size_t i = 2; i < 2192; ++i)
        EXPECT_EQ(unitImage[i], bytes[i]) << "image byte " << i;
    EXPECT_TRUE(std::equal(bytes + 2, bytes + 2192, editor.GetImageBytes().begin() + 2));
}

// Block transfers, the preset and unit files and the channel copy of the
// model. The preset apply follows the unit's own order of parameters, which
// the unit relies on: the preset-load command first, then every channel's
// records, then mutes, bands with their bypass bits and the sub-controls.

#include "device/Lunitcontrol.h"

#include "device/McsCommands.h"
#include "device/PresetFiles.h"
#include "device/WholeFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace channel;

namespace {

// Keeps the low eight bits of a 16-bit model word for a one-byte command field: 0x0102 becomes
// 0x02.
std::uint8_t lowByte(unsigned value) { return static_cast<std::uint8_t>(value & 0xFF); }
// Turns a nonzero value into 1, which lets a masked bit be passed straight in: testing bit 7
// yields 128 and the command carries 1. Unlike lowByte, it doesn't lose a value such as 0x0100.
std::uint8_t flag(unsigned value) { return value != 0 ? 1 : 0; }

// Gives word with bit "to" made equal to bit "from" and the other bits unchanged. With from 0 and
// to 1, 0b0101 becomes 0b0111, while 0b0010 becomes 0, because a clear source bit must also clear
// the target.
std::uint16_t copyBit(std::uint16_t word, unsigned from, unsigned to)
{
    // The casts here and below bring the results back to 16 bits, since the shift and the bit
    // operators work on wider integers.
    const auto m = static_cast<std::uint16_t>(1u << to);
    return (word & (1u << from)) ? static_cast<std::uint16_t>(word | m) : static_cast<std::uint16_t>(word & ~m);
}

// Byte view of the image for the copies that address it by offset. Those offsets hold only as long
// as the layout of PresetImage matches the stream and the preset file.
std::uint8_t* bytesOf(PresetImage& image) { return reinterpret_cast<std::uint8_t*>(&image); }
const std::uint8_t* bytesOf(const PresetImage& image) { return reinterpret_cast<const std::uint8_t*>(&image); }

// Joins the two stored halves of an output's route mask; low 0x0003 and high 0x0002 give
// 0x00020003. The high half is widened before the shift so that its bits aren't pushed out of a
// narrower type.
RouteMask routeOf(std::uint16_t low, std::uint16_t high) { return RouteMask(low) | (RouteMask(high) << 16); }

// Copies record s to record d of one kind (inputs or outputs): its band
// bypass word, its mute and EQ bypass bits, and the bytes [from, to) of the
// record itself.
template <class Record, std::size_t N>
void copyRecord(Record (&records)[N], std::uint16_t (&bandBypass)[N], std::uint16_t& mute, std::uint16_t& eqBypass,
                unsigned s, unsigned d, std::size_t from, std::size_t to)
{
    // The bypass word, the mute bit and the EQ bypass bit live outside the record, so the byte
    // copy below wouldn't carry them over.
    bandBypass[d] = bandBypass[s];
    mute = copyBit(mute, s, d);
    eqBypass = copyBit(eqBypass, s, d);
    // Source and target are the same bytes when s equals d, which happens when a link group
    // contains the source channel. memmove permits that overlap, memcpy doesn't.
    std::memmove(reinterpret_cast<std::uint8_t*>(&records[d]) + from,
                 reinterpret_cast<const std::uint8_t*>(&records[s]) + from, to - from);
}

} // namespace

// --- block transfers ---------------------------------------------------------

bool LUnitControl::storeBlock(std::span<const std::uint8_t> payload)
{
    // The number byte must exist before it is read. An empty payload stores nothing and doesn't
    // end the transfer.
    if (payload.empty())
        return false;
    const std::size_t n = payload[0];
    // The block's own number sets its place in the stream: block 3 goes to bytes 150..199. The
    // test keeps a higher number from writing past the buffer.
    if (n < kBlockCount) {
        // The number byte is not data, hence the minus one. A short block fills only the start of
        // its place, and the rest keeps what the buffer held before.
        const std::size_t count = std::min(payload.size() - 1, kBlockSize);
        std::memcpy(FBlockBuffer.data() + n * kBlockSize, payload.data() + 1, count);
    }
    // True for the last block and for numbers above it. Nothing counts the blocks received, so the
    // number alone decides.
    return n >= kBlockCount - 1;
}

bool LUnitControl::ReceiveUploadBlock(std::span<const std::uint8_t> payload)
{
    // Image and preset transfers collect in the same FBlockBuffer, so one has to finish before the
    // other begins. Until the last block the image keeps its old contents, and the windows never
    // read a half-received one.
    if (!storeBlock(payload))
        return false;
    // The two header bytes are the editor's own and stay as they are.
    std::memcpy(bytesOf(FImage) + 2, FBlockBuffer.data() + 2, kPresetImageSize - 2);
    return true;
}

bool LUnitControl::ReceivePresetBlock(int k, std::span<const std::uint8_t> payload)
{
    if (!storeBlock(payload))
        return false;
    // The range test guards only the cell. The result is still true for another k, because the
    // transfer has ended either way.
    if (k >= 1 && k <= int(kPresetCount)) {
        PresetCell& cell = FPresetCells[std::size_t(k - 1)];
        cell.Number = static_cast<std::uint8_t>(k);
        // Unlike the image upload, the cell takes the stream from its byte 0, with the two header
        // bytes included.
        std::memcpy(cell.Slot, FBlockBuffer.data(), kPresetSlotSize);
    }
    return true;
}

void LUnitControl::SetUnitInfo(std::span<const std::uint8_t> payload)
{
    // A payload shorter than the array replaces only its beginning; the bytes after that keep
    // their former values.
    std::copy_n(payload.begin(), std::min(payload.size(), kUnitInfoSize), FUnitInfo.begin());
}

// --- preset files ------------------------------------------------------------

bool LUnitControl::ApplyPresetFile(std::span<const std::uint8_t> bytes)
{
    // Tested before anything is written, so a short input leaves the image whole. Surplus bytes
    // are ignored.
    if (bytes.size() < files::kPresetBodySize)
        return false;
    // The caller passes the bytes after the signature. Image bytes 2192..2207 lie beyond the
    // preset part and keep their values.
    std::memcpy(bytesOf(FImage) + kPresetPartBegin, bytes.data(), files::kPresetBodySize);
    // Without a host the preset is still taken into the image and the result is still true; only
    // the sending is left out.
    if (FHost)
        sendPreset();
    return true;
}

// Sends the image as it stands, so the caller must have filled it first, and must have checked
// FHost, which is used here without a test. The count adds up as 2 opening commands, 80 for
// inputs, 24 for Dante inputs, 8 for aux, 6 for eff, 424 for both output kinds, 34 mutes, 90 bands
// and 2 sub-controls: 670.
void LUnitControl::sendPreset()
{
    const std::uint8_t id = unitId();
    // Forced mode matters because the sequence repeats the same kinds of command many times, and
    // none may be replaced by a later one.
    const auto out = [this](const LCmd& cmd) { FHost->SendCommand(cmd, SendMode::Forced); };
    const PresetImage& img = FImage;

    out(CM_MCS_CMD(id, CM_MCS_PRESET_LOAD, 1));
    out(CM_MCS_PRESETNAME(id, img.Name));

    for (ChannelIndex ch = 0; ch < 8; ++ch) {
        const InputRecord& r = img.Inputs[ch];
        out(CM_MCS_CHANNEL_NAME(id, ch, r.Name));
        out(CM_MCS_CMD(id, CM_MCS_PHANTOM, ch, r.Phantom));
        out(CM_MCS_CMD(id, CM_MCS_LINE_MIC, ch, r.LineMic));
        out(CM_MCS_CMD(id, CM_MCS_FBQ_LEVEL, ch, lowByte(r.FbqLevel)));
        out(CM_MCS_GATE(id, ch, r.Gate));
        out(CM_MCS_HIGH_PASS(id, ch, r.Crossover.HighPassFreq, r.Crossover.HighPassType));
        out(CM_MCS_LOW_PASS(id, ch, r.Crossover.LowPassFreq, r.Crossover.LowPassType));
        out(CM_MCS_GAIN(id, ch, r.Gain));
        out(CM_MCS_POLARITY(id, ch, flag(r.Polarity)));
        out(CM_MCS_LINK(id, ch, r.Link));
    }
    for (ChannelIndex ch = kFirstDanteInput; ch < kAux; ++ch) {
        // Records count from the first channel of their kind, so channel 10 is Dante input record
        // 2.
        const DanteInputRecord& r = img.DanteInputs[ch - kFirstDanteInput];
        out(CM_MCS_CHANNEL_NAME(id, ch, r.Name));
        out(CM_MCS_GAIN(id, ch, r.Gain));
        out(CM_MCS_POLARITY(id, ch, flag(r.Polarity)));
    }

    const AuxRecord& aux = img.Aux;
    out(CM_MCS_CHANNEL_NAME(id, kAux, aux.Name));
    out(CM_MCS_MATRIX(id, kAux, aux.Route));
    out(CM_MCS_CMD(id, CM_MCS_AUX_OPTION, lowByte(aux.AuxOption)));
    out(CM_MCS_CMD(id, CM_MCS_MIX_SLOPE, lowByte(aux.MixSlope)));
    out(CM_MCS_MIX_GATE(id, mcs_code::kWhichAutoMix, aux.AutoMix));
    out(CM_MCS_MIX_GATE(id, mcs_code::kWhichCamera, aux.Camera));
    out(CM_MCS_COMP(id, kAux, aux.Comp));
    out(CM_MCS_GAIN(id, kAux, aux.Gain));

    const EffRecord& eff = img.Eff;
    out(CM_MCS_CHANNEL_NAME(id, kEff, eff.Name));
    out(CM_MCS_MATRIX(id, kEff, eff.Route));
    out(CM_MCS_CMD(id, CM_MCS_EFF_ON, lowByte(eff.EffectOn), lowByte(eff.EffectOption)));
    out(CM_MCS_ECHO(id, eff.Echo));
    out(CM_MCS_RVB(id, eff.Reverb));
    out(CM_MCS_GAIN(id, kEff, eff.Gain));

    // The auto parameter lets one body serve two record types that share these field names. The
    // link command stays outside, in the loop over the first output kind.
    const auto sendOutput = [&](ChannelIndex ch, const auto& r) {
        out(CM_MCS_CHANNEL_NAME(id, ch, r.Name));
        out(CM_MCS_MATRIX(id, ch, routeOf(r.RouteLow, r.RouteHigh)));
        for (int source = 0; source < kCrosspointCount; ++source)
            out(CM_MCS_MIX(id, ch, static_cast<std::uint8_t>(source), r.Crosspoints[source]));
        out(CM_MCS_HIGH_PASS(id, ch, r.Crossover.HighPassFreq, r.Crossover.HighPassType));
        out(CM_MCS_LOW_PASS(id, ch, r.Crossover.LowPassFreq, r.Crossover.LowPassType));
        out(CM_MCS_COMP(id, ch, r.Comp));
        out(CM_MCS_GAIN(id, ch, r.Gain));
        out(CM_MCS_POLARITY(id, ch, flag(r.Polarity)));
        out(CM_MCS_DELAY(id, ch, r.Delay));
    };
    for (ChannelIndex ch = kFirstOutput; ch < kFirstDanteOutput; ++ch) {
        const OutputRecord& r = img.Outputs[ch - kFirstOutput];
        sendOutput(ch, r);
        out(CM_MCS_LINK(id, ch, r.Link));
    }
    for (ChannelIndex ch = kFirstDanteOutput; ch < kCount; ++ch)
        sendOutput(ch, img.DanteOutputs[ch - kFirstDanteOutput]);

    // Each kind has its own mute word with bits counted from its first channel: channel 20 is bit
    // 2 of Outputs. Aux and eff have a word each, sent as its low byte.
    const MuteMask& mute = img.Mute;
    for (ChannelIndex ch = 0; ch < 8; ++ch)
        out(CM_MCS_MUTE(id, ch, flag(mute.Inputs & (1u << ch))));
    for (ChannelIndex ch = kFirstDanteInput; ch < kAux; ++ch)
        out(CM_MCS_MUTE(id, ch, flag(mute.DanteInputs & (1u << (ch - kFirstDanteInput)))));
    for (ChannelIndex ch = kFirstOutput; ch < kFirstDanteOutput; ++ch)
        out(CM_MCS_MUTE(id, ch, flag(mute.Outputs & (1u << (ch - kFirstOutput)))));
    for (ChannelIndex ch = kFirstDanteOutput; ch < kCount; ++ch)
        out(CM_MCS_MUTE(id, ch, flag(mute.DanteOutputs & (1u << (ch - kFirstDanteOutput)))));
    out(CM_MCS_MUTE(id, kAux, lowByte(mute.Aux)));
    out(CM_MCS_MUTE(id, kEff, lowByte(mute.Eff)));

    // Bit n of the bypass word belongs to band n; with 0x0004 only band 2 is sent as bypassed.
    const auto sendBands = [&](ChannelIndex ch, const PeqBandParams* bands, std::uint16_t bypass) {
        for (int band = 0; band < kBandCount; ++band)
            out(CM_MCS_PEQ(id, ch, static_cast<std::uint8_t>(band), bands[band], flag(bypass & (1u << band))));
    };
    for (ChannelIndex ch = 0; ch < 8; ++ch)
        sendBands(ch, img.Inputs[ch].Bands, img.BandBypass.Inputs[ch]);
    for (ChannelIndex ch = kFirstOutput; ch < kFirstDanteOutput; ++ch)
        sendBands(ch, img.Outputs[ch - kFirstOutput].Bands, img.BandBypass.Outputs[ch - kFirstOutput]);
    sendBands(kAux, aux.Bands, img.BandBypass.Aux);
    sendBands(kEff, eff.Bands, img.BandBypass.Eff);

    out(CM_MCS_DSP_SUB_CTRL(id, 0, img.SubCtrl[0]));
    out(CM_MCS_DSP_SUB_CTRL(id, 1, img.SubCtrl[1]));
}

std::vector<std::uint8_t> LUnitControl::BuildPresetFile() const
{
    // Image byte 2 lands at file byte 16, right after the signature, which is where
    // ApplyPresetFile expects its input to start.
    std::vector<std::uint8_t> out(files::kSignatureSize + files::kPresetBodySize);
    std::memcpy(out.data(), files::kSignature.data(), files::kSignatureSize);
    std::memcpy(out.data() + files::kSignatureSize, bytesOf(FImage) + kPresetPartBegin, files::kPresetBodySize);
    return out;
}

// --- unit files ----------------------------------------------------------------

std::vector<std::uint8_t> LUnitControl::BuildUnitFile() const
{
    // The current image isn't among the arguments, so edits that exist only there are not in the
    // unit file.
    return files::BuildUnitFile(FUnitInfo, FPresetUsed, FPresetCells);
}

LUnitControl::SaveResult LUnitControl::SaveUnitFile() const
{
    // A missing host and a name that wasn't chosen give the same default result, and nothing is
    // written.
    if (!FHost)
        return {};
    const std::optional<std::string> chosen = FHost->AskUnitFileName();
    if (!chosen)
        return {};
    return SaveUnitFileAs(*chosen);
}

LUnitControl::SaveResult LUnitControl::SaveUnitFileAs(const std::string& chosen) const
{
    return files::SaveWholeFile(files::UnitFileName(chosen), BuildUnitFile());
}

// --- channel copy ----------------------------------------------------------------

void LUnitControl::CopyChannel(ChannelIndex src, ChannelIndex dst)
{
    // The processing part of each record: from the byte after the name up to
    // the link mask, which is the record's last word.
    if (IsInput(src) && IsInput(dst)) {
        constexpr std::size_t from = offsetof(InputRecord, Phantom);
        constexpr std::size_t to = offsetof(InputRecord, Link);
        // Pins the copied range to bytes 8..61. A changed record layout stops the build here
        // instead of silently copying a name or a link mask.
        static_assert(from == 8 && to == 62);
        copyRecord(FImage.Inputs, FImage.BandBypass.Inputs, FImage.Mute.Inputs, FImage.EqBypass.Inputs, src, dst,
                   from, to);
    } else if (IsOutput(src) && IsOutput(dst)) {
        constexpr std::size_t from = offsetof(OutputRecord, Crossover);
        constexpr std::size_t to = offsetof(OutputRecord, Link);
        // Bytes 48..99 are copied. The name, route mask and crosspoints lie before them and the
        // link mask after, so routing stays with the target channel.
        static_assert(from == 48 && to == 100);
        copyRecord(FImage.Outputs, FImage.BandBypass.Outputs, FImage.Mute.Outputs, FImage.EqBypass.Outputs,
                   src - kFirstOutput, dst - kFirstOutput, from, to);
    }
}

void LUnitControl::CopyChannelToLinkGroup(ChannelIndex src, ChannelIndex dst)
{
    if (src == dst)
        return;
    const bool inputs = IsInput(src) && IsInput(dst);
    // An input paired with an output does nothing, as do channels of other kinds.
    if (!inputs && !(IsOutput(src) && IsOutput(dst)))
        return;
    const ChannelIndex first = inputs ? kFirstInput : kFirstOutput;
    const LinkMask group = GetLinkGroup(dst);
    // For outputs, a group of 0x06 means channels 19 and 20. If src is itself a member, it is
    // copied onto itself without change.
    for (unsigned k = 0; k < 8; ++k)
        if (group & (1u << k))
            CopyChannel(src, static_cast<ChannelIndex>(first + k));
}

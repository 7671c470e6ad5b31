/*
 * Changes a preset image, held as plain bytes, the way requests to the unit would. A setter
 * request comes in with its code and payload, is repeated for each member of a link group where
 * the parameter is shared, and ends as bytes written at fixed offsets. Part of a channel's
 * settings sits in its own record and part in words shared by its kind behind the records, so both
 * setters and channel copies have to reach both places. The link masks are read from the same
 * image, so an earlier request decides how far a later one spreads.
 */
#include "tests/sim/SimImage.h"

#include "device/DefaultImage.h"

static_assert(tiro::sim::kImageSize == kPresetImageSize);

#include <algorithm>
#include <cstring>
#include <vector>

namespace tiro::sim {

namespace {

// The records lie back to back: 16 + 8 * 64 = 528, 528 + 8 * 12 = 624, 760 + 8 * 102 = 1576, and
// 1576 + 8 * 70 = 2136, where the mute words begin. Changing one size moves every base after it.
constexpr size_t kInputBase = 16, kInputSize = 64;
constexpr size_t kDanteInBase = 528, kDanteInSize = 12;
constexpr size_t kAuxBase = 624;
constexpr size_t kEffBase = 698;
constexpr size_t kOutputBase = 760, kOutputSize = 102;
constexpr size_t kDanteOutBase = 1576, kDanteOutSize = 70;
constexpr size_t kMuteBase = 2136;
constexpr size_t kBandBypassBase = 2148;
constexpr size_t kSubCtrlBase = 2184;
constexpr size_t kTestSource = 2192, kSineIndex = 2194, kWorkingStatus = 2198;
constexpr size_t kEqBypassBase = 2200;

bool IsInput(uint8_t ch) { return ch <= 7; }
bool IsDanteIn(uint8_t ch) { return ch >= 8 && ch <= 15; }
bool IsOutput(uint8_t ch) { return ch >= 18 && ch <= 25; }
bool IsDanteOut(uint8_t ch) { return ch >= 26 && ch <= 33; }

// Start of the channel's record, for channels 0 to 33 only: whatever no earlier line takes is
// counted as a Dante output. Channel 20, for example, gives 760 + 102 * 2 = 964.
size_t RecordOf(uint8_t ch)
{
    if (IsInput(ch)) return kInputBase + kInputSize * ch;
    if (IsDanteIn(ch)) return kDanteInBase + kDanteInSize * (ch - 8);
    if (ch == 16) return kAuxBase;
    if (ch == 17) return kEffBase;
    if (IsOutput(ch)) return kOutputBase + kOutputSize * (ch - 18);
    return kDanteOutBase + kDanteOutSize * (ch - 26);
}

// Offset of a field inside the channel's record, or 0 when it has none
// (no record keeps a field at its own offset 0 other than the name).
size_t GainAt(uint8_t ch)
{
    if (IsInput(ch)) return 58;
    if (IsDanteIn(ch)) return 8;
    if (ch == 16) return 72;
    if (ch == 17) return 60;
    if (IsOutput(ch)) return 94;
    if (IsDanteOut(ch)) return 64;
    return 0;
}
size_t PolarityAt(uint8_t ch)
{
    if (IsInput(ch)) return 60;
    if (IsDanteIn(ch)) return 10;
    if (IsOutput(ch)) return 96;
    if (IsDanteOut(ch)) return 66;
    return 0;
}
size_t BandsAt(uint8_t ch)
{
    if (IsInput(ch)) return 20;
    if (ch == 16) return 34;
    if (ch == 17) return 14;
    if (IsOutput(ch)) return 56;
    return 0;
}
// Only for channels that have bands, which callers check through BandsAt first; others would end
// up at the word of channel 17. Output 20 has its bits at 2148 + 16 + 4 = 2168.
size_t BandBypassWordOf(uint8_t ch)
{
    if (IsInput(ch)) return kBandBypassBase + 2 * ch;
    if (IsOutput(ch)) return kBandBypassBase + 16 + 2 * (ch - 18);
    if (ch == 16) return 2180;
    return 2182;  // 17
}
size_t CompAt(uint8_t ch)
{
    if (ch == 16) return 64;
    if (IsOutput(ch)) return 86;
    if (IsDanteOut(ch)) return 56;
    return 0;
}

// Reads the word, changes one bit and writes it back, so the other channels or bands that share
// the word keep theirs.
void SetBit(Image& im, size_t word, unsigned bit, bool on)
{
    uint16_t w = ReadWord(im, word);
    w = on ? static_cast<uint16_t>(w | (1u << bit)) : static_cast<uint16_t>(w & ~(1u << bit));
    WriteWord(im, word, w);
}

// Checks no bounds: the caller must know that `src` holds `n` bytes, which kMinLength ensures for
// the setters.
void Copy(Image& im, size_t at, std::span<const uint8_t> src, size_t n)
{
    std::memcpy(im.data() + at, src.data(), n);
}

// Each group of eight channels shares a word, one bit per channel, while 16 and 17 have a word
// each. Muting channel 28 sets bit 2 of the word at 2136 + 6 = 2142.
bool SetMute(Image& im, uint8_t ch, bool on)
{
    if (IsInput(ch)) SetBit(im, kMuteBase, ch, on);
    else if (IsDanteIn(ch)) SetBit(im, kMuteBase + 2, ch - 8, on);
    else if (IsOutput(ch)) SetBit(im, kMuteBase + 4, ch - 18, on);
    else if (IsDanteOut(ch)) SetBit(im, kMuteBase + 6, ch - 26, on);
    else if (ch == 16) WriteWord(im, kMuteBase + 8, on ? 1 : 0);
    else if (ch == 17) WriteWord(im, kMuteBase + 10, on ? 1 : 0);
    else return false;
    return true;
}

bool SetEqBypass(Image& im, uint8_t ch, bool on)
{
    if (IsInput(ch)) SetBit(im, kEqBypassBase, ch, on);
    else if (IsOutput(ch)) SetBit(im, kEqBypassBase + 2, ch - 18, on);
    else if (ch == 16) WriteWord(im, kEqBypassBase + 4, on ? 1 : 0);
    else if (ch == 17) WriteWord(im, kEqBypassBase + 6, on ? 1 : 0);
    else return false;
    return true;
}

// Crossover words: inputs keep high-pass type/index at 50 and low-pass at
// 54; outputs and Dante outputs keep all four words from 48.
bool SetCrossover(Image& im, uint8_t ch, bool lowPass, std::span<const uint8_t> p)
{
    size_t at = 0;
    if (IsInput(ch)) at = lowPass ? 54 : 50;
    else if (IsOutput(ch) || IsDanteOut(ch)) at = lowPass ? 52 : 48;
    else return false;
    const size_t base = RecordOf(ch) + at;
    // The payload carries the index before the type, the image keeps them the other way round.
    // Payload 03 2C 01 02 stores type 2, then index bytes 2C 01, which read as 300.
    WriteWord(im, base, p[3]);  // type, sent as one byte
    im[base + 2] = p[1];        // frequency index word
    im[base + 3] = p[2];
    return true;
}

// The link mask an analog input or output keeps: bit k = input k, or
// output 18 + k.
uint16_t LinkMaskOf(const Image& im, uint8_t ch)
{
    return ReadWord(im, RecordOf(ch) + (IsInput(ch) ? 62 : 100));
}

// The channels an edit of `ch` reaches, as bits of its kind: its own mask
// when that holds it, else the mask of the first channel below it of its
// kind that holds it, else it alone. A mask's upper byte names no channel.
uint8_t GroupOf(const Image& im, uint8_t ch)
{
    const uint8_t first = IsInput(ch) ? 0 : 18;
    const uint16_t own = static_cast<uint16_t>(1u << (ch - first));
    if (LinkMaskOf(im, ch) & own)
        return static_cast<uint8_t>(LinkMaskOf(im, ch));
    // If input 1 has mask 0x0E and input 3's own mask lacks bit 3, an edit of input 3 reaches
    // inputs 1, 2 and 3, provided input 0's mask lacks bit 3 too. The lowest such channel wins.
    for (uint8_t i = first; i < ch; ++i)
        if (LinkMaskOf(im, i) & own)
            return static_cast<uint8_t>(LinkMaskOf(im, i));
    return static_cast<uint8_t>(own);
}

// The parameters the unit keeps alike across a link group. Line/Mic and
// phantom power are not among them: the editor tells each member of those
// itself, and the unit takes each such request for the channel it names.
bool ReachesGroup(uint8_t code, uint8_t ch)
{
    switch (code) {
    case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x3C:
        return IsInput(ch) || IsOutput(ch);
    case 0x3E: case 0x61:
        return IsInput(ch);
    case 0x30: case 0x38:
        return IsOutput(ch);
    // Codes whose first payload byte is no channel, such as 0x26 or 0x39, must end here, or that
    // byte would be taken for a group member and overwritten.
    default:
        return false;
    }
}

} // namespace

// Words are stored low byte first: bytes 2C 01 read as 0x012C.
uint16_t ReadWord(std::span<const uint8_t> image, size_t offset)
{
    return static_cast<uint16_t>(image[offset] | (image[offset + 1] << 8));
}

void WriteWord(std::span<uint8_t> image, size_t offset, uint16_t value)
{
    image[offset] = static_cast<uint8_t>(value & 0xFF);
    image[offset + 1] = static_cast<uint8_t>(value >> 8);
}

Image FactoryDefaultImage()
{
    return DefaultPresetImageBytes();
}

namespace {

bool ApplyToChannel(Image& im, uint8_t code, std::span<const uint8_t> p)
{
    // The shortest payload each code needs. The cases below index and slice the payload without
    // further length checks, so a case that reads more bytes needs a larger number here; surplus
    // bytes are ignored.
    static constexpr struct { uint8_t code; size_t min; } kMinLength[] = {
        {0x26, 14}, {0x30, 9}, {0x31, 4}, {0x32, 4}, {0x33, 9}, {0x34, 3}, {0x35, 2},
        {0x36, 2}, {0x38, 3}, {0x39, 2}, {0x3A, 4}, {0x3B, 5}, {0x3C, 2}, {0x3D, 9},
        {0x3E, 9}, {0x55, 2}, {0x56, 2}, {0x57, 1}, {0x5A, 1}, {0x5B, 5}, {0x60, 8},
        {0x61, 2}, {0x62, 8}, {0x63, 2}, {0x64, 11}, {0x65, 4}, {0x6A, 1},
    };
    const auto* rule = std::find_if(std::begin(kMinLength), std::end(kMinLength),
                                    [code](const auto& r) { return r.code == code; });
    if (rule == std::end(kMinLength) || p.size() < rule->min)
        return false;
    // Handled before the switch because its payload starts with the name itself, not with a
    // channel.
    if (code == 0x26) {
        Copy(im, kPresetNameOffset, p, kPresetNameSize);
        return true;
    }
    const uint8_t ch = p[0];
    const bool channelOk = ch <= 33;
    switch (code) {
    case 0x30:
        // Offset 0 stands for a channel without this block; writing there would overwrite the name
        // at the start of the record.
        if (!channelOk || CompAt(ch) == 0) return false;
        Copy(im, RecordOf(ch) + CompAt(ch), p.subspan(1), 8);
        return true;
    case 0x31:
    case 0x32:
        // 0x31 sets the low-pass pair, 0x32 the high-pass pair.
        return channelOk && SetCrossover(im, ch, code == 0x31, p);
    case 0x33: {
        const uint8_t band = p[1];
        if (!channelOk || BandsAt(ch) == 0 || band > 4) return false;
        // Six bytes per band: band 2 of output 18 goes to 760 + 56 + 12 = 828. The bypass flag,
        // last in the payload, is kept apart in the channel's bypass word.
        Copy(im, RecordOf(ch) + BandsAt(ch) + 6 * band, p.subspan(2), 6);
        SetBit(im, BandBypassWordOf(ch), band, p[8] != 0);
        return true;
    }
    case 0x34:
        if (!channelOk || GainAt(ch) == 0) return false;
        Copy(im, RecordOf(ch) + GainAt(ch), p.subspan(1), 2);
        return true;
    case 0x35:
        return channelOk && SetMute(im, ch, p[1] != 0);
    case 0x36:
        if (!channelOk || PolarityAt(ch) == 0) return false;
        WriteWord(im, RecordOf(ch) + PolarityAt(ch), p[1] != 0 ? 1 : 0);
        return true;
    case 0x38:
        if (IsOutput(ch)) Copy(im, RecordOf(ch) + 98, p.subspan(1), 2);
        else if (IsDanteOut(ch)) Copy(im, RecordOf(ch) + 68, p.subspan(1), 2);
        else return false;
        return true;
    case 0x39:
        WriteWord(im, kTestSource, p[0]);
        WriteWord(im, kSineIndex, p[1]);
        return true;
    case 0x3A:
        // Only the three low mask bytes travel; the top byte is cleared.
        if (ch == 16 || ch == 17) {
            // These two channels keep a mask of two bytes, so the third one sent is not stored.
            Copy(im, RecordOf(ch) + 8, p.subspan(1), 2);
        } else if (IsOutput(ch) || IsDanteOut(ch)) {
            Copy(im, RecordOf(ch) + 8, p.subspan(1), 3);
            im[RecordOf(ch) + 11] = 0;
        } else {
            return false;
        }
        return true;
    case 0x3B:
        // The same places LinkMaskOf reads. The mask is written for the named channel alone, as
        // 0x3B is not a group-wide code.
        if (IsInput(ch)) Copy(im, RecordOf(ch) + 62, p.subspan(1), 2);
        else if (IsOutput(ch)) Copy(im, RecordOf(ch) + 100, p.subspan(1), 2);
        else return false;
        return true;
    case 0x3C:
        return channelOk && SetEqBypass(im, ch, p[1] != 0);
    case 0x3D:
        // Needed because RecordOf would place channel 34 at 1576 + 70 * 8 = 2136, and the name
        // would land on the mute words.
        if (!channelOk) return false;
        Copy(im, RecordOf(ch), p.subspan(1), 8);
        return true;
    case 0x3E:
        if (!IsInput(ch)) return false;
        Copy(im, RecordOf(ch) + 12, p.subspan(1), 8);
        return true;
    case 0x55:
        if (!IsInput(ch)) return false;
        // 0x55 and 0x56 each own one byte of the same word, so each is written as a byte and
        // leaves the other alone.
        im[RecordOf(ch) + 9] = p[1];
        return true;
    case 0x56:
        if (!IsInput(ch)) return false;
        im[RecordOf(ch) + 8] = p[1];
        return true;
    case 0x57:
        WriteWord(im, kAuxBase + 10, p[0]);
        return true;
    case 0x5A:
        WriteWord(im, kAuxBase + 12, p[0]);
        return true;
    case 0x5B:
        // There are two entries of four bytes, at 2184 and 2188; a third would overwrite the test
        // source word at 2192.
        if (p[0] > 1) return false;
        Copy(im, kSubCtrlBase + 4 * p[0], p.subspan(1), 4);
        return true;
    case 0x60:
        Copy(im, kEffBase + 52, p, 8);
        return true;
    case 0x61:
        if (!IsInput(ch)) return false;
        WriteWord(im, RecordOf(ch) + 10, p[1]);
        return true;
    case 0x62:
        // Fills 742 to 749, directly in front of the eight bytes 0x60 writes; the gain of channel
        // 17 follows those at 758.
        Copy(im, kEffBase + 44, p, 8);
        return true;
    case 0x63:
        WriteWord(im, kEffBase + 10, p[0]);
        WriteWord(im, kEffBase + 12, p[1]);
        return true;
    case 0x64:
        if (ch != 16 && ch != 17) return false;
        // Both blocks lie in the record of channel 16, at 638 and 648, even when the request names
        // channel 17.
        Copy(im, kAuxBase + (ch == 16 ? 14 : 24), p.subspan(1), 10);
        return true;
    case 0x65: {
        const uint8_t source = p[1];
        // Sources 0 to 17 take bytes 12 to 47 of the record. Source 18 would run into the
        // crossover words at 48.
        if (!(IsOutput(ch) || IsDanteOut(ch)) || source > 17) return false;
        Copy(im, RecordOf(ch) + 12 + 2 * source, p.subspan(2), 2);
        return true;
    }
    case 0x6A:
        WriteWord(im, kWorkingStatus, p[0]);
        return true;
    default:
        return false;
    }
}

} // namespace

bool ApplySetter(Image& im, uint8_t code, std::span<const uint8_t> p, bool groupWide)
{
    if (p.empty() || !groupWide || !ReachesGroup(code, p[0]))
        return ApplyToChannel(im, code, p);
    const uint8_t first = IsInput(p[0]) ? 0 : 18;
    const uint8_t members = GroupOf(im, p[0]);
    std::vector<uint8_t> member(p.begin(), p.end());
    bool applied = false;
    for (uint8_t k = 0; k < 8; ++k) {
        if (!(members >> k & 1u))
            continue;
        // Each member gets the same payload with only the channel byte exchanged. The channel
        // named in the request is itself always in the group, since GroupOf returns only masks
        // that hold its bit.
        member[0] = static_cast<uint8_t>(first + k);
        applied = ApplyToChannel(im, code, member) || applied;
    }
    return applied;
}

bool CopyChannelInImage(Image& im, uint8_t src, uint8_t dst)
{
    const bool inputs = IsInput(src) && IsInput(dst);
    const bool outputs = IsOutput(src) && IsOutput(dst);
    // Inputs copy only to inputs and outputs only to outputs, since the records of the two kinds
    // are laid out differently.
    if (!(inputs || outputs) || src == dst)
        return false;
    const unsigned sb = inputs ? src : src - 18u;
    const unsigned db = inputs ? dst : dst - 18u;
    const size_t mute = kMuteBase + (inputs ? 0 : 4);
    const size_t eq = kEqBypassBase + (inputs ? 0 : 2);
    WriteWord(im, BandBypassWordOf(dst), ReadWord(im, BandBypassWordOf(src)));
    SetBit(im, mute, db, (ReadWord(im, mute) >> sb) & 1u);
    SetBit(im, eq, db, (ReadWord(im, eq) >> sb) & 1u);
    // Inputs copy bytes 8 to 61 and outputs 48 to 99, so the target keeps its name and its link
    // mask, and an output also its routing mask and source levels. Input 2 to input 5 moves 54
    // bytes from 152 to 344.
    const size_t from = inputs ? 8 : 48;
    const size_t to = inputs ? 62 : 100;
    std::memmove(im.data() + RecordOf(dst) + from, im.data() + RecordOf(src) + from, to - from);
    return true;
}

std::span<const uint8_t> StreamBlock(std::span<const uint8_t> stream, uint8_t block)
{
    const size_t start = size_t{block} * kBlockSize;
    // A block that starts at or past the end is empty, also the one right after a stream that
    // fills its last block exactly; otherwise the last block is just shorter.
    if (start >= stream.size())
        return {};
    return stream.subspan(start, std::min(kBlockSize, stream.size() - start));
}

} // namespace tiro::sim

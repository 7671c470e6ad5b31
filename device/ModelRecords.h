/*
 * Lays out the unit's parameter image as nested structs, so a parameter is reached by member
 * access and not by byte offset. A PresetImage holds one record per channel, in the order of the
 * channel numbers, followed by masks that gather mute and bypass bits across channels. The tests
 * in namespace channel tell which channels have a given block and agree with the fields present in
 * the records. The size constants cut the image into the part kept in preset files and the slot
 * the unit stores. A field added or widened shifts what follows, which breaks both the asserts at
 * the end and existing files.
 */
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// The unit's parameter stream, preset files and unit files all use this exact
// layout, words low byte first. The records are plain structs of 8- and 16-bit
// fields whose natural layout equals the stream, so the whole image can be
// moved as bytes; the asserts below keep that true.
static_assert(std::endian::native == std::endian::little,
              "the parameter image is stored as the unit's little-endian byte stream");

using ChannelIndex = std::uint8_t;
using GainCode = std::uint16_t;
using PeqGainCode = std::uint16_t;
using FreqIndex = std::uint16_t;
using QCode = std::uint8_t;
using PeqBandType = std::uint8_t;
using CrossoverType = std::uint16_t;
using CrosspointGain = std::uint16_t;
using DelaySamples = std::uint16_t;
using ThresholdCode = std::uint16_t;
using TimeCode = std::uint16_t;
using RatioIndex = std::uint16_t;
using RouteMask = std::uint32_t;
using LinkMask = std::uint16_t;

// The name opens each channel record, and its even size leaves the next word on an even offset
// without padding.
inline constexpr std::size_t kChannelNameSize = 8;
inline constexpr std::size_t kPresetNameSize = 14;
// Five bands of 6 bytes take 30 bytes, for example 20..49 of InputRecord. Another count would move
// the fields behind Bands.
inline constexpr int kBandCount = 5;
// Equals the number of channels below kFirstOutput: 8 inputs, 8 Dante inputs, aux and eff.
inline constexpr int kCrosspointCount = 18;

using ChannelName = std::array<std::uint8_t, kChannelNameSize>;
using PresetName = std::array<std::uint8_t, kPresetNameSize>;

// Channel numbering shared by the model, the commands and the windows.
namespace channel {
// The groups are contiguous: 0..7, 8..15, 16, 17, 18..25 and 26..33. The tests below repeat these
// limits as plain numbers, so both must change together.
inline constexpr ChannelIndex kFirstInput = 0;
inline constexpr ChannelIndex kFirstDanteInput = 8;
inline constexpr ChannelIndex kAux = 16;
inline constexpr ChannelIndex kEff = 17;
inline constexpr ChannelIndex kFirstOutput = 18;
inline constexpr ChannelIndex kFirstDanteOutput = 26;
inline constexpr ChannelIndex kCount = 34;

// The parameter is unsigned, so a negative int turns into a huge value and fails these tests, as
// does 34 or above.
constexpr bool IsInput(unsigned ch) { return ch < 8; }
constexpr bool IsDanteInput(unsigned ch) { return ch >= 8 && ch < 16; }
constexpr bool IsOutput(unsigned ch) { return ch >= 18 && ch < 26; }
constexpr bool IsDanteOutput(unsigned ch) { return ch >= 26 && ch < 34; }
// Matches the records that carry a Link word; the Dante, aux and eff records have none.
constexpr bool IsLinkable(unsigned ch) { return IsInput(ch) || IsOutput(ch); }
// Matches the records with a Bands array, so both Dante groups fail.
constexpr bool HasEqualiser(unsigned ch) { return IsInput(ch) || ch == kAux || ch == kEff || IsOutput(ch); }
constexpr bool HasCrossover(unsigned ch) { return IsInput(ch) || (ch >= 18 && ch < 34); }
// Aux has a CompParams and eff has not, so 16 passes and 17 fails. Inputs 0..7 have a Gate
// instead.
constexpr bool HasCompressor(unsigned ch) { return ch == kAux || (ch >= 18 && ch < 34); }
// The gap at 16 and 17 is there because the aux and eff records have no Polarity word.
constexpr bool HasPolarity(unsigned ch) { return ch < 16 || (ch >= 18 && ch < 34); }
constexpr bool HasDelay(unsigned ch) { return ch >= 18 && ch < 34; }
} // namespace channel

// The two byte fields sit together behind two words, so a band is 6 bytes without padding. Putting
// a word between them would add padding.
struct PeqBandParams {
    PeqGainCode Gain;
    FreqIndex Freq;
    QCode Q;
    PeqBandType Type;
};

struct GateParams {
    TimeCode Attack;
    TimeCode Release;
    TimeCode Hold;
    ThresholdCode Threshold;
};

// Same size as GateParams but a different field order, so the bytes of one cannot stand for the
// other.
struct CompParams {
    RatioIndex Ratio;
    TimeCode Attack;
    TimeCode Release;
    ThresholdCode Threshold;
};

struct CrossoverParams {
    CrossoverType HighPassType;
    FreqIndex HighPassFreq;
    CrossoverType LowPassType;
    FreqIndex LowPassFreq;
};

// Used twice in AuxRecord, at bytes 14 and 24, so a size change here also moves Camera and all
// that follows it.
struct MixGateParams {
    TimeCode Attack;
    TimeCode Release;
    ThresholdCode Threshold;
    std::uint16_t EnableMask;
    std::uint16_t On;
};

struct EchoParams {
    std::uint16_t Predelay;
    std::uint16_t Delay;
    std::uint16_t Repeat;
    std::uint16_t Gain;
};

struct ReverbParams {
    std::uint16_t Predelay;
    std::uint16_t Reflect;
    std::uint16_t Time;
    std::uint16_t Gain;
};

struct SubCtrlParams {
    std::uint8_t Volume;
    std::uint8_t Mute;
    std::uint16_t ChannelMask;
};

struct InputRecord {
    ChannelName Name;
    std::uint8_t Phantom;
    std::uint8_t LineMic;
    std::uint16_t FbqLevel;
    GateParams Gate;
    PeqBandParams Bands[kBandCount];
    CrossoverParams Crossover;
    GainCode Gain;
    std::uint16_t Polarity;
    LinkMask Link;
};

struct DanteInputRecord {
    ChannelName Name;
    GainCode Gain;
    std::uint16_t Polarity;
};

struct AuxRecord {
    ChannelName Name;
    std::uint16_t Route;
    std::uint16_t AuxOption;
    std::uint16_t MixSlope;
    MixGateParams AutoMix;
    MixGateParams Camera;
    PeqBandParams Bands[kBandCount];
    CompParams Comp;
    GainCode Gain;
};

struct EffRecord {
    ChannelName Name;
    std::uint16_t Route;
    std::uint16_t EffectOn;
    std::uint16_t EffectOption;
    PeqBandParams Bands[kBandCount];
    EchoParams Echo;
    ReverbParams Reverb;
    GainCode Gain;
};

// The 32-bit route mask is two words so that the record keeps 2-byte
// alignment and its stream layout.
struct OutputRecord {
    ChannelName Name;
    // A single 32-bit member would raise the alignment to 4 and round the record from 102 to 104
    // bytes, moving everything behind the first output.
    std::uint16_t RouteLow;
    std::uint16_t RouteHigh;
    CrosspointGain Crosspoints[kCrosspointCount];
    CrossoverParams Crossover;
    PeqBandParams Bands[kBandCount];
    CompParams Comp;
    GainCode Gain;
    std::uint16_t Polarity;
    DelaySamples Delay;
    LinkMask Link;
};

// Agrees with OutputRecord up to Crossover at byte 48. With no Bands, Comp then follows at 56
// instead of 86, and there is no Link, so shared code must use member names and not offsets.
struct DanteOutputRecord {
    ChannelName Name;
    std::uint16_t RouteLow;
    std::uint16_t RouteHigh;
    CrosspointGain Crosspoints[kCrosspointCount];
    CrossoverParams Crossover;
    CompParams Comp;
    GainCode Gain;
    std::uint16_t Polarity;
    DelaySamples Delay;
};

// Bits count from the first channel of the group: channel 20 is bit 2 of Outputs and channel 27 is
// bit 1 of DanteOutputs.
struct MuteMask {
    std::uint16_t Inputs;      // bit ch
    std::uint16_t DanteInputs; // bit ch - 8
    std::uint16_t Outputs;     // bit ch - 18
    std::uint16_t DanteOutputs;// bit ch - 26
    std::uint16_t Aux;         // whole word 0/1
    std::uint16_t Eff;         // whole word 0/1
};

// Inputs and outputs have a whole word per channel here, where EqBypassMask has one bit. The Dante
// groups are absent because their records have no bands.
struct BandBypassMask {
    std::uint16_t Inputs[8];
    std::uint16_t Outputs[8];
    std::uint16_t Aux;
    std::uint16_t Eff;
};

struct EqBypassMask {
    std::uint16_t Inputs;  // bit ch
    std::uint16_t Outputs; // bit ch - 18
    std::uint16_t Aux;
    std::uint16_t Eff;
};

// The widest alignment inside is 2 bytes and the parts have even sizes, so they add up without
// gaps. There are no pointers, so copying the struct copies the whole preset.
struct PresetImage {
    // Left out of preset files. In a unit file the first of these bytes is record byte 1, the one
    // compared with kPresetInUse.
    std::uint8_t Header[2];
    PresetName Name;
    InputRecord Inputs[8];
    DanteInputRecord DanteInputs[8];
    AuxRecord Aux;
    EffRecord Eff;
    OutputRecord Outputs[8];
    DanteOutputRecord DanteOutputs[8];
    MuteMask Mute;
    BandBypassMask BandBypass;
    SubCtrlParams SubCtrl[2]; // 0 input group, 1 output group
    std::uint16_t TestSource;
    std::uint16_t SineIndex;
    // Keeps its two bytes occupied; without it WorkingStatus and EqBypass would move forward.
    std::uint16_t Reserved;
    std::uint16_t WorkingStatus;
    EqBypassMask EqBypass;
};

// Given as a number so that the assert on PresetImage has an independent value to compare with. A
// preset file also has 2208 bytes, but made up as 16 + 2190 + 2, so the two sizes are not
// interchangeable.
inline constexpr std::size_t kPresetImageSize = 2208;
// Preset files carry bytes 2..2191: the name through the output sub-control.
inline constexpr std::size_t kPresetPartBegin = 2;
// One past the last byte carried, which is the offset of TestSource. The test source, working
// status and EqBypass words therefore stay out of preset files.
inline constexpr std::size_t kPresetPartEnd = 2192;

inline constexpr std::size_t kUnitInfoSize = 19;
inline constexpr std::size_t kPresetCount = 12;
inline constexpr std::size_t kBlockCount = 45;
inline constexpr std::size_t kBlockSize = 50;
// Six bytes less than the image: a slot ends with EqBypass.Inputs at 2200..2201, without the three
// words after it.
inline constexpr std::size_t kPresetSlotSize = 2202;

// One stored preset of a unit upload: its number (1..12), then stream bytes
// 0..2201 as read from the unit.
struct PresetCell {
    std::uint8_t Number;
    // Starts at odd offset 1, so its words are not aligned. Copy them out as bytes instead of
    // reading through a 16-bit pointer.
    std::uint8_t Slot[kPresetSlotSize];
};

// These small parts are checked by size alone, which does not notice two equal-sized fields
// trading places. Their order has to be kept by hand.
static_assert(sizeof(PeqBandParams) == 6);
static_assert(sizeof(GateParams) == 8);
static_assert(sizeof(CompParams) == 8);
static_assert(sizeof(CrossoverParams) == 8);
static_assert(sizeof(MixGateParams) == 10);
static_assert(sizeof(EchoParams) == 8);
static_assert(sizeof(ReverbParams) == 8);
static_assert(sizeof(SubCtrlParams) == 4);

static_assert(sizeof(InputRecord) == 64);
static_assert(offsetof(InputRecord, Phantom) == 8);
static_assert(offsetof(InputRecord, LineMic) == 9);
static_assert(offsetof(InputRecord, FbqLevel) == 10);
static_assert(offsetof(InputRecord, Gate) == 12);
static_assert(offsetof(InputRecord, Bands) == 20);
static_assert(offsetof(InputRecord, Crossover) == 50);
static_assert(offsetof(InputRecord, Gain) == 58);
static_assert(offsetof(InputRecord, Polarity) == 60);
static_assert(offsetof(InputRecord, Link) == 62);

static_assert(sizeof(DanteInputRecord) == 12);
static_assert(offsetof(DanteInputRecord, Gain) == 8);
static_assert(offsetof(DanteInputRecord, Polarity) == 10);

static_assert(sizeof(AuxRecord) == 74);
static_assert(offsetof(AuxRecord, Route) == 8);
static_assert(offsetof(AuxRecord, AuxOption) == 10);
static_assert(offsetof(AuxRecord, MixSlope) == 12);
static_assert(offsetof(AuxRecord, AutoMix) == 14);
static_assert(offsetof(AuxRecord, Camera) == 24);
static_assert(offsetof(AuxRecord, Bands) == 34);
static_assert(offsetof(AuxRecord, Comp) == 64);
static_assert(offsetof(AuxRecord, Gain) == 72);

static_assert(sizeof(EffRecord) == 62);
static_assert(offsetof(EffRecord, Route) == 8);
static_assert(offsetof(EffRecord, EffectOn) == 10);
static_assert(offsetof(EffRecord, EffectOption) == 12);
static_assert(offsetof(EffRecord, Bands) == 14);
static_assert(offsetof(EffRecord, Echo) == 44);
static_assert(offsetof(EffRecord, Reverb) == 52);
static_assert(offsetof(EffRecord, Gain) == 60);

static_assert(sizeof(OutputRecord) == 102);
static_assert(offsetof(OutputRecord, RouteLow) == 8);
static_assert(offsetof(OutputRecord, Crosspoints) == 12);
static_assert(offsetof(OutputRecord, Crossover) == 48);
static_assert(offsetof(OutputRecord, Bands) == 56);
static_assert(offsetof(OutputRecord, Comp) == 86);
static_assert(offsetof(OutputRecord, Gain) == 94);
static_assert(offsetof(OutputRecord, Polarity) == 96);
static_assert(offsetof(OutputRecord, Delay) == 98);
static_assert(offsetof(OutputRecord, Link) == 100);

static_assert(sizeof(DanteOutputRecord) == 70);
static_assert(offsetof(DanteOutputRecord, RouteLow) == 8);
static_assert(offsetof(DanteOutputRecord, Crosspoints) == 12);
static_assert(offsetof(DanteOutputRecord, Crossover) == 48);
static_assert(offsetof(DanteOutputRecord, Comp) == 56);
static_assert(offsetof(DanteOutputRecord, Gain) == 64);
static_assert(offsetof(DanteOutputRecord, Polarity) == 66);
static_assert(offsetof(DanteOutputRecord, Delay) == 68);

// Each start is the one before plus count times record size: eight inputs of 64 bytes from 16
// reach 528, and eight Dante inputs of 12 bytes reach 624.
static_assert(sizeof(PresetImage) == kPresetImageSize);
static_assert(offsetof(PresetImage, Name) == 2);
static_assert(offsetof(PresetImage, Inputs) == 16);
static_assert(offsetof(PresetImage, DanteInputs) == 528);
static_assert(offsetof(PresetImage, Aux) == 624);
static_assert(offsetof(PresetImage, Eff) == 698);
static_assert(offsetof(PresetImage, Outputs) == 760);
static_assert(offsetof(PresetImage, DanteOutputs) == 1576);
static_assert(offsetof(PresetImage, Mute) == 2136);
static_assert(offsetof(PresetImage, Mute.Aux) == 2144);
static_assert(offsetof(PresetImage, Mute.Eff) == 2146);
static_assert(offsetof(PresetImage, BandBypass) == 2148);
static_assert(offsetof(PresetImage, BandBypass.Outputs) == 2164);
static_assert(offsetof(PresetImage, BandBypass.Aux) == 2180);
static_assert(offsetof(PresetImage, BandBypass.Eff) == 2182);
static_assert(offsetof(PresetImage, SubCtrl) == 2184);
static_assert(offsetof(PresetImage, TestSource) == 2192);
static_assert(offsetof(PresetImage, SineIndex) == 2194);
static_assert(offsetof(PresetImage, Reserved) == 2196);
static_assert(offsetof(PresetImage, WorkingStatus) == 2198);
static_assert(offsetof(PresetImage, EqBypass) == 2200);
static_assert(offsetof(PresetImage, EqBypass.Eff) == 2206);

static_assert(sizeof(PresetCell) == 1 + kPresetSlotSize);

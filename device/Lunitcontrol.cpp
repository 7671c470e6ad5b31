/*
 * Keeps the editor's copy of a preset in one record, FImage, and turns edits into a store followed
 * by a command. Setters that take a channel refuse one without the parameter, write the value, in
 * many cases to the whole link group through forEachMember, and then pass a command naming the
 * edited channel to send. The address helpers return null for a channel that lacks the field,
 * which getters turn into zero or an empty record. A smaller set of setters stores without
 * sending. Names of listed presets go straight to the host and are not kept here.
 */
#include "device/Lunitcontrol.h"

#include "device/AnsiText.h"
#include "device/DefaultImage.h"
#include "device/McsCommands.h"

#include <cstring>
#include <utility>
#include <vector>

using namespace channel;

namespace {

bool validBand(int band) { return band >= 0 && band < kBandCount; }

// Integer promotion makes the results wider than 16 bits, hence the casts back. Setting bit 1 of
// 0x0005 gives 0x0007; clearing bit 0 of it gives 0x0004.
std::uint16_t withBit(std::uint16_t word, unsigned bit, bool set)
{
    const auto m = static_cast<std::uint16_t>(1u << bit);
    return set ? static_cast<std::uint16_t>(word | m) : static_cast<std::uint16_t>(word & ~m);
}

std::uint8_t lowByte(unsigned value) { return static_cast<std::uint8_t>(value & 0xFF); }

} // namespace

LUnitControl::LUnitControl(LDeviceHost* host) : FHost(host)
{
    // The image is filled before any getter can run, so a new model is complete even without a
    // host.
    LoadDefaults();
}

void LUnitControl::LoadDefaults()
{
    // Replaces the whole image, names and link masks included, and sends nothing. The preset-used
    // flags are not part of the image and stay as they are.
    FImage = DefaultPresetImage();
}

std::span<const std::uint8_t, kPresetImageSize> LUnitControl::GetImageBytes() const
{
    // This is a view of the live image, not a copy: later setters change the bytes behind it, and
    // it must not outlive this object.
    return std::span<const std::uint8_t, kPresetImageSize>(reinterpret_cast<const std::uint8_t*>(&FImage),
                                                           kPresetImageSize);
}

void LUnitControl::SetImageBytes(std::span<const std::uint8_t, kPresetImageSize> bytes)
{
    // The span type fixes the length, so no size test is needed. The values are taken as they
    // come, which is why the link lookups below cope with masks that make no sense. Nothing is
    // sent.
    std::memcpy(&FImage, bytes.data(), kPresetImageSize);
}

// --- sending ---------------------------------------------------------------

std::uint8_t LUnitControl::unitId() const
{
    // The 0 is just a filler: without a host, send drops the command that was built with it.
    return FHost ? FHost->GetUnitId() : 0;
}

void LUnitControl::send(const LCmd& cmd, SendMode mode) const
{
    // Setters have already stored their value when they get here, so returning early loses the
    // command but not the edit.
    if (!FHost || FHost->IsLoading())
        return;
    FHost->SendCommand(cmd, mode);
}

// --- link groups -------------------------------------------------------------

LinkMask LUnitControl::GetLinkMask(ChannelIndex ch) const
{
    if (IsInput(ch))
        return FImage.Inputs[ch].Link;
    if (IsOutput(ch))
        return FImage.Outputs[ch - kFirstOutput].Link;
    return 0;
}

// Finds the mask that describes the channel's group. A channel's own mask counts if it contains
// the channel's own bit; otherwise the lowest-numbered earlier channel of the same kind whose mask
// names it is taken as leader. Example: the first input has mask 0x05 and the third has 0. For the
// third, own is 0x04, its own mask fails the test, and the first input's 0x05 is returned.
LinkMask LUnitControl::GetLinkGroup(ChannelIndex ch) const
{
    if (!IsLinkable(ch))
        return 0;
    // Mask bits count from the first channel of the kind, so inputs and outputs use the same bit
    // numbers and never share a group.
    const ChannelIndex first = IsInput(ch) ? kFirstInput : kFirstOutput;
    const unsigned b = ch - first;
    const auto own = static_cast<LinkMask>(1u << b);
    const LinkMask mine = GetLinkMask(ch);
    if (mine & own)
        return mine;
    for (unsigned i = 0; i < b; ++i) {
        const LinkMask m = GetLinkMask(static_cast<ChannelIndex>(first + i));
        if (m & own)
            return m;
    }
    // Masks from a file or the unit can leave a channel in no group; it then
    // stands alone, so an edit is always stored for the edited channel.
    return own;
}

LinkMask LUnitControl::GetLinkMembers(ChannelIndex ch) const
{
    // A channel that cannot be linked counts as a group of one.
    if (!IsLinkable(ch))
        return 1;
    const auto own = static_cast<LinkMask>(1u << (IsInput(ch) ? ch : ch - kFirstOutput));
    // Only eight channels of each kind exist; the group always includes the
    // edited channel even when its leader's mask forgot it.
    return static_cast<LinkMask>((GetLinkGroup(ch) & 0xFF) | own);
}

// Calls fn with the channel index of each group member in rising order, the edited channel
// included. Members are of the same kind as ch, so a check made on ch before the call holds for
// them too. Members 0x05 give calls for first and first + 2. A channel that cannot be linked gets
// one call for itself, so setters need no separate path for it.
template <typename Fn>
void LUnitControl::forEachMember(ChannelIndex ch, Fn&& fn)
{
    if (!IsLinkable(ch)) {
        fn(ch);
        return;
    }
    const ChannelIndex first = IsInput(ch) ? kFirstInput : kFirstOutput;
    const LinkMask members = GetLinkMembers(ch);
    for (unsigned k = 0; k < 8; ++k)
        if (members & (1u << k))
            fn(static_cast<ChannelIndex>(first + k));
}

// --- field addresses ---------------------------------------------------------

GainCode* LUnitControl::gainWord(ChannelIndex ch)
{
    if (IsInput(ch))
        return &FImage.Inputs[ch].Gain;
    if (IsDanteInput(ch))
        return &FImage.DanteInputs[ch - kFirstDanteInput].Gain;
    if (ch == kAux)
        return &FImage.Aux.Gain;
    if (ch == kEff)
        return &FImage.Eff.Gain;
    if (IsOutput(ch))
        return &FImage.Outputs[ch - kFirstOutput].Gain;
    if (IsDanteOutput(ch))
        return &FImage.DanteOutputs[ch - kFirstDanteOutput].Gain;
    // Null means the channel has no gain word. SetGain relies on it to refuse the edit, GetGain to
    // return 0.
    return nullptr;
}

std::uint16_t* LUnitControl::polarityWord(ChannelIndex ch)
{
    if (IsInput(ch))
        return &FImage.Inputs[ch].Polarity;
    if (IsDanteInput(ch))
        return &FImage.DanteInputs[ch - kFirstDanteInput].Polarity;
    if (IsOutput(ch))
        return &FImage.Outputs[ch - kFirstOutput].Polarity;
    if (IsDanteOutput(ch))
        return &FImage.DanteOutputs[ch - kFirstDanteOutput].Polarity;
    // AUX and EFF end up here: they have a gain but no polarity.
    return nullptr;
}

// The image is a parameter so that the current bands and those of the default preset are found by
// the same mapping.
const PeqBandParams* LUnitControl::bands(const PresetImage& img, ChannelIndex ch) const
{
    if (IsInput(ch))
        return img.Inputs[ch].Bands;
    if (ch == kAux)
        return img.Aux.Bands;
    if (ch == kEff)
        return img.Eff.Bands;
    if (IsOutput(ch))
        return img.Outputs[ch - kFirstOutput].Bands;
    return nullptr;
}

PeqBandParams* LUnitControl::bands(ChannelIndex ch)
{
    // The cast takes off a const that the shared lookup added; FImage itself is writable in this
    // method.
    return const_cast<PeqBandParams*>(bands(FImage, ch));
}

// Band bypass is held apart from the band records, as one word per channel in which bit n belongs
// to band n.
const std::uint16_t* LUnitControl::bandBypassWord(ChannelIndex ch) const
{
    if (IsInput(ch))
        return &FImage.BandBypass.Inputs[ch];
    if (IsOutput(ch))
        return &FImage.BandBypass.Outputs[ch - kFirstOutput];
    if (ch == kAux)
        return &FImage.BandBypass.Aux;
    if (ch == kEff)
        return &FImage.BandBypass.Eff;
    return nullptr;
}

std::uint16_t* LUnitControl::bandBypassWord(ChannelIndex ch)
{
    // as_const selects the const overload. Without it this method would call itself without end.
    return const_cast<std::uint16_t*>(std::as_const(*this).bandBypassWord(ch));
}

CrossoverParams* LUnitControl::crossover(ChannelIndex ch)
{
    if (IsInput(ch))
        return &FImage.Inputs[ch].Crossover;
    if (IsOutput(ch))
        return &FImage.Outputs[ch - kFirstOutput].Crossover;
    if (IsDanteOutput(ch))
        return &FImage.DanteOutputs[ch - kFirstDanteOutput].Crossover;
    // Dante inputs, AUX and EFF have no crossover.
    return nullptr;
}

// --- getters -----------------------------------------------------------------

GainCode LUnitControl::GetGain(ChannelIndex ch) const
{
    // gainWord is not const because the setters write through it; here the pointer is only read. A
    // result of 0 can mean a stored code 0 or a channel without gain.
    const GainCode* g = const_cast<LUnitControl*>(this)->gainWord(ch);
    return g ? *g : 0;
}

DelaySamples LUnitControl::GetDelay(ChannelIndex ch) const
{
    if (IsOutput(ch))
        return FImage.Outputs[ch - kFirstOutput].Delay;
    if (IsDanteOutput(ch))
        return FImage.DanteOutputs[ch - kFirstDanteOutput].Delay;
    return 0;
}

bool LUnitControl::GetPolarity(ChannelIndex ch) const
{
    const std::uint16_t* p = const_cast<LUnitControl*>(this)->polarityWord(ch);
    // Any non-zero word counts as inverted, since SetPolarity stores its argument unchanged.
    return p && *p != 0;
}

bool LUnitControl::GetMute(ChannelIndex ch) const
{
    // Inputs, outputs and the Dante channels have one bit each in a mask for their kind, counted
    // from the first channel of that kind. AUX and EFF have a field of their own, where any
    // non-zero value means muted.
    const MuteMask& m = FImage.Mute;
    if (IsInput(ch))
        return m.Inputs & (1u << ch);
    if (IsDanteInput(ch))
        return m.DanteInputs & (1u << (ch - kFirstDanteInput));
    if (ch == kAux)
        return m.Aux != 0;
    if (ch == kEff)
        return m.Eff != 0;
    if (IsOutput(ch))
        return m.Outputs & (1u << (ch - kFirstOutput));
    if (IsDanteOutput(ch))
        return m.DanteOutputs & (1u << (ch - kFirstDanteOutput));
    return false;
}

PeqBandParams LUnitControl::GetPeqBand(ChannelIndex ch, int band) const
{
    const PeqBandParams* b = bands(FImage, ch);
    // An unknown channel or a band outside 0 to kBandCount - 1 gives an empty record instead of a
    // read past the array.
    return b && validBand(band) ? b[band] : PeqBandParams{};
}

PeqBandParams LUnitControl::GetDefaultPeqBand(ChannelIndex ch, int band) const
{
    // Reads the built-in preset, not FImage, so edits do not change the answer.
    const PeqBandParams* b = bands(DefaultPresetImage(), ch);
    return b && validBand(band) ? b[band] : PeqBandParams{};
}

bool LUnitControl::IsPeqBandBypassed(ChannelIndex ch, int band) const
{
    const std::uint16_t* w = bandBypassWord(ch);
    return w && validBand(band) && (*w & (1u << band));
}

// Inputs share one word and so do outputs. The channel just selects the word, and the caller gets
// all of its bits, not the one for ch.
std::uint16_t LUnitControl::GetEqBypassMask(ChannelIndex ch) const
{
    if (IsInput(ch))
        return FImage.EqBypass.Inputs;
    if (IsOutput(ch))
        return FImage.EqBypass.Outputs;
    if (ch == kAux)
        return FImage.EqBypass.Aux;
    if (ch == kEff)
        return FImage.EqBypass.Eff;
    return 0;
}

CrossoverParams LUnitControl::GetCrossover(ChannelIndex ch) const
{
    const CrossoverParams* c = const_cast<LUnitControl*>(this)->crossover(ch);
    return c ? *c : CrossoverParams{};
}

GateParams LUnitControl::GetGate(ChannelIndex ch) const
{
    // The test on ch also guards the array index, since Inputs has no entry for other channels.
    return IsInput(ch) ? FImage.Inputs[ch].Gate : GateParams{};
}

std::uint16_t LUnitControl::GetFbqLevel(ChannelIndex ch) const
{
    return IsInput(ch) ? FImage.Inputs[ch].FbqLevel : 0;
}

bool LUnitControl::GetPhantom(ChannelIndex ch) const
{
    return IsInput(ch) && FImage.Inputs[ch].Phantom != 0;
}

std::uint8_t LUnitControl::GetLineMic(ChannelIndex ch) const
{
    return IsInput(ch) ? FImage.Inputs[ch].LineMic : 0;
}

CompParams LUnitControl::GetCompressor(ChannelIndex ch) const
{
    if (ch == kAux)
        return FImage.Aux.Comp;
    if (IsOutput(ch))
        return FImage.Outputs[ch - kFirstOutput].Comp;
    if (IsDanteOutput(ch))
        return FImage.DanteOutputs[ch - kFirstDanteOutput].Comp;
    return CompParams{};
}

RouteMask LUnitControl::GetMatrix(ChannelIndex ch) const
{
    if (ch == kAux)
        return FImage.Aux.Route;
    if (ch == kEff)
        return FImage.Eff.Route;
    if (IsOutput(ch)) {
        const OutputRecord& o = FImage.Outputs[ch - kFirstOutput];
        // The halves are widened before the shift so that the high one is not lost or moved into a
        // sign bit. RouteLow 0x0001 with RouteHigh 0x0002 gives 0x00020001. AUX and EFF have a
        // single route word and fill the low half alone.
        return RouteMask(o.RouteLow) | (RouteMask(o.RouteHigh) << 16);
    }
    if (IsDanteOutput(ch)) {
        const DanteOutputRecord& o = FImage.DanteOutputs[ch - kFirstDanteOutput];
        return RouteMask(o.RouteLow) | (RouteMask(o.RouteHigh) << 16);
    }
    return 0;
}

CrosspointGain LUnitControl::GetMixGain(ChannelIndex output, int source) const
{
    // The source is used directly as an array index below, so it is checked before the output is
    // looked at.
    if (source < 0 || source >= kCrosspointCount)
        return 0;
    if (IsOutput(output))
        return FImage.Outputs[output - kFirstOutput].Crosspoints[source];
    if (IsDanteOutput(output))
        return FImage.DanteOutputs[output - kFirstDanteOutput].Crosspoints[source];
    return 0;
}

// Gives a writable view into the image, so writing through it changes the stored name without
// sending anything. A channel without a name gives an empty span, which SetChannelName uses as its
// test.
std::span<std::uint8_t> LUnitControl::GetChannelName(ChannelIndex ch)
{
    if (IsInput(ch))
        return FImage.Inputs[ch].Name;
    if (IsDanteInput(ch))
        return FImage.DanteInputs[ch - kFirstDanteInput].Name;
    if (ch == kAux)
        return FImage.Aux.Name;
    if (ch == kEff)
        return FImage.Eff.Name;
    if (IsOutput(ch))
        return FImage.Outputs[ch - kFirstOutput].Name;
    if (IsDanteOutput(ch))
        return FImage.DanteOutputs[ch - kFirstDanteOutput].Name;
    return {};
}

std::span<const std::uint8_t> LUnitControl::GetChannelName(ChannelIndex ch) const
{
    // Borrows the channel mapping of the writable version; the returned span is read-only again.
    return const_cast<LUnitControl*>(this)->GetChannelName(ch);
}

std::string LUnitControl::GetPresetNameText() const
{
    return ansi::ToUtf8(FImage.Name);
}

std::string LUnitControl::GetChannelNameText(ChannelIndex ch) const
{
    return ansi::ToUtf8(GetChannelName(ch));
}

bool LUnitControl::IsPresetUsed(int n) const
{
    // Presets count from 0 here, whereas ShowPresetName takes rows that count from 1.
    return n >= 0 && n < int(kPresetCount) && FPresetUsed[std::size_t(n)] != 0;
}

// --- setters that store and send -------------------------------------------

void LUnitControl::SetGain(ChannelIndex ch, GainCode gain)
{
    // This check also covers the dereference in the loop, because all members of a group are of
    // the same kind as ch.
    if (!gainWord(ch))
        return;
    forEachMember(ch, [&](ChannelIndex m) { *gainWord(m) = gain; });
    // One command goes out, for the edited channel, however many members were changed in the
    // image.
    send(CM_MCS_GAIN(unitId(), ch, gain));
}

void LUnitControl::SetPolarity(ChannelIndex ch, std::uint8_t inverted)
{
    if (!polarityWord(ch))
        return;
    forEachMember(ch, [&](ChannelIndex m) { *polarityWord(m) = inverted; });
    send(CM_MCS_POLARITY(unitId(), ch, inverted));
}

void LUnitControl::SetMute(ChannelIndex ch, std::uint8_t on)
{
    if (ch >= kCount)
        return;
    MuteMask& mute = FImage.Mute;
    // Any non-zero value sets a mask bit, while AUX and EFF store the value itself and the command
    // carries it unchanged.
    const bool set = on != 0;
    forEachMember(ch, [&](ChannelIndex m) {
        if (IsInput(m))
            mute.Inputs = withBit(mute.Inputs, m, set);
        else if (IsDanteInput(m))
            mute.DanteInputs = withBit(mute.DanteInputs, m - kFirstDanteInput, set);
        else if (m == kAux)
            mute.Aux = on;
        else if (m == kEff)
            mute.Eff = on;
        else if (IsOutput(m))
            mute.Outputs = withBit(mute.Outputs, m - kFirstOutput, set);
        else if (IsDanteOutput(m))
            mute.DanteOutputs = withBit(mute.DanteOutputs, m - kFirstDanteOutput, set);
    });
    send(CM_MCS_MUTE(unitId(), ch, on));
}

void LUnitControl::SetPeqBand(ChannelIndex ch, int band, const PeqBandParams& params, std::uint8_t bypass)
{
    if (!HasEqualiser(ch) || !validBand(band))
        return;
    // The edited channel's word is updated first and then copied whole to the group, so members
    // take over its bypass bits for the other bands too. With 0x0001 stored and band 2 now
    // bypassed, the word becomes 0x0005, and a member that held 0x0010 ends with 0x0005. Of the
    // band settings themselves just the edited band is copied.
    std::uint16_t* own = bandBypassWord(ch);
    *own = withBit(*own, unsigned(band), bypass != 0);
    const std::uint16_t word = *own;
    forEachMember(ch, [&](ChannelIndex m) {
        bands(m)[band] = params;
        *bandBypassWord(m) = word;
    });
    send(CM_MCS_PEQ(unitId(), ch, static_cast<std::uint8_t>(band), params, bypass));
}

void LUnitControl::SetHighPass(ChannelIndex ch, const CrossoverParams& params)
{
    if (!HasCrossover(ch))
        return;
    // The low-pass fields of params are ignored, so linked channels keep their own low-pass
    // settings.
    forEachMember(ch, [&](ChannelIndex m) {
        crossover(m)->HighPassType = params.HighPassType;
        crossover(m)->HighPassFreq = params.HighPassFreq;
    });
    send(CM_MCS_HIGH_PASS(unitId(), ch, params.HighPassFreq, params.HighPassType));
}

void LUnitControl::SetLowPass(ChannelIndex ch, const CrossoverParams& params)
{
    if (!HasCrossover(ch))
        return;
    // Mirror of SetHighPass: the high-pass fields are neither stored nor sent from here.
    forEachMember(ch, [&](ChannelIndex m) {
        crossover(m)->LowPassType = params.LowPassType;
        crossover(m)->LowPassFreq = params.LowPassFreq;
    });
    send(CM_MCS_LOW_PASS(unitId(), ch, params.LowPassFreq, params.LowPassType));
}

void LUnitControl::SetGate(ChannelIndex ch, const GateParams& params)
{
    if (!IsInput(ch))
        return;
    // Links stay within one kind, so every member of an input's group can index Inputs directly.
    forEachMember(ch, [&](ChannelIndex m) { FImage.Inputs[m].Gate = params; });
    send(CM_MCS_GATE(unitId(), ch, params));
}

void LUnitControl::SetFbqLevel(ChannelIndex ch, std::uint8_t level)
{
    if (!IsInput(ch))
        return;
    forEachMember(ch, [&](ChannelIndex m) { FImage.Inputs[m].FbqLevel = level; });
    send(CM_MCS_CMD(unitId(), CM_MCS_FBQ_LEVEL, ch, level));
}

void LUnitControl::SetPhantom(ChannelIndex ch, std::uint8_t on)
{
    if (!IsInput(ch))
        return;
    forEachMember(ch, [&](ChannelIndex m) { FImage.Inputs[m].Phantom = on; });
    // The value is read back from the image. ch is in its own group whatever the masks say, so
    // this is the value just stored.
    send(CM_MCS_CMD(unitId(), CM_MCS_PHANTOM, ch, FImage.Inputs[ch].Phantom));
}

void LUnitControl::SetLineMic(ChannelIndex ch, std::uint8_t value)
{
    if (!IsInput(ch))
        return;
    // Value 0 also clears Phantom for each member; any other value leaves Phantom as it was.
    forEachMember(ch, [&](ChannelIndex m) {
        FImage.Inputs[m].LineMic = value;
        // Phantom power on a line-level source is never wanted.
        if (value == 0)
            FImage.Inputs[m].Phantom = 0;
    });
    send(CM_MCS_CMD(unitId(), CM_MCS_LINE_MIC, ch, FImage.Inputs[ch].LineMic));
}

void LUnitControl::SetCompressor(ChannelIndex ch, const CompParams& params)
{
    if (!HasCompressor(ch))
        return;
    forEachMember(ch, [&](ChannelIndex m) {
        // Each kind keeps its compressor in a different record, so the member's kind is tested
        // again inside the loop.
        if (m == kAux)
            FImage.Aux.Comp = params;
        else if (IsOutput(m))
            FImage.Outputs[m - kFirstOutput].Comp = params;
        else if (IsDanteOutput(m))
            FImage.DanteOutputs[m - kFirstDanteOutput].Comp = params;
    });
    send(CM_MCS_COMP(unitId(), ch, params));
}

void LUnitControl::SetDelay(ChannelIndex ch, DelaySamples samples)
{
    if (!HasDelay(ch))
        return;
    // A Dante output cannot be linked and is visited once, for itself; an output brings its whole
    // group along.
    forEachMember(ch, [&](ChannelIndex m) {
        if (IsOutput(m))
            FImage.Outputs[m - kFirstOutput].Delay = samples;
        else if (IsDanteOutput(m))
            FImage.DanteOutputs[m - kFirstDanteOutput].Delay = samples;
    });
    send(CM_MCS_DELAY(unitId(), ch, samples));
}

void LUnitControl::SetMixGain(ChannelIndex output, int source, CrosspointGain gain)
{
    // HasDelay stands in for a test that the channel is an output or Dante output. The source must
    // be in range before it is used as an index and narrowed to a byte.
    if (!HasDelay(output) || source < 0 || source >= kCrosspointCount)
        return;
    // Link groups are not followed here: a crosspoint gain belongs to the one output given.
    if (IsOutput(output))
        FImage.Outputs[output - kFirstOutput].Crosspoints[source] = gain;
    else if (IsDanteOutput(output))
        FImage.DanteOutputs[output - kFirstDanteOutput].Crosspoints[source] = gain;
    send(CM_MCS_MIX(unitId(), output, static_cast<std::uint8_t>(source), gain));
}

void LUnitControl::SetMatrix(ChannelIndex ch, RouteMask mask)
{
    // Splits the mask the way GetMatrix joins it: 0x00030005 becomes low 0x0005 and high 0x0003.
    // Routes are stored for the given channel alone, without regard to links.
    const auto low = static_cast<std::uint16_t>(mask & 0xFFFF);
    const auto high = static_cast<std::uint16_t>(mask >> 16);
    if (ch == kAux) {
        FImage.Aux.Route = low;
        // An input that leaves the AUX bus can no longer take part in its
        // AutoMix or camera tracking.
        FImage.Aux.AutoMix.EnableMask &= low;
        // The and can clear bits but not set them: an EnableMask of 0x000F with low 0x0005 becomes
        // 0x0005. Routing the input back later does not enable it again.
        FImage.Aux.Camera.EnableMask &= low;
    } else if (ch == kEff) {
        FImage.Eff.Route = low;
    } else if (IsOutput(ch)) {
        FImage.Outputs[ch - kFirstOutput].RouteLow = low;
        FImage.Outputs[ch - kFirstOutput].RouteHigh = high;
    } else if (IsDanteOutput(ch)) {
        FImage.DanteOutputs[ch - kFirstDanteOutput].RouteLow = low;
        FImage.DanteOutputs[ch - kFirstDanteOutput].RouteHigh = high;
    } else {
        // Inputs have no route to store, so nothing may be sent for them either.
        return;
    }
    send(CM_MCS_MATRIX(unitId(), ch, mask));
}

void LUnitControl::SetAutoMixGate(const MixGateParams& params)
{
    FImage.Aux.AutoMix = params;
    // AutoMix and camera tracking use the same record type and the same command; the selector byte
    // alone tells them apart.
    send(CM_MCS_MIX_GATE(unitId(), mcs_code::kWhichAutoMix, params));
}

void LUnitControl::SetCameraGate(const MixGateParams& params)
{
    FImage.Aux.Camera = params;
    send(CM_MCS_MIX_GATE(unitId(), mcs_code::kWhichCamera, params));
}

void LUnitControl::SetMixSlope(std::uint16_t slope)
{
    FImage.Aux.MixSlope = slope;
    // The image keeps the full word but the command carries its low byte, so the two agree for
    // values from 0 to 255.
    send(CM_MCS_CMD(unitId(), CM_MCS_MIX_SLOPE, lowByte(slope)));
}

void LUnitControl::SetEffectOn(std::uint16_t on, std::uint16_t option)
{
    FImage.Eff.EffectOn = on;
    FImage.Eff.EffectOption = option;
    // Both values travel in one command, so a caller that changes one has to pass the current
    // value of the other.
    send(CM_MCS_CMD(unitId(), CM_MCS_EFF_ON, lowByte(on), lowByte(option)));
}

void LUnitControl::SetSubControl(int group, const SubCtrlParams& params)
{
    // Any group other than 0 is taken as 1, which keeps the index within the two entries used
    // here.
    const std::uint8_t g = group != 0 ? 1 : 0;
    FImage.SubCtrl[g] = params;
    send(CM_MCS_DSP_SUB_CTRL(unitId(), g, params));
}

// Changes the mask of this one channel; the masks of other channels in the group are left to the
// caller. GetLinkGroup can still find a group through an earlier channel's mask.
void LUnitControl::SetLinkMask(ChannelIndex ch, LinkMask mask)
{
    if (IsInput(ch))
        FImage.Inputs[ch].Link = mask;
    else if (IsOutput(ch))
        FImage.Outputs[ch - kFirstOutput].Link = mask;
    else
        return;
    // Masks for several channels share one command code, so a replaceable command still in the
    // queue could be displaced by the next channel's. Forced keeps each of them.
    send(CM_MCS_LINK(unitId(), ch, mask), SendMode::Forced);
}

void LUnitControl::SetChannelName(ChannelIndex ch, std::span<const std::uint8_t, kChannelNameSize> name)
{
    std::span<std::uint8_t> field = GetChannelName(ch);
    // The span is empty for a channel without a name, and the copy below needs a field of the full
    // size.
    if (field.size() != kChannelNameSize)
        return;
    std::memcpy(field.data(), name.data(), kChannelNameSize);
    // Forced for the same reason as a link mask: names of different channels must not replace each
    // other in the queue.
    send(CM_MCS_CHANNEL_NAME(unitId(), ch, name), SendMode::Forced);
}

void LUnitControl::SetChannelNameText(ChannelIndex ch, std::string_view text)
{
    // Short text is filled up with zero bytes. The span below reads kChannelNameSize bytes, so the
    // conversion has to return at least that many.
    const std::vector<std::uint8_t> bytes = ansi::FromUtf8Padded(text, kChannelNameSize, 0);
    SetChannelName(ch, std::span<const std::uint8_t, kChannelNameSize>(bytes.data(), kChannelNameSize));
}

// --- setters that only store -------------------------------------------------

void LUnitControl::SetEqBypassMask(ChannelIndex ch, std::uint16_t word)
{
    // The channel selects the word for its kind and the whole word is replaced, so the caller must
    // pass the bits of all channels that share it.
    if (IsInput(ch))
        FImage.EqBypass.Inputs = word;
    else if (IsOutput(ch))
        FImage.EqBypass.Outputs = word;
    else if (ch == kAux)
        FImage.EqBypass.Aux = word;
    else if (ch == kEff)
        FImage.EqBypass.Eff = word;
}

// Can mark a preset but not unmark it; SetPresetUsedFlags rewrites the whole table.
void LUnitControl::SetPresetUsed(int n)
{
    if (n >= 0 && n < int(kPresetCount))
        FPresetUsed[std::size_t(n)] = 1;
}

void LUnitControl::SetPresetUsedFlags(std::span<const std::uint8_t> payload)
{
    // A short answer leaves the missing presets marked unused rather than
    // reading past it.
    for (std::size_t n = 0; n < kPresetCount; ++n)
        FPresetUsed[n] = (n < payload.size() && payload[n] == 255) ? 1 : 0;
}

void LUnitControl::SetPresetName(std::span<const std::uint8_t, kPresetNameSize> name)
{
    // Copies a fixed number of bytes with no terminator added. This is the name inside the current
    // image, not an entry of the preset lists.
    std::memcpy(FImage.Name.data(), name.data(), kPresetNameSize);
}

// --- preset lists --------------------------------------------------------------

void LUnitControl::ShowDefaultPresetNames()
{
    if (!FHost)
        return;
    // The recall list is offset by one row against the store list: preset 0 goes to recall row 1
    // and store row 0. Recall row 0 is not written here.
    for (int n = 0; n < int(kPresetCount); ++n) {
        FHost->SetPresetRow(LDeviceHost::PresetList::Recall, n + 1, "Default Preset");
        FHost->SetPresetRow(LDeviceHost::PresetList::Store, n, "Default Preset");
    }
}

void LUnitControl::ShowPresetName(int row, std::span<const std::uint8_t> payload)
{
    // The row comes from the unit's slot byte; the lists have rows for the
    // twelve user presets only.
    if (!FHost || row < 1 || row > int(kPresetCount))
        return;
    // Always 14 characters wide, zero bytes (and bytes a short answer lacks)
    // shown as blanks, so the list columns stay aligned.
    std::string text;
    // Starts at 1 because byte 0 of the payload is not part of the name. With a payload of 5
    // bytes, four characters are taken from it and the rest become blanks.
    for (std::size_t i = 1; i <= kPresetNameSize; ++i) {
        const std::uint8_t b = i < payload.size() ? payload[i] : 0;
        text += b == 0 ? std::string(" ") : ansi::ByteToUtf8(b);
    }
    // The row counts from 1, as in the recall list, so row 3 fills recall row 3 and store row 2.
    FHost->SetPresetRow(LDeviceHost::PresetList::Recall, row, text);
    FHost->SetPresetRow(LDeviceHost::PresetList::Store, row - 1, text);
}

#pragma once
// Where a channel's settings lie in the parameter image, as byte ranges, for
// the sweep of every processing window: which bytes an edit of one field of
// one channel may change, and which channels a linked setter writes too.

#include "device/McsCommands.h"
#include "device/ModelRecords.h"
#include "tests/app/AppTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sweep {

using namespace channel;

// A byte range of the image.
struct Span {
    std::size_t begin, size;
    bool Holds(std::size_t i) const { return i >= begin && i < begin + size; }
};
using Spans = std::vector<Span>;

inline bool AnyHolds(const Spans& spans, std::size_t i) {
    for (const Span& s : spans)
        if (s.Holds(i)) return true;
    return false;
}

// The image every range is measured in; only addresses are taken from it.
inline const PresetImage& Probe() {
    static const PresetImage probe{};
    return probe;
}

template <class Member>
Span At(const Member& member) {
    const auto* base = reinterpret_cast<const std::uint8_t*>(&Probe());
    const auto* at = reinterpret_cast<const std::uint8_t*>(&member);
    return {static_cast<std::size_t>(at - base), sizeof(Member)};
}

// ---- one field of one channel; empty where the channel has no such field

inline Spans BandsOf(int ch) {
    const PresetImage& p = Probe();
    if (IsInput(ch)) return {At(p.Inputs[ch].Bands), At(p.BandBypass.Inputs[ch])};
    if (IsOutput(ch)) return {At(p.Outputs[ch - kFirstOutput].Bands), At(p.BandBypass.Outputs[ch - kFirstOutput])};
    if (ch == kAux) return {At(p.Aux.Bands), At(p.BandBypass.Aux)};
    if (ch == kEff) return {At(p.Eff.Bands), At(p.BandBypass.Eff)};
    return {};
}

inline Spans CrossoverOf(int ch) {
    const PresetImage& p = Probe();
    if (IsInput(ch)) return {At(p.Inputs[ch].Crossover)};
    if (IsOutput(ch)) return {At(p.Outputs[ch - kFirstOutput].Crossover)};
    if (IsDanteOutput(ch)) return {At(p.DanteOutputs[ch - kFirstDanteOutput].Crossover)};
    return {};
}

// The whole-EQ bypass word of the channel's kind.
inline Spans EqBypassOf(int ch) {
    const PresetImage& p = Probe();
    if (IsInput(ch)) return {At(p.EqBypass.Inputs)};
    if (IsOutput(ch)) return {At(p.EqBypass.Outputs)};
    if (ch == kAux) return {At(p.EqBypass.Aux)};
    if (ch == kEff) return {At(p.EqBypass.Eff)};
    return {};
}

inline Spans GateOf(int ch) { return IsInput(ch) ? Spans{At(Probe().Inputs[ch].Gate)} : Spans{}; }
inline Spans FbqOf(int ch) { return IsInput(ch) ? Spans{At(Probe().Inputs[ch].FbqLevel)} : Spans{}; }
// Line/mic and phantom power: switching to line level turns phantom power off.
inline Spans LineMicOf(int ch) {
    return IsInput(ch) ? Spans{At(Probe().Inputs[ch].Phantom), At(Probe().Inputs[ch].LineMic)} : Spans{};
}

inline Spans CompOf(int ch) {
    const PresetImage& p = Probe();
    if (ch == kAux) return {At(p.Aux.Comp)};
    if (IsOutput(ch)) return {At(p.Outputs[ch - kFirstOutput].Comp)};
    if (IsDanteOutput(ch)) return {At(p.DanteOutputs[ch - kFirstDanteOutput].Comp)};
    return {};
}

inline Spans GainOf(int ch) {
    const PresetImage& p = Probe();
    if (IsInput(ch)) return {At(p.Inputs[ch].Gain)};
    if (IsDanteInput(ch)) return {At(p.DanteInputs[ch - kFirstDanteInput].Gain)};
    if (ch == kAux) return {At(p.Aux.Gain)};
    if (ch == kEff) return {At(p.Eff.Gain)};
    if (IsOutput(ch)) return {At(p.Outputs[ch - kFirstOutput].Gain)};
    if (IsDanteOutput(ch)) return {At(p.DanteOutputs[ch - kFirstDanteOutput].Gain)};
    return {};
}

inline Spans PolarityOf(int ch) {
    const PresetImage& p = Probe();
    if (IsInput(ch)) return {At(p.Inputs[ch].Polarity)};
    if (IsDanteInput(ch)) return {At(p.DanteInputs[ch - kFirstDanteInput].Polarity)};
    if (IsOutput(ch)) return {At(p.Outputs[ch - kFirstOutput].Polarity)};
    if (IsDanteOutput(ch)) return {At(p.DanteOutputs[ch - kFirstDanteOutput].Polarity)};
    return {};
}

// The mute word the channel's bit (or, for a bus, the whole word) lives in.
inline Spans MuteOf(int ch) {
    const MuteMask& m = Probe().Mute;
    if (IsInput(ch)) return {At(m.Inputs)};
    if (IsDanteInput(ch)) return {At(m.DanteInputs)};
    if (ch == kAux) return {At(m.Aux)};
    if (ch == kEff) return {At(m.Eff)};
    if (IsOutput(ch)) return {At(m.Outputs)};
    if (IsDanteOutput(ch)) return {At(m.DanteOutputs)};
    return {};
}

inline Spans DelayOf(int ch) {
    const PresetImage& p = Probe();
    if (IsOutput(ch)) return {At(p.Outputs[ch - kFirstOutput].Delay)};
    if (IsDanteOutput(ch)) return {At(p.DanteOutputs[ch - kFirstDanteOutput].Delay)};
    return {};
}

// The route mask of an output or a bus; an input leaving the AUX bus also
// leaves its AutoMix and camera tracking.
inline Spans RouteOf(int ch) {
    const PresetImage& p = Probe();
    if (ch == kAux) return {At(p.Aux.Route), At(p.Aux.AutoMix.EnableMask), At(p.Aux.Camera.EnableMask)};
    if (ch == kEff) return {At(p.Eff.Route)};
    if (IsOutput(ch)) return {At(p.Outputs[ch - kFirstOutput].RouteLow), At(p.Outputs[ch - kFirstOutput].RouteHigh)};
    if (IsDanteOutput(ch))
        return {At(p.DanteOutputs[ch - kFirstDanteOutput].RouteLow), At(p.DanteOutputs[ch - kFirstDanteOutput].RouteHigh)};
    return {};
}

inline Spans CrosspointsOf(int ch) {
    const PresetImage& p = Probe();
    if (IsOutput(ch)) return {At(p.Outputs[ch - kFirstOutput].Crosspoints)};
    if (IsDanteOutput(ch)) return {At(p.DanteOutputs[ch - kFirstDanteOutput].Crosspoints)};
    return {};
}

inline Spans AutoMixOf(int) { return {At(Probe().Aux.AutoMix)}; }
inline Spans MixSlopeOf(int) { return {At(Probe().Aux.MixSlope)}; }
inline Spans EffectOnOf(int) { return {At(Probe().Eff.EffectOn), At(Probe().Eff.EffectOption)}; }
inline Spans EchoOf(int) { return {At(Probe().Eff.Echo)}; }

// The bytes of a channel's record that a command of `code` leaves the
// model holding but does not carry, so that the unit cannot follow them:
// the high bytes of the crossover slopes and of the effect option (sent as
// their low bytes), the fourth byte of an output's route mask (three are
// sent), and what the model keeps in step by its own rules: the phantom
// power a switch to line level turns off, and the AutoMix and camera
// enables of an input that leaves the AUX bus.
inline Spans UncarriedOf(std::uint8_t code, int ch) {
    const PresetImage& p = Probe();
    const auto highByte = [](const std::uint16_t& word) { return Span{At(word).begin + 1, 1}; };
    if (code == mcs_code::kHighPass || code == mcs_code::kLowPass) {
        const CrossoverParams* c = IsInput(ch)    ? &p.Inputs[ch].Crossover
                                   : IsOutput(ch) ? &p.Outputs[ch - kFirstOutput].Crossover
                                   : IsDanteOutput(ch) ? &p.DanteOutputs[ch - kFirstDanteOutput].Crossover
                                                       : nullptr;
        if (c) return {highByte(c->HighPassType), highByte(c->LowPassType)};
    }
    if (code == mcs_code::kMatrix) {
        if (ch == kAux) return {At(p.Aux.AutoMix.EnableMask), At(p.Aux.Camera.EnableMask)};
        if (IsOutput(ch)) return {highByte(p.Outputs[ch - kFirstOutput].RouteHigh)};
        if (IsDanteOutput(ch)) return {highByte(p.DanteOutputs[ch - kFirstDanteOutput].RouteHigh)};
    }
    if (code == CM_MCS_EFF_ON) return {highByte(p.Eff.EffectOn), highByte(p.Eff.EffectOption)};
    if (code == CM_MCS_LINE_MIC && IsInput(ch)) return {At(p.Inputs[ch].Phantom)};
    return {};
}

// ---- link groups

// The channels a linked setter of `ch` writes: the members of its link group
// as the model holds them, `ch` first; `ch` alone where nothing links.
inline std::vector<int> MembersOf(int ch) {
    std::vector<int> out{ch};
    if (!IsLinkable(static_cast<unsigned>(ch))) return out;
    const int first = IsInput(static_cast<unsigned>(ch)) ? kFirstInput : kFirstOutput;
    const LinkMask members = fmMain->FUnitControl->GetLinkMembers(static_cast<ChannelIndex>(ch));
    for (int k = 0; k < 8; ++k)
        if ((members & (1u << k)) && first + k != ch) out.push_back(first + k);
    return out;
}

// Whether the command's first payload byte names the channel it sets.
inline bool NamesChannel(std::uint8_t code) {
    return (code >= mcs_code::kComp && code <= mcs_code::kGate) || code == CM_MCS_LINE_MIC || code == CM_MCS_PHANTOM ||
           code == CM_MCS_FBQ_LEVEL || code == mcs_code::kMix;
}

} // namespace sweep

#include "tests/app/randomuser/Apart.h"

#include "device/McsCommands.h"
#include "device/ModelRecords.h"

#include <algorithm>

namespace randomuser {

namespace {

using namespace channel;

// A word of bits holds eight channels, or five bands: the bits above are
// no channel's and no band's.
constexpr std::uint16_t kAboveChannels = 0xFF00;
constexpr std::uint16_t kAboveBands = static_cast<std::uint16_t>(0xFFFF << kBandCount);

const PresetImage& probe() {
    static const PresetImage image{};
    return image;
}

template <class Member>
Allowance at(const Member& member, Apart why, std::uint16_t bits = 0xFFFF) {
    const auto* base = reinterpret_cast<const std::uint8_t*>(&probe());
    const auto* field = reinterpret_cast<const std::uint8_t*>(&member);
    return {static_cast<std::size_t>(field - base), sizeof(Member), bits, why};
}

template <class Member>
Allowance highByteOf(const Member& member, Apart why) {
    Allowance a = at(member, why);
    return {a.offset + 1, 1, 0xFFFF, why};
}

std::uint16_t wordAt(const std::vector<std::uint8_t>& image, std::size_t offset) {
    return offset + 1 < image.size() ? static_cast<std::uint16_t>(image[offset] | image[offset + 1] << 8) : 0;
}

std::uint16_t linkMaskOf(const std::vector<std::uint8_t>& model, unsigned ch) {
    const PresetImage& p = probe();
    return wordAt(model, IsInput(ch) ? at(p.Inputs[ch].Link, Apart::LinkedMembers).offset
                                     : at(p.Outputs[ch - kFirstOutput].Link, Apart::LinkedMembers).offset);
}

// The link group as the model finds it (LUnitControl::GetLinkGroup): the
// channel's own mask when it holds the channel, else the mask of the lowest
// channel of its kind that holds it, else the channel alone.
std::uint16_t groupOf(const std::vector<std::uint8_t>& model, unsigned ch) {
    const unsigned first = IsInput(ch) ? kFirstInput : kFirstOutput;
    const std::uint16_t own = static_cast<std::uint16_t>(1u << (ch - first));
    if (linkMaskOf(model, ch) & own) return linkMaskOf(model, ch);
    for (unsigned i = first; i < ch; ++i)
        if (linkMaskOf(model, i) & own) return linkMaskOf(model, i);
    return own;
}

// The parameters the unit, told the groups, sets in every member of the
// edited channel's group, as the model writes them. Line/Mic and phantom
// power are not among them: the editor sends those to each member itself.
bool links(std::uint8_t code, unsigned ch) {
    switch (code) {
    case mcs_code::kGain:
    case mcs_code::kPolarity:
    case mcs_code::kMute:
    case mcs_code::kPeq:
    case mcs_code::kHighPass:
    case mcs_code::kLowPass:
    case CM_MCS_EQ_BYPASS: return IsInput(ch) || IsOutput(ch);
    case mcs_code::kGate:
    case CM_MCS_FBQ_LEVEL: return IsInput(ch);
    case mcs_code::kComp:
    case mcs_code::kDelay: return IsOutput(ch);
    default: return false;
    }
}

// The bytes of the channel a command leaves in the model and does not carry.
std::vector<Allowance> uncarried(std::uint8_t code, unsigned ch, const std::vector<std::uint8_t>& payload) {
    const PresetImage& p = probe();
    const Apart why = Apart::UncarriedBytes;
    if (code == mcs_code::kHighPass || code == mcs_code::kLowPass) {
        const CrossoverParams* c = IsInput(ch)         ? &p.Inputs[ch].Crossover
                                   : IsOutput(ch)      ? &p.Outputs[ch - kFirstOutput].Crossover
                                   : IsDanteOutput(ch) ? &p.DanteOutputs[ch - kFirstDanteOutput].Crossover
                                                       : nullptr;
        if (c) return {highByteOf(c->HighPassType, why), highByteOf(c->LowPassType, why)};
    }
    if (code == mcs_code::kMatrix) {
        if (ch == kAux) return {at(p.Aux.AutoMix.EnableMask, Apart::AuxSelections), at(p.Aux.Camera.EnableMask, Apart::AuxSelections)};
        if (IsOutput(ch)) return {highByteOf(p.Outputs[ch - kFirstOutput].RouteHigh, why)};
        if (IsDanteOutput(ch)) return {highByteOf(p.DanteOutputs[ch - kFirstDanteOutput].RouteHigh, why)};
    }
    if (code == CM_MCS_EFF_ON) return {highByteOf(p.Eff.EffectOn, why), highByteOf(p.Eff.EffectOption, why)};
    // A mute or a band carries its one bit of a word of bits; the unit sets
    // that bit alone. The word's spare bits (above eight channels, above the
    // five bands) stay as the unit had them, whatever a preset file put in
    // the model there.
    if (code == mcs_code::kMute) {
        if (IsInput(ch)) return {at(p.Mute.Inputs, why, kAboveChannels)};
        if (IsDanteInput(ch)) return {at(p.Mute.DanteInputs, why, kAboveChannels)};
        if (IsOutput(ch)) return {at(p.Mute.Outputs, why, kAboveChannels)};
        if (IsDanteOutput(ch)) return {at(p.Mute.DanteOutputs, why, kAboveChannels)};
    }
    if (code == mcs_code::kPeq) {
        if (IsInput(ch)) return {at(p.BandBypass.Inputs[ch], why, kAboveBands)};
        if (IsOutput(ch)) return {at(p.BandBypass.Outputs[ch - kFirstOutput], why, kAboveBands)};
        if (ch == kAux) return {at(p.BandBypass.Aux, why, kAboveBands)};
        if (ch == kEff) return {at(p.BandBypass.Eff, why, kAboveBands)};
    }
    if (code == CM_MCS_LINE_MIC && IsInput(ch) && payload.size() > 1 && payload[1] == 0)
        return {at(p.Inputs[ch].Phantom, Apart::PhantomAtLineLevel)};
    return {};
}

bool namesChannel(std::uint8_t code) {
    return (code >= mcs_code::kComp && code <= mcs_code::kGate) || code == CM_MCS_LINE_MIC || code == CM_MCS_PHANTOM ||
           code == CM_MCS_FBQ_LEVEL || code == mcs_code::kMix;
}

} // namespace

const std::vector<ApartEntry>& ApartList() {
    static const std::vector<ApartEntry> list{
        {Apart::Levels, "the levels", "the unit measures them; the editor only shows the last answer"},
        {Apart::Version, "the version and unit type", "the unit's own; the editor reads them to decide whether to go on"},
        {Apart::Lock, "the lock state and code",
         "the unit's panel lock: the editor sets a code and closes the link, and learns the state only at the next connect"},
        {Apart::IdAndAddress, "the unit ID and the address",
         "set from the network setup over USB or off-line; over the network the editor only shows them"},
        {Apart::PresetNumber, "the preset number in use", "the unit changes it by its own panel as well"},
        {Apart::UnitInformation, "the unit information block",
         "written by a download and read by an upload: the editor keeps no copy of the unit's"},
        {Apart::UnusedPresets, "the content of presets not in use",
         "the unit keeps whatever a reset left there, and the editor shows nothing of it"},
        {Apart::LinkedMembers, "a linked channel's bypass bits of the bands other than the one a member's band edit set",
         "the editor copies the edited channel's whole band-bypass word over every member of its group; the unit, told "
         "the one band's bit, sets that bit in each member and keeps the others as they were"},
        {Apart::UncarriedBytes, "the high bytes of the crossover slopes and of the effect switches, the fourth byte of an "
                                "output's route mask, the spare bits of the mute, band-bypass and whole-EQ bypass words",
         "the command carries the low bytes (three of the route mask's four), or one channel's or band's bit: what the "
         "editor holds beyond them never goes out"},
        {Apart::PhantomAtLineLevel, "an input's phantom power that line level switched off",
         "the editor switches it off in its model by its own rule; the line/mic command does not carry it"},
        {Apart::AuxSelections, "the AutoMix and camera selections of an input that left the AUX bus",
         "the editor drops them in its model by its own rule; the route command does not carry them"},
    };
    return list;
}

const char* ApartText(Apart what) {
    for (const ApartEntry& e : ApartList())
        if (e.what == what) return e.text;
    return "";
}

std::vector<Allowance> ModelOnly(const Request& setter, const std::vector<std::uint8_t>& model) {
    if (setter.payload.empty()) return {};
    const unsigned ch = namesChannel(setter.code) || setter.code == CM_MCS_EQ_BYPASS ? setter.payload[0] : kCount;
    std::vector<Allowance> out = uncarried(setter.code, ch, setter.payload);
    if (!links(setter.code, ch) || model.size() < kPresetImageSize) return out;
    const PresetImage& p = probe();
    const unsigned first = IsInput(ch) ? kFirstInput : kFirstOutput;
    const std::uint16_t own = static_cast<std::uint16_t>(1u << (ch - first));
    const std::uint16_t group = groupOf(model, ch);
    if (setter.code == CM_MCS_EQ_BYPASS) {
        // The equaliser window sets the whole group's bits as the model
        // holds the group, also those a mask names above the eight channels.
        const std::uint16_t spare = static_cast<std::uint16_t>(group & kAboveChannels);
        if (spare) out.push_back(IsInput(ch) ? at(p.EqBypass.Inputs, Apart::UncarriedBytes, spare)
                                             : at(p.EqBypass.Outputs, Apart::UncarriedBytes, spare));
        return out;
    }
    // The unit sets in each member what the command carries; the members'
    // bytes it does not carry stay apart as the edited channel's do.
    const std::uint16_t members = static_cast<std::uint16_t>((group & 0xFF) | own);
    for (unsigned k = 0; k < 8; ++k) {
        const unsigned m = first + k;
        if (!(members >> k & 1u) || m == ch) continue;
        std::vector<std::uint8_t> payload = setter.payload;
        payload[0] = static_cast<std::uint8_t>(m);
        const auto bytes = uncarried(setter.code, m, payload);
        out.insert(out.end(), bytes.begin(), bytes.end());
        // The model copies the edited channel's whole band-bypass word over
        // the member's; the unit sets the one band's bit the command carries.
        if (setter.code == mcs_code::kPeq && setter.payload.size() > 1 && setter.payload[1] < kBandCount) {
            const auto others = static_cast<std::uint16_t>(~kAboveBands & ~(1u << setter.payload[1]));
            out.push_back(IsInput(m) ? at(p.BandBypass.Inputs[m], Apart::LinkedMembers, others)
                                     : at(p.BandBypass.Outputs[m - kFirstOutput], Apart::LinkedMembers, others));
        }
    }
    return out;
}

} // namespace randomuser

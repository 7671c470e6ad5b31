/*
 * Builds a simulated unit in a drawn starting state, replays received requests into it, and reads
 * the result back as bytes, presets and link masks. The constructor sets the lock, links and
 * stored presets first, so the frames passed to Feed act on that state. Holdings and LinkMask read
 * the simulated unit afresh on each call, so they reflect only what has been fed so far.
 */
#include "tests/app/randomuser/UnitReplica.h"

#include "device/McsCommands.h"
#include "device/ModelRecords.h"
#include "tests/sim/SimFailures.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimImage.h"

#include <string>

namespace randomuser {

namespace {

tiro::sim::SimUnitConfig configOf(const UnitVariant& variant) {
    tiro::sim::SimUnitConfig config;
    config.locked = variant.locked;
    return config;
}

} // namespace

// The link masks of a unit linked from the start: inputs 1-2 and 3-4,
// outputs 1-2 (a mask's bit k is input k, or output 18 + k).
const std::vector<Request> kLinkedFromStart{
    {mcs_code::kLink, {0, 0x03, 0, 0, 0}},  {mcs_code::kLink, {1, 0x03, 0, 0, 0}},  {mcs_code::kLink, {2, 0x0C, 0, 0, 0}},
    {mcs_code::kLink, {3, 0x0C, 0, 0, 0}},  {mcs_code::kLink, {18, 0x03, 0, 0, 0}}, {mcs_code::kLink, {19, 0x03, 0, 0, 0}}};

// Links go in before the presets are stored: StoredImage starts from the current image, so a
// linked unit's presets carry the link masks too.
void SetUpAsDrawn(tiro::sim::SimUnit& unit, const UnitVariant& variant) {
    if (variant.linked) {
        // The setters change this copy; the unit has none of the links until SetCurrentImage.
        tiro::sim::Image image = unit.CurrentImage();
        for (const Request& link : kLinkedFromStart) tiro::sim::ApplySetter(image, link.code, link.payload);
        unit.SetCurrentImage(image);
    }
    // Each stored preset differs from the others and from the current
    // settings: its name, an input's gain, an output's gain and delay, a
    // crosspoint; a preset taken for another, or a block of another, shows.
    for (int k : StoredPresets(variant.stored)) unit.StoreImageAsPreset(k, StoredImage(unit.CurrentImage(), k));
}

tiro::sim::Image StoredImage(tiro::sim::Image image, int k) {
    const std::string name = "Stored U" + std::string(k < 10 ? "0" : "") + std::to_string(k);
    // A short name is padded with spaces and a long one cut, so no byte of the former name
    // remains.
    for (std::size_t i = 0; i < tiro::sim::kPresetNameSize; ++i)
        image[tiro::sim::kPresetNameOffset + i] = static_cast<std::uint8_t>(i < name.size() ? name[i] : ' ');
    // Low byte first: 280 is 0x0118 and gives 0x18, 0x01.
    const auto word = [](int v) { return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)}; };
    const auto set = [&](std::uint8_t code, std::vector<std::uint8_t> head, int value) {
        const auto w = word(value);
        head.insert(head.end(), w.begin(), w.end());
        tiro::sim::ApplySetter(image, code, head);
    };
    // For k = 3, input 2 gets gain 244, and output kFirstOutput + 5 gets gain 259, delay 144 and
    // crosspoint 3 at 220. Channels recur every eight presets, but the values still differ.
    const auto in = static_cast<std::uint8_t>((k - 1) % 8), out = static_cast<std::uint8_t>(channel::kFirstOutput + (k + 2) % 8);
    set(mcs_code::kGain, {in}, 280 - 12 * k);
    set(mcs_code::kGain, {out}, 280 - 7 * k);
    set(mcs_code::kDelay, {out}, 48 * k);
    set(mcs_code::kMix, {out, static_cast<std::uint8_t>(k % 8)}, 280 - 20 * k);
    return image;
}

UnitReplica::UnitReplica(const UnitVariant& variant) : FUnit(configOf(variant)) {
    SetUpAsDrawn(FUnit, variant);
    // A unit that refuses every code stays locked whatever it is sent.
    if (variant.refusesCodes)
        FUnit.AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::PasswordRefused, mcs_code::kPassSubmit));
}

// FFed is an index into `received`, so each call must pass the same list, grown only at its end;
// frames before FFed are skipped unseen.
void UnitReplica::Feed(const std::vector<Frame>& received) {
    for (; FFed < received.size(); ++FFed) {
        const Frame& f = received[FFed];
        // Only code and payload count here: the frame is rebuilt with the replica's own id, and
        // its times and answer are ignored.
        FUnit.HandleFrame(tiro::sim::BuildRequestFrame(FUnit.UnitId(), f.code, f.payload));
    }
}

std::vector<std::uint8_t> UnitReplica::Image() const {
    const tiro::sim::Image image = FUnit.CurrentImage();
    return {image.begin(), image.end()};
}

UnitHoldings UnitReplica::Holdings() const {
    UnitHoldings h;
    h.image = Image();
    // Presets count from 1, their array from 0.
    for (int k = 1; k <= kUserPresets; ++k) {
        UnitPreset& p = h.presets[static_cast<std::size_t>(k - 1)];
        p.inUse = FUnit.PresetInUse(k);
        const auto name = FUnit.PresetName(k);
        std::copy_n(name.begin(), std::min(name.size(), p.name.size()), p.name.begin());
        const auto slot = FUnit.StoredPreset(k);
        p.slot.assign(slot.begin(), slot.end());
    }
    return h;
}

// Gives 0 for a channel that is neither input nor output, the same as for an empty mask.
std::uint16_t UnitReplica::LinkMask(unsigned ch) const {
    const tiro::sim::Image image = FUnit.CurrentImage();
    std::size_t at = 0;
    if (channel::IsInput(ch)) at = offsetof(PresetImage, Inputs) + ch * sizeof(InputRecord) + offsetof(InputRecord, Link);
    else if (channel::IsOutput(ch))
        at = offsetof(PresetImage, Outputs) + (ch - channel::kFirstOutput) * sizeof(OutputRecord) + offsetof(OutputRecord, Link);
    else return 0;
    // The mask is stored low byte first: bytes 0x0C, 0x00 give 0x000C, bits 2 and 3.
    return static_cast<std::uint16_t>(image[at] | image[at + 1] << 8);
}

} // namespace randomuser

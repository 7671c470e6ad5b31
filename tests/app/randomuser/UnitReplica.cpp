#include "tests/app/randomuser/UnitReplica.h"

#include "device/McsCommands.h"
#include "device/ModelRecords.h"
#include "tests/sim/SimFailures.h"
#include "tests/sim/SimFrame.h"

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

void SetUpAsDrawn(tiro::sim::SimUnit& unit, const UnitVariant& variant) {
    if (variant.linked) {
        tiro::sim::Image image = unit.CurrentImage();
        for (const Request& link : kLinkedFromStart) tiro::sim::ApplySetter(image, link.code, link.payload);
        unit.SetCurrentImage(image);
    }
    for (int k : StoredPresets(variant.stored)) unit.StoreImageAsPreset(k, unit.CurrentImage());
}

UnitReplica::UnitReplica(const UnitVariant& variant) : FUnit(configOf(variant)) {
    SetUpAsDrawn(FUnit, variant);
    // A unit that refuses every code stays locked whatever it is sent.
    if (variant.refusesCodes)
        FUnit.AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::PasswordRefused, mcs_code::kPassSubmit));
}

void UnitReplica::Feed(const std::vector<Frame>& received) {
    for (; FFed < received.size(); ++FFed) {
        const Frame& f = received[FFed];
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

std::uint16_t UnitReplica::LinkMask(unsigned ch) const {
    const tiro::sim::Image image = FUnit.CurrentImage();
    std::size_t at = 0;
    if (channel::IsInput(ch)) at = offsetof(PresetImage, Inputs) + ch * sizeof(InputRecord) + offsetof(InputRecord, Link);
    else if (channel::IsOutput(ch))
        at = offsetof(PresetImage, Outputs) + (ch - channel::kFirstOutput) * sizeof(OutputRecord) + offsetof(OutputRecord, Link);
    else return 0;
    return static_cast<std::uint16_t>(image[at] | image[at + 1] << 8);
}

} // namespace randomuser

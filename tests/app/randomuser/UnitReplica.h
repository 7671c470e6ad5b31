#pragma once
// The unit's state as the requests it received made it: a simulated unit of
// the same make, started as the sequence's unit was (its stored presets,
// its lock, the codes it refuses), fed every request that unit received, in
// the order received. The simulated unit changes its state by what it
// receives and nothing else (a late, lost or other answer changes nothing
// there), so this one holds what that one holds, and answers nobody.

#include "tests/app/randomuser/Holdings.h"
#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Steps.h"
#include "tests/sim/SimUnit.h"

#include <array>
#include <cstdint>
#include <vector>

namespace randomuser {

// What a drawn unit holds before the editor first reaches it: its channels
// linked (UnitVariant::linked) and its stored presets.
void SetUpAsDrawn(tiro::sim::SimUnit& unit, const UnitVariant& variant);
// What user preset `k` of a drawn unit holds: `image` with a name and
// values of its own.
tiro::sim::Image StoredImage(tiro::sim::Image image, int k);

class UnitReplica {
public:
    explicit UnitReplica(const UnitVariant& variant);
    // Takes the requests of `received` it has not taken yet.
    void Feed(const std::vector<Frame>& received);
    UnitHoldings Holdings() const;
    std::vector<std::uint8_t> Image() const;
    std::uint16_t LinkMask(unsigned ch) const;
    std::array<std::uint8_t, tiro::sim::kUnitInfoSize> UnitInfo() const { return FUnit.UnitInfo(); }
    std::uint8_t UnitId() const { return FUnit.UnitId(); }
    std::array<std::uint8_t, 4> Ip() const { return FUnit.Ip(); }

private:
    tiro::sim::SimUnit FUnit;
    std::size_t FFed = 0;
};

} // namespace randomuser

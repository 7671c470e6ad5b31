#pragma once
// Where a unit that fails inside an operation (UnitVariant::Cut) fails:
// the frames of the operation's own kind it counts, the request it fails
// at as the unit counts them, and the operation that request fell in.
// The simulated unit counts the same frames (SimulatedUnit.cpp). Pure: no
// windows, no unit.

#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Rules.h"
#include "tests/app/randomuser/Steps.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace randomuser {

// The requests counted: those whose code is among `among`, from the first
// request of one of `openedBy` on (none: from the sequence's start).
struct CutCount {
    std::vector<std::uint8_t> among;
    std::vector<std::uint8_t> openedBy;
};
// For an operation of `kind`; a preset file's are the codes of its frames.
CutCount CutCounting(OpKind kind, const std::vector<Request>& presetFile);

// The request the cut fell on (an index into `received`, the unit's
// requests in order), once the unit has come to it.
std::optional<std::size_t> CutRequest(const Cut& cut, const CutCount& count, const std::vector<Frame>& received);

// Where a sequence's cut fell, as the unit received its frames.
struct CutPlace {
    enum class Where { NotCome, Inside, Beside } where = Where::NotCome;
    OpKind op = OpKind::Read;  // Inside: the operation whose frames it fell among

    bool operator==(const CutPlace&) const = default;
};
// Each of the unit's cuts, in the order of its unit line.
std::vector<CutPlace> CutsFell(const UnitVariant& unit, const Evidence& run);

// "download", "none" (not come to), "beside" (between operations).
std::string CutPlaceText(const CutPlace& place);
std::optional<CutPlace> CutPlaceOfText(const std::string& text);

} // namespace randomuser

#pragma once
// The rule that the unit holds what the editor holds (unit-differs): once
// the editor is on-line and settled, the unit's current parameter image is
// the editor's model byte for byte, and the unit's user presets are what
// the preset lists show (in use, name) and, for their content, what the
// editor stored there. A difference stands only once it has lasted: a
// value on its way is not one lost. What may differ, and why, is listed in
// Apart.h. Pure: no windows, no unit.

#include "tests/app/randomuser/Apart.h"
#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/ParamNames.h"
#include "tests/app/randomuser/Rules.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace randomuser {

inline constexpr int kUserPresets = 12;

// What the unit holds, as the editor could show it.
struct UnitPreset {
    bool inUse = false;
    std::array<std::uint8_t, 14> name{};
    std::vector<std::uint8_t> slot;  // the stored preset's stream bytes 0..2201
};
struct UnitHoldings {
    std::vector<std::uint8_t> image;  // 2208 bytes
    std::array<UnitPreset, kUserPresets> presets{};
};

// What the editor holds and shows of it.
struct EditorHoldings {
    std::vector<std::uint8_t> image;              // the model's 2208 bytes
    std::array<bool, kUserPresets> presetUsed{};  // the model's in-use flags
    // The rows of the two preset lists, U01..U12: the name as shown.
    std::array<std::string, kUserPresets> storeList, recallList;
};

// What a user preset's content must be, where the editor put it there: a
// store (the model as the store was handed over), a download (the file's
// record), a factory reset (nothing in use). None: nothing is claimed (a
// download cut half-way, which its message tells of).
struct PresetClaim {
    enum class Kind { Unknown, NotInUse, Content } kind = Kind::Unknown;
    std::vector<std::uint8_t> slot;  // Content: stream bytes 0..2201 as they must be
    std::string by;                  // what put it there: "the store to U05"
    // What the unit's image, and so the preset stored from it, held apart
    // from the model as it was stored (Apart.h).
    std::vector<Allowance> apart;
};
// The bytes of a stored preset a claim holds: the name through the output
// sub-control, which a store and a download both write.
inline constexpr std::size_t kClaimFrom = 2, kClaimTo = 2191;

// The list row's text of a name as the unit holds it: 14 characters, a
// zero byte shown as a blank.
std::string NameAsListed(const std::array<std::uint8_t, 14>& name);

// Every difference but those `apart` allows (Apart.h), each told by the
// model's names: "gain of Out3: the unit 280, the editor 300", "U05 in use:
// the unit no, the editor yes".
std::vector<std::string> Differences(const UnitHoldings& unit, const EditorHoldings& editor,
                                     const std::array<PresetClaim, kUserPresets>& claims,
                                     const std::vector<Allowance>& apart = {});

// Holds the differences seen at settled looks: one stands once it has been
// seen at every settled look for `lasting` (the link settled again in
// between), and is told once for as long as it is seen.
class Lasting {
public:
    explicit Lasting(std::chrono::milliseconds lasting) : FLasting(lasting) {}
    // A settled look: the differences now. Those that stand, once each.
    std::vector<std::string> Look(Clock::time_point now, const std::vector<std::string>& differences);
    // Whether a difference is seen and has not stood yet.
    bool Pending() const;

private:
    std::chrono::milliseconds FLasting;
    std::map<std::string, Clock::time_point> FSince;
    std::map<std::string, bool> FTold;
};

// The violations for the differences that stood: one, naming them all.
std::optional<Violation> UnitDiffers(const std::vector<std::string>& stood, const std::string& when);

} // namespace randomuser

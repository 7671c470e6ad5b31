#pragma once
// What may differ between the unit and the editor, and why: the one list.
// Some of it the unit alone changes or keeps (its levels, its lock); some of
// it the editor's model holds by its own rules and the unit is not told of
// (band-bypass bits copied over a link group, bytes a command does not
// carry). A difference the list covers is not one the unit-differs rule
// reports; anything else is. Pure: no windows, no unit.

#include "tests/app/randomuser/Operations.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace randomuser {

enum class Apart {
    // Outside the image and the preset lists: never compared.
    Levels,
    Version,
    Lock,
    IdAndAddress,
    PresetNumber,
    UnitInformation,
    UnusedPresets,
    // In the image, where an edit made them differ: until the editor reads
    // the unit's parameters again.
    LinkedMembers,
    UncarriedBytes,
    PhantomAtLineLevel,
    AuxSelections,
};

struct ApartEntry {
    Apart what;
    const char* text;
    const char* why;
};
const std::vector<ApartEntry>& ApartList();
const char* ApartText(Apart what);

// Bytes of the image (a bit mask for a word of bits) that may differ, and
// why.
struct Allowance {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint16_t bits = 0xFFFF;  // for a word of bits: which
    Apart why = Apart::UncarriedBytes;
    bool Covers(std::size_t at, int bit) const {
        return at >= offset && at < offset + size && (bit < 0 || (bits >> bit & 1u));
    }
};

// What the model comes to hold that the unit is not told of, for a setter
// handed over while the model's image was `model`: the bytes of the channel,
// and of the members of its link group where the unit sets the edit in each,
// that the command does not carry, and the band-bypass bits the model copies
// over the group.
std::vector<Allowance> ModelOnly(const Request& setter, const std::vector<std::uint8_t>& model);

} // namespace randomuser

#pragma once
// Where a byte of the 2208-byte parameter image lies, by the model's own
// names (device/ModelRecords.h) and the channel numbering the windows use:
// "gain of Out3", "band 2 of In1's EQ: frequency", "mute of Dante In4".
// A difference between the unit and the editor is told in these words.
// Pure: no windows, no unit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace randomuser {

// "In1".."In8", "Dante In1".., "AUX", "EFF", "Out1".., "Dante Out1"..;
// "channel N" past them.
std::string ChannelText(unsigned ch);

// One field of the image: the bytes it takes and its name. A word of
// per-channel (or per-band) bits has its bits named one by one (BitName).
struct ImageField {
    std::size_t offset = 0;
    std::size_t size = 1;
    std::string name;
    // The bits of the word name channels or bands: BitName tells each.
    enum class Bits { None, Inputs, DanteInputs, Outputs, DanteOutputs, Bands } bits = Bits::None;
    unsigned channel = 0;  // Bits::Bands: whose bands
    bool text = false;     // a name: shown as text
};

// The field that holds image byte `offset`; past the image, one byte named
// "byte N".
ImageField FieldAt(std::size_t offset);
inline std::string ParamName(std::size_t offset) { return FieldAt(offset).name; }

// What bit `bit` of a word of bits names: "mute of In3", "bypass of band 2
// of Out1's EQ".
std::string BitName(const ImageField& field, unsigned bit);

// A difference between two images, field by field, told in the model's
// words: "gain of Out3: the unit 280, the editor 300".
struct FieldDifference {
    std::string name;
    std::size_t offset = 0;
    std::string unit, editor;  // the values, as numbers (bits: 0 or 1) or text
    int bit = -1;              // a word of bits: the bit that differs
};
std::vector<FieldDifference> ImageDifferences(const std::vector<std::uint8_t>& unit, const std::vector<std::uint8_t>& editor,
                                              std::size_t from = 0, std::size_t to = SIZE_MAX);
std::string DifferenceText(const FieldDifference& d);

} // namespace randomuser

#pragma once
// The unit's side of the parameter image: where each request writes its
// values, the 45-block parameter stream, and the stored-preset slots.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tiro::sim {

inline constexpr size_t kImageSize = 2208;
inline constexpr size_t kPresetSlotSize = 2202;  // stream bytes 0..2201 of a stored preset
inline constexpr size_t kBlockSize = 50;
inline constexpr uint8_t kLastBlock = 44;
inline constexpr size_t kPresetNameOffset = 2;
inline constexpr size_t kPresetNameSize = 14;
inline constexpr size_t kUnitInfoSize = 19;
inline constexpr int kUserPresets = 12;

using Image = std::array<uint8_t, kImageSize>;
using PresetSlot = std::array<uint8_t, kPresetSlotSize>;

// The image a new unit and a factory reset start from.
Image FactoryDefaultImage();

// Writes what one setter request carries into the image. Gain, polarity,
// mute, bands, whole-EQ bypass, crossovers, gate, FBQ, compressor and delay
// of an analog input or output reach every member of its link group, as the
// link masks in the image make it. Returns false when the request is not a
// setter, names a channel that has no such field, or is too short; the image
// is then unchanged. `groupWide` false: the channel named alone (a preset
// file loading, which carries every channel's own settings).
bool ApplySetter(Image& image, uint8_t code, std::span<const uint8_t> payload, bool groupWide = true);

// The unit's own channel copy: processing settings only, never names, route
// masks, crosspoints or link masks. Both channels must be inputs 0..7 or
// outputs 18..25; anything else changes nothing and returns false.
bool CopyChannelInImage(Image& image, uint8_t src, uint8_t dst);

// Data bytes of block `block` of a stream of `size` bytes (at most 50).
std::span<const uint8_t> StreamBlock(std::span<const uint8_t> stream, uint8_t block);

uint16_t ReadWord(std::span<const uint8_t> image, size_t offset);
void WriteWord(std::span<uint8_t> image, size_t offset, uint16_t value);

} // namespace tiro::sim

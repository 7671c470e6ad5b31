#pragma once
// What opening a preset file while connected must send, worked out from the
// file's own bytes and the command table, apart from the editor's model: a
// fault in the editor's way of sending a preset must not move what the
// random user holds it to. Pure: no windows, no unit.

#include "tests/app/randomuser/Operations.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace randomuser {

// The commands, in the order they must reach the unit (without the unit ID,
// which the frame's header carries), for a preset file's bytes: 2208 of
// them, the signature "***TIRO47V010***" first. Nothing for a file the
// editor must refuse.
std::optional<std::vector<Request>> PresetFileCommands(std::span<const std::uint8_t> file);

} // namespace randomuser

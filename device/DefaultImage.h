#pragma once

#include "device/ModelRecords.h"

#include <array>
#include <cstdint>

// The built-in "Default Preset": what a new model holds, what an equaliser
// reset returns a band to, and what the simulated unit starts from.
const PresetImage& DefaultPresetImage();

std::array<std::uint8_t, kPresetImageSize> DefaultPresetImageBytes();

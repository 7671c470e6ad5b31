#pragma once
// Typed values of the gate and compressor windows: a time into its hidden
// holder, a threshold onto its slider. A valid, changed entry moves the
// control, whose change handler stores and sends; a refused or unchanged one
// is shown again from the control with the caret at the end. The entry
// itself never stores. Each returns what the field shows afterwards, for the
// field binder (NumberField.h).

#include "platform/ui/ComCtrls.h"
#include "windows/common/NumberField.h"

#include <string>

namespace dynentry {

// Milliseconds within the holder's Min + 1 .. Max + 1; the holder keeps the
// TimeCode (ms - 1) and the field shows it + 1 without padding.
numentry::Commit CommitTime(const std::string& typed, TAdvTrackBar* holder);

// Decibels on the 0.5 dB grid, -90..+20 by text, onto a slider of half
// decibels; the field shows the slider's position with a sign.
numentry::Commit CommitThreshold(const std::string& typed, TAdvTrackBar* slider);

} // namespace dynentry

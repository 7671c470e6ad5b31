#pragma once
// One arrow step of a value that lives in a hidden holder slider beside its
// edit: the gate's times and the compressor's times and ratio. The arrow
// holds no value of its own; only the direction of a click counts.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Vendor.h"

#include <functional>
#include <string>

namespace holderstep {

// The controls of one stepped value.
struct Row {
    TAdvTrackBar* holder;
    TUpDown* arrow;
    TEdit* edit;
};

// Under the window's busy flag, so that neither the holder's change handler
// nor the arrow's own handler runs again meanwhile: moves the holder one step
// within its range, puts the arrow on the holder's position, writes the edit
// by `text` and hands the position to `store`. The store runs at an end of the
// range too, where the position did not change, so every click reaches the
// unit once. A click that finds the window busy does nothing.
void Step(int& busy, const Row& row, int direction, const std::function<std::string(int position)>& text,
          const std::function<void(int position)>& store);

} // namespace holderstep

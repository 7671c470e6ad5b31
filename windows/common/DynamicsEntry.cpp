#include "windows/common/DynamicsEntry.h"

#include "values/NumberEntry.h"
#include "windows/common/TransferCurve.h"

namespace dynentry {

numentry::Commit CommitTime(const std::string& typed, TAdvTrackBar* holder) {
    const auto ms = numentry::TimeMilliseconds(typed, holder->Min(), holder->Max());
    const bool apply = ms && *ms - 1 != holder->Position();
    if (apply) holder->SetPosition(*ms - 1);
    return {std::to_string(holder->Position() + 1), !apply};
}

numentry::Commit CommitThreshold(const std::string& typed, TAdvTrackBar* slider) {
    const auto dB = numentry::ThresholdDb(typed);
    // Unchanged means the typed value itself, before it is cut to the grid:
    // -10.55 at -10.5 dB sets the position the slider has, silently.
    const bool apply = dB && slider->Position() != *dB * 2;
    if (apply) slider->SetPosition(numentry::HalfDbPosition(*dB));
    return {transfer::ThresholdText(slider->Position()), !apply};
}

} // namespace dynentry

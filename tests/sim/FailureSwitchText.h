#pragma once
// Failure switches written as text, for tiro47-simunit's command line:
//   NAME[,code=0x13][,after=N][,times=N][,value=N][,gap=MS][,text=TEXT]
// NAME is a switch's name in any letter case (silence, delay, duplicate,
// wrongunitid, ...). `value` is the switch's number: the delay in ms, the
// wrong unit ID, the short lock answer's length, the name index, the split
// tail length. `text` is the wrong identity text and must come last, since
// it may hold commas.

#include <optional>
#include <string>

#include "tests/sim/SimFailures.h"

namespace tiro::sim {

// Nothing, with a reason in `error`, when the text is not a valid switch.
std::optional<FailureRule> ParseFailureSwitch(const std::string& text, std::string* error = nullptr);

} // namespace tiro::sim

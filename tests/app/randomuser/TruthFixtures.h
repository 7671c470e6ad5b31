#pragma once
// What the tests of the truth rules share: a clock to place frames on, a
// frame the unit received (answered or not), the rules a list of
// violations names.

#include "tests/app/randomuser/Rules.h"

#include <chrono>
#include <string>
#include <vector>

namespace randomuser::fixtures {

using namespace std::chrono_literals;

inline const Clock::time_point kT0 = Clock::time_point{} + 1s;

// A frame `ms` after kT0, answered 2 ms later unless said otherwise.
inline Frame at(int ms, std::uint8_t code, std::vector<std::uint8_t> payload = {}, bool answered = true) {
    Frame f{.at = kT0 + std::chrono::milliseconds(ms), .code = code, .payload = std::move(payload)};
    if (answered) f.answered = f.at + 2ms;
    return f;
}

// The same frame, answered by a unit that answers with a frame of another code.
inline Frame answeredOtherwise(Frame f) {
    f.otherAnswer = true;
    return f;
}

inline std::vector<std::string> rules(const std::vector<Violation>& violations) {
    std::vector<std::string> out;
    for (const Violation& v : violations) out.push_back(v.rule);
    return out;
}

} // namespace randomuser::fixtures

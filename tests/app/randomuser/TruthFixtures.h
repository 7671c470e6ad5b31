#pragma once
// What the tests of the truth rules share: a clock to place frames on, a
// frame the unit received (answered or not), the rules a list of
// violations names, and runs recorded as the random user met them.

#include "tests/app/randomuser/Confirmed.h"
#include "tests/app/randomuser/Rules.h"

#include "device/McsCommands.h"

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

// A preset file opened on a link whose unit had gone silent among the level
// polls just before: the editor handed the file over behind a poll the unit
// never answered, the link gave up and closed, and the cut was told with
// `says` (its count of settings confirmed). The same file opened earlier, on
// the link before, reached the unit whole. The random user met it where the
// silence began, whose place follows the pace of the polls.
struct FileOnASilentUnit {
    Evidence run;
    Intent earlier, opened;
};
inline FileOnASilentUnit presetFileOnASilentUnit(const std::vector<Request>& file, const std::string& says) {
    FileOnASilentUnit r;
    Evidence& e = r.run;
    e.presetFile = file;
    e.received = {at(0, CM_MCS_CONNECT)};
    for (std::size_t i = 0; i < file.size(); ++i) e.received.push_back(at(100 + static_cast<int>(i), file[i].code, file[i].payload));
    for (const Frame& f : {at(900, CM_MCS_READ_OUT_LEVEL), at(950, CM_MCS_POLL), at(2000, CM_MCS_DISCONNECT), at(3000, CM_MCS_CONNECT),
                           at(3200, CM_MCS_READ_IN_LEVEL), at(3400, CM_MCS_READ_OUT_LEVEL), at(3600, CM_MCS_READ_IN_LEVEL, {}, false),
                           at(4600, CM_MCS_READ_IN_LEVEL, {}, false), at(5600, CM_MCS_READ_IN_LEVEL, {}, false)})
        e.received.push_back(f);
    e.closures = {kT0 + 2300ms, kT0 + 10700ms};
    e.handed = {Frame{.at = kT0 - 1ms, .code = CM_MCS_CONNECT}, Frame{.at = kT0 + 2999ms, .code = CM_MCS_CONNECT}};
    for (const Request& f : file)
        e.handed.push_back(Frame{.at = kT0 + 3700ms, .code = f.code, .payload = f.payload, .step = 1, .running = OpKind::PresetFile});
    e.steps = {{kT0 + 90ms, "menu File > Open | file good.prs"}, {kT0 + 3690ms, "menu File > Open | file good.prs"}};
    e.messages = {{kT0 + 10800ms, "fmInformation: The preset file was cut: the unit " + says}};
    r.earlier = {.kind = Intent::Kind::PresetFile, .step = 0, .at = kT0 + 90ms, .what = "the preset file", .needs = file};
    r.opened = {.kind = Intent::Kind::PresetFile, .step = 1, .at = kT0 + 3690ms, .what = "the preset file", .needs = file};
    return r;
}

} // namespace randomuser::fixtures

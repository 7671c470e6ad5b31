/*
 * Turns one switch written as text, such as "delay,code=0x27,value=250", into a FailureRule. The
 * part before the first comma picks the kind by its FailureName, and a loop then reads the
 * key=value pairs from left to right into the rule. Fallbacks for the delay and the identity text
 * go in last, once it is known what the text left unset. Whatever cannot be read ends the parse at
 * once, with a reason for the caller and no rule.
 */
#include "tests/sim/FailureSwitchText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tiro::sim {

namespace {

// The parser looks names up in this list alone, so a kind missing here is refused as unknown.
constexpr Failure kAll[] = {
    Failure::Silence, Failure::Delay, Failure::Duplicate, Failure::WrongUnitId, Failure::WrongIdentity,
    Failure::ShortLockAnswer, Failure::PasswordRefused, Failure::NameIndexAbove11, Failure::NoDante,
    Failure::GarbageBefore, Failure::SplitWrites, Failure::TwoFramesInOneWrite, Failure::WrongCheckByte,
    Failure::WrongEndBytes, Failure::Disconnect, Failure::LostOnTheWay, Failure::Fast, Failure::AnswerAs,
};

std::string Lower(std::string s)
{
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The whole string must be a number within lo..hi. Base 0 reads "0x13" and "19" alike as 19, and
// "010" as octal 8. A number too large for long comes back as LONG_MAX and fails the range check.
std::optional<long> Number(const std::string& s, long lo, long hi)
{
    // strtol would read an empty string as 0, with the end pointer on the terminator.
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);  // 0x.. allowed for codes
    if (*end != '\0' || v < lo || v > hi)
        return std::nullopt;
    return v;
}

} // namespace

std::optional<FailureRule> ParseFailureSwitch(const std::string& text, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::optional<FailureRule> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto comma = text.find(',');
    const std::string name = Lower(text.substr(0, comma));
    const auto* kind = std::find_if(std::begin(kAll), std::end(kAll),
                                    [&](Failure f) { return Lower(FailureName(f)) == name; });
    if (kind == std::end(kAll))
        return fail("unknown failure '" + name + "'");
    FailureRule rule = FailureRule::On(*kind);

    // Stands on the comma before the next pair; npos, when no comma follows, ends the loop.
    size_t at = comma;
    while (at != std::string::npos) {
        const size_t start = at + 1;
        // With "delay,code,value=3" the sign found is the later one, so the key becomes
        // "code,value" and is refused below.
        const size_t eq = text.find('=', start);
        if (eq == std::string::npos)
            return fail("expected key=value after '" + text.substr(0, start) + "'");
        const std::string key = Lower(text.substr(start, eq - start));
        if (key == "text") {
            rule.text = text.substr(eq + 1);
            break;
        }
        at = text.find(',', eq);
        const std::string value = text.substr(eq + 1, at == std::string::npos ? std::string::npos : at - eq - 1);
        std::optional<long> n;
        // The number is read inside the condition, so a known key with a bad value, such as
        // code=256, falls through to the same error as an unknown key.
        if (key == "code" && (n = Number(value, 0, 255))) {
            rule.code = static_cast<uint8_t>(*n);
        } else if (key == "after" && (n = Number(value, 0, 1L << 30))) {
            rule.afterFrames = static_cast<uint64_t>(*n);
        } else if (key == "times" && (n = Number(value, -1, 1L << 30))) {
            rule.times = static_cast<int>(*n);
        } else if (key == "gap" && (n = Number(value, 0, 600000))) {
            rule.gap = std::chrono::milliseconds{*n};
        } else if (key == "value" && (n = Number(value, 0, 600000))) {
            // The kind is known by now, since the name comes first. Where the field is one byte, a
            // larger number is held at 255: 300 gives 255, not the 44 a plain cast would leave.
            switch (rule.kind) {
            case Failure::Delay: rule.delay = std::chrono::milliseconds{*n}; break;
            case Failure::WrongUnitId: rule.unitId = static_cast<uint8_t>(std::min(*n, 255L)); break;
            case Failure::ShortLockAnswer: rule.length = static_cast<size_t>(*n); break;
            case Failure::NameIndexAbove11: rule.index = static_cast<uint8_t>(std::min(*n, 255L)); break;
            case Failure::SplitWrites: rule.tail = static_cast<size_t>(*n); break;
            case Failure::AnswerAs: rule.answerCode = static_cast<uint8_t>(std::min(*n, 255L)); break;
            default: return fail(std::string(FailureName(rule.kind)) + " takes no value");
            }
        } else {
            return fail("bad '" + key + "=" + value + "'");
        }
    }
    if (rule.kind == Failure::Delay && rule.delay.count() == 0)
        rule.delay = std::chrono::milliseconds{1000};
    if (rule.kind == Failure::WrongIdentity && rule.text.empty())
        rule.text = "TIRO47 V009";
    return rule;
}

} // namespace tiro::sim

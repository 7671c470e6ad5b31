/*
 * Turns slider positions into display text through FormatValue, and moves the effect records to
 * and from four-word arrays in one fixed field order.
 */
#include "windows/routing/EffectTexts.h"

#include <cstdio>

namespace effect {

std::string ReverbTimeText(int position) {
    const int b = position + 1;
    // The time is kept as a 32-bit float, as the unit's table gives it.
    const float ms = static_cast<float>(b * b * 0.1);
    char text[32];
    // b * b is itself the digit after the point: below 1 ms b is at most 3, so position 1 gives
    // "0.4 ms".
    if (ms < 1.0f) std::snprintf(text, sizeof text, "0.%d ms", b * b);
    else if (ms < 1000.0f) std::snprintf(text, sizeof text, "%d ms", static_cast<int>(ms));
    else std::snprintf(text, sizeof text, "%1.2f s", ms * 0.001);
    return text;
}

std::string FormatValue(ValueText rule, int position) {
    switch (rule) {
    case ValueText::Plain: return std::to_string(position);
    case ValueText::Milliseconds: return std::to_string(position) + " ms";
    case ValueText::ReverbTime: return ReverbTimeText(position);
    }
    // A rule outside the three enumerators gives empty text.
    return {};
}

Words WordsOf(const EchoParams& e) { return {e.Predelay, e.Delay, e.Repeat, e.Gain}; }
Words WordsOf(const ReverbParams& r) { return {r.Predelay, r.Reflect, r.Time, r.Gain}; }
EchoParams EchoOf(const Words& w) { return {w[0], w[1], w[2], w[3]}; }
ReverbParams ReverbOf(const Words& w) { return {w[0], w[1], w[2], w[3]}; }

} // namespace effect

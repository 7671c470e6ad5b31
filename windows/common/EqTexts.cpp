#include "windows/common/EqTexts.h"

#include <cstdio>

namespace eqtext {

namespace {
std::string format(const char* fmt, double v) {
    char text[64];
    std::snprintf(text, sizeof text, fmt, v);
    return text;
}
} // namespace

std::string Frequency(double hz) { return hz >= 1000.0 ? format("%1.2fK", hz * 0.001) : format("%1.1f", hz); }

std::string StepFrequency(double hz) { return hz >= 1000.0 ? format("%1.2fK", hz * 0.001) : format(" %1.1f", hz); }

// A negative zero (a typed "-0.05" cut to no tenths) counts as zero.
std::string Gain(double dB) { return dB >= 0.0 ? format("+%1.1f", dB + 0.0) : format("%1.1f", dB); }

std::string Q(double q) { return format("%1.2f", q); }

} // namespace eqtext

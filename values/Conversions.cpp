#include "values/Conversions.h"

#include "device/AnsiText.h"

#include <cmath>
#include <cstdio>

namespace conv {

namespace {

// Keeps a step count where it has an integer, so a huge typed value still
// gives a code the callers can clamp. Far beyond any code either way.
constexpr double kStepLimit = 1e6;

double limitSteps(double v) {
    if (v > kStepLimit) return kStepLimit;
    if (v < -kStepLimit) return -kStepLimit;
    return v;
}

// Fields are 16-bit words; unsigned arithmetic keeps the low 16 bits of any
// value without an overflow.
std::uint16_t fieldWord(int which, int value) {
    const unsigned offset = which == 0 ? static_cast<unsigned>(kThresholdOffset) : 0u;
    return static_cast<std::uint16_t>(static_cast<unsigned>(value) + offset);
}

} // namespace

int RoundQSteps(double n) {
    n = limitSteps(n);
    // The digit after the point decides, also for the negative counts of a
    // Q above 128: -1.6 goes to -0.6 and so to 0.
    if (std::fabs(n - std::trunc(n)) >= 0.5) n += 1.0;
    return static_cast<int>(std::trunc(n));
}

int RoundFreqSteps(double x) {
    x = limitSteps(x);
    const int i = static_cast<int>(std::trunc(x));
    return x - i > 0.5 ? i + 1 : i;
}

int QToCode(double q) {
    // A typed Q of 0 (or a negative or unreadable one) has no logarithm; the
    // widest setting is the nearest meaning. An infinite Q is as narrow as
    // the unit goes.
    if (!(q > 0.0)) return 0;
    if (std::isinf(q)) return kMaxQCode;
    const double n = std::log(kQReference / q) / std::log(kQStepRatio);
    // A Q so small that 128 / q overflows: widest again.
    if (!std::isfinite(n)) return 0;
    return kMaxQCode - RoundQSteps(n);
}

int PeqGainToCode(double dB) {
    // An unreadable gain means no change from flat.
    if (std::isnan(dB)) return kPeqGainCodeOffset;
    const double tenths = limitSteps(dB * 10.0);
    return static_cast<int>(std::trunc(tenths)) + kPeqGainCodeOffset;
}

double PeqCodeToGain(int code) { return (code - kPeqGainCodeOffset) * 0.1; }

int FreqToIndex(double hz) {
    // No logarithm for 0, a negative or an unreadable frequency: the lowest
    // index. An infinite one lies past the top; the callers clamp to 300.
    if (!(hz > 0.0)) return 0;
    if (std::isinf(hz)) return 300;
    const double x = std::log(hz * 0.001) / std::log(kFreqStepRatio) + kFreqIndexOf1kHz;
    return RoundFreqSteps(x);
}

double IndexToFreq(int index) { return 1000.0 * std::pow(kFreqStepRatio, index - kFreqIndexOf1kHz); }

std::string FormatGain(int position, int /*mode*/) {
    char text[32];
    if (position >= 0) {
        std::snprintf(text, sizeof text, "+%3.1f", position * 0.1);
        return text;
    }
    // Widened first: the negation of the smallest int has no int.
    const double x = -static_cast<double>(position);
    // The GainCode scale: tenths of a decibel down to -20 dB, half decibels below.
    const float m = static_cast<float>(x <= 200 ? x * 0.1 : 20 + (x - 200) * 0.5);
    std::snprintf(text, sizeof text, "-%3.1f", m);
    return text;
}

bool SetCompField(CompParams& params, int which, int value) {
    const auto word = fieldWord(which, value);
    switch (which) {
    case 0: params.Threshold = word; return true;
    case 1: params.Attack = word; return true;
    case 2: params.Release = word; return true;
    case 3: params.Ratio = word; return true;
    default: return false;
    }
}

bool SetGateField(GateParams& params, int which, int value) {
    const auto word = fieldWord(which, value);
    switch (which) {
    case 0: params.Threshold = word; return true;
    case 1: params.Attack = word; return true;
    case 2: params.Release = word; return true;
    case 3: params.Hold = word; return true;
    default: return false;
    }
}

std::string WideToAnsi(std::string_view text) {
    const std::vector<std::uint8_t> bytes = ansi::FromUtf8(text);
    return std::string(bytes.begin(), bytes.end());
}

bool IsNumberText(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
    return true;
}

} // namespace conv

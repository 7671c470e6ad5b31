#include "controls/BandTableText.h"

#include "dsp/BandConversions.h"
#include "values/NumberEntry.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

using numentry::LeadingNumber;

namespace bandtext {

namespace {

// The fields are read back with a point, so they are written with one
// whatever numeric locale the program runs under.
std::string Printf(const char* format, double v)
{
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    char buf[96];
    std::snprintf(buf, sizeof buf, format, v);
    uselocale(previous);
    return buf;
}

} // namespace

std::string FormatFrequency(double hz)
{
    hz = std::clamp(hz, -1e12, 1e12);
    return hz >= 1000.0 ? Printf("%4.2fKHz", hz / 1000.0) : Printf("%4.1fHz", hz);
}

std::string FormatQ(int qCode)
{
    return Printf("%1.2f", dsp::QTable[std::clamp(qCode, 0, dsp::kMaxQCode)]);
}

std::string FormatGain(double db)
{
    return Printf("%1.1fdB", std::clamp(db, -1e9, 1e9));
}

std::string FormatGeneral(double v)
{
    if (!std::isfinite(v))
        return "0";
    v = std::clamp(v, -1e15, 1e15);
    // Enough decimals for 15 significant digits; what is smaller than the
    // last of 30 decimals is nothing in a field.
    const int magnitude = v == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(v))));
    const int decimals = std::clamp(14 - magnitude, 0, 30);
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    std::string s = Printf(format, v);
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

std::string FormatGeneralGain(double db) { return FormatGeneral(db) + "dB"; }

namespace {

// Rounded to three significant digits, halves away from zero.
double ThreeSignificant(double v)
{
    if (v == 0)
        return 0;
    const double scale = std::pow(10.0, 2 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
    return std::round(v * scale) / scale;
}

std::string OffsetText(double n, OffsetDigits digits)
{
    switch (digits) {
    case OffsetDigits::TwoDecimals: return Printf("%1.2f", n);
    case OffsetDigits::ThreeSignificant: return Printf("%1.2f", ThreeSignificant(n));
    case OffsetDigits::FifteenSignificant: return FormatGeneral(n);
    }
    return Printf("%1.2f", n);
}

} // namespace

int SnapFrequencyOffset(double hz, OffsetDigits digits)
{
    if (!(hz > 0.0) || !std::isfinite(hz))
        return -170;
    double n = std::log(hz / 1000.0) / std::log(dsp::FreqRatio);
    n = std::clamp(n, -100000.0, 100000.0);
    const std::string s = OffsetText(n, digits);
    const auto dot = s.find('.');
    int whole = static_cast<int>(std::strtol(s.substr(0, dot).c_str(), nullptr, 10));
    // The step away from zero goes onto the whole part of the written text.
    // Writing n + 1 anew would round it again: at three digits 9.968 gives
    // 10.97 and then 11.0, and at fifteen -0.9999999999999994 (977 Hz, a
    // grid frequency) gives -2.
    if (dot != std::string::npos && dot + 1 < s.size() && s[dot + 1] > '5')
        whole += s.front() == '-' ? -1 : 1;
    return whole;
}

int TruncateGainTenths(double db)
{
    if (std::isnan(db))
        return 0;
    const double product = std::clamp(db * 10, -1e6, 1e6);
    return static_cast<int>(product);
}

int TruncateHalfSteps(double db)
{
    if (std::isnan(db))
        return 0;
    return static_cast<int>(std::clamp(db * 2, -1e6, 1e6));
}

int RoundGainTenths(double db)
{
    if (std::isnan(db))
        return 0;
    const int t = static_cast<int>(std::clamp(db * 100, -1e7, 1e7));
    int tenths = t / 10;
    const int rest = t - 10 * tenths;
    if (rest > 5)
        ++tenths;
    else if (rest < -5)
        --tenths;
    return tenths;
}

namespace {

// The common refusals of a frequency or Q entry: the equaliser fields' own,
// and a lone zero.
bool PlainNumberText(const std::string& text)
{
    return text != "0" && numentry::CharactersPass(text, numentry::kFrequencyCharacters);
}

// The band tables' gain cells take no plus sign; some no comma either.
constexpr numentry::Characters kGainCharacters{"0123456789.,-", ".-", numentry::kRefusedSignOrPoint};
constexpr numentry::Characters kPlainGainCharacters{"0123456789.-", ".-", numentry::kRefusedSignOrPoint};

} // namespace

std::optional<int> ParseTypedFrequency(std::string text)
{
    // A unit anywhere in the text takes the last two characters with it,
    // as the field has always treated "1kHz" and "20 HZ"-like entries.
    const numentry::KiloText cut =
        numentry::CutKiloLetters(numentry::CutUnitWords(std::move(text), numentry::kHertzWords));
    if (!PlainNumberText(cut.text))
        return std::nullopt;
    return std::clamp(dsp::BandFreqToIndex(LeadingNumber(cut.text), cut.kilo ? 1 : 0), 0, dsp::kMaxFreqIndex);
}

std::optional<int> ParseTypedQ(const std::string& text, bool onExit)
{
    if (!PlainNumberText(text))
        return std::nullopt;
    double q = LeadingNumber(text);
    if (onExit) {
        if (q > 128)
            q = 128;
        if (q <= 0.4)
            q = 0.4;
    }
    return std::clamp(dsp::BandQToCode(q), 0, dsp::kMaxQCode);
}

std::optional<int> ParseTypedGain(std::string text)
{
    text = numentry::CutUnitWords(std::move(text), numentry::kEqDecibelWords);
    if (!numentry::CharactersPass(text, kGainCharacters))
        return std::nullopt;
    const auto oneDecimal = numentry::KeepOneDecimal(std::move(text));
    if (!oneDecimal)
        return std::nullopt;
    double db = std::clamp(LeadingNumber(*oneDecimal), -12.0, 12.0);
    // Single precision, as the field has always multiplied: -0.7 gives -7.
    const float tenths = static_cast<float>(db) * 10.0f;
    return static_cast<int>(tenths);
}

std::optional<int> ParseTypedHalfGain(std::string text, bool plainNumber)
{
    text = numentry::CutUnitWords(std::move(text), numentry::kEqDecibelWords);
    if (!numentry::CharactersPass(text, plainNumber ? kPlainGainCharacters : kGainCharacters))
        return std::nullopt;
    // Further decimals cannot move a truncated half-dB step.
    auto half = numentry::HalfDecibel(std::move(text), numentry::AboveFive::CutAfterDigit);
    if (!half)
        return std::nullopt;
    // A plain field reads the whole text as a number ("1-2" is refused).
    const std::optional<double> typed = plainNumber ? numentry::StrictNumber(*half) : LeadingNumber(*half);
    if (!typed)
        return std::nullopt;
    return static_cast<int>(std::clamp(*typed, -12.0, 12.0) * 2);
}

} // namespace bandtext

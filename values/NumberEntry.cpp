/*
 * Turns the text typed into number fields into decibels, grid indices, slider positions,
 * milliseconds or samples, or into nothing when the text is refused. Most fields go through
 * ReadEntry, which cuts, checks, reads and clamps the text as a NumberKind tells it; thin
 * functions then convert the number to the field's own scale. The ratio field has its own path,
 * RatioValue and then RatioIndex, because of its colon form. The steps work on the text rather
 * than the number, so their order decides what is accepted. Nothing here keeps state between
 * calls.
 */
#include "values/NumberEntry.h"

#include "values/Conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace numentry {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The callers have already found the word in the text, so it is long enough; the minimum also
// keeps the subtraction from wrapping below zero.
void DropLast(std::string& text, size_t n) { text.erase(text.size() - std::min(n, text.size())); }

// Digits with at most one point and at least one digit, no sign. Read with
// std::from_chars, which knows no locale: strtod would stop at the '.' on a
// decimal-comma desktop.
double UnsignedNumber(std::string_view digits)
{
    // The text must not be empty, since front() and back() are used on it; both callers have seen
    // a digit first. ".5" is read as "0.5" and "5." as "5".
    std::string plain(digits);
    if (plain.front() == '.')
        plain.insert(plain.begin(), '0');
    if (plain.back() == '.')
        plain.pop_back();
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value,
                                           std::chars_format::fixed);
    // On this error from_chars leaves value untouched, so it would still be 0 for a huge number.
    if (ec == std::errc::result_out_of_range) {
        // The fields have no length limit. A whole part of some 309 digits is
        // beyond a double: infinite, which every clamp ends at its top. A
        // fraction too small for one is kept as the smallest number, not as a
        // zero the frequency and Q fields would refuse.
        const std::string_view whole = std::string_view(plain).substr(0, plain.find('.'));
        // Leading zeros do not make a number large: only a digit other than 0 before the point
        // does.
        const bool large = whole.find_first_not_of('0') != std::string_view::npos;
        return large ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::denorm_min();
    }
    return value;
}

// Length of the digits-and-one-point run at the start of text, and whether
// it holds a digit.
struct NumberRun {
    size_t length = 0;
    bool digits = false;
};

// A second point ends the run, so "1.2.3" has length 3. A lone "." has length 1 but no digit,
// which is why the callers test digits and not the length.
NumberRun RunAt(std::string_view text)
{
    NumberRun run;
    bool point = false;
    for (; run.length < text.size(); ++run.length) {
        const char c = text[run.length];
        if (IsDigit(c))
            run.digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    return run;
}

size_t SignLength(std::string_view text) { return !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0; }

// Needs a text that is not empty; the callers have found a digit in it by then.
double Signed(std::string_view text, double magnitude) { return text[0] == '-' ? -magnitude : magnitude; }

std::optional<double> Read(Reader reader, std::string_view text)
{
    switch (reader) {
    case Reader::Leading:
        return LeadingNumber(text);
    case Reader::Strict:
        return StrictNumber(text);
    case Reader::Whole:
        // A signed 32-bit number fits a double exactly, so widening it loses nothing.
        if (const auto v = WholeNumber(text))
            return *v;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::string CutUnitWords(std::string text, Words words)
{
    // Each word is looked for in the text as the earlier words left it. What is cut need not be
    // the word: "5Hzx" becomes "5H", and the H is then refused by CharactersPass.
    for (const std::string_view word : words)
        if (text.find(word) != std::string::npos)
            DropLast(text, word.size());
    return text;
}

KiloText CutKiloLetters(std::string text)
{
    KiloText result;
    // The order matters: "1Kk" loses both letters and gives "1", but "2kK" loses only the K and
    // keeps a "k" that CharactersPass refuses. Two cuts still mean one factor of 1000.
    for (const char letter : {'k', 'K'})
        if (text.find(letter) != std::string::npos) {
            DropLast(text, 1);
            result.kilo = true;
        }
    result.text = std::move(text);
    return result;
}

bool CharactersPass(std::string_view text, const Characters& rule)
{
    if (text.empty() || std::ranges::find(rule.refused, text) != rule.refused.end())
        return false;
    if (text.find_first_not_of(rule.allowed) != std::string_view::npos)
        return false;
    // A plus sign is in no kind's atMostOne list, and the place of a sign is not checked here.
    // "5-" passes for a gain, and the reader decides: leading reads 5, strict refuses.
    return std::ranges::all_of(rule.atMostOne, [text](char c) { return std::ranges::count(text, c) <= 1; });
}

double LeadingNumber(std::string_view text)
{
    const size_t sign = SignLength(text);
    const NumberRun run = RunAt(text.substr(sign));
    // This zero is not an error by itself. A lone "+" sets an equaliser gain of 0 dB, while the
    // frequency and Q kinds refuse it through zeroRefused.
    if (!run.digits)
        return 0.0;
    return Signed(text, UnsignedNumber(text.substr(sign, run.length)));
}

std::optional<double> StrictNumber(std::string_view text)
{
    const size_t sign = SignLength(text);
    const NumberRun run = RunAt(text.substr(sign));
    // Anything after the run, such as a second point or a late sign, makes the lengths differ and
    // refuses the text.
    if (!run.digits || sign + run.length != text.size())
        return std::nullopt;
    return Signed(text, UnsignedNumber(text.substr(sign)));
}

std::optional<std::int32_t> WholeNumber(std::string_view text)
{
    const size_t sign = SignLength(text);
    const std::string_view digits = text.substr(sign);
    if (digits.empty() || !std::ranges::all_of(digits, IsDigit))
        return std::nullopt;
    // Read with its sign, so that -2147483648 is in range and 2147483648 is not.
    std::string number(digits);
    // Only the minus is put back, because from_chars does not accept a leading plus.
    if (text[0] == '-')
        number.insert(number.begin(), '-');
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> KeepOneDecimal(std::string text)
{
    const size_t point = text.find('.');
    if (point == std::string::npos)
        return text;
    // Only the presence of a character is checked, not that it is a digit: "1.," is kept, and the
    // reader called afterwards judges it.
    if (point + 1 >= text.size())
        return std::nullopt;
    text.erase(point + 2);
    return text;
}

std::optional<std::string> HalfDecibel(std::string text, AboveFive above)
{
    const size_t point = text.find('.');
    if (point == std::string::npos)
        return text;
    if (point + 1 >= text.size() || !IsDigit(text[point + 1]))
        return std::nullopt;
    const int d = text[point + 1] - '0';
    if (d < 5) {
        // ".3" and "-.3" are refused here because no digit stands before the point; "-0.3" gives
        // "0".
        const auto whole = WholeNumber(std::string_view(text).substr(0, point));
        if (!whole)
            return std::nullopt;
        return std::to_string(*whole);
    }
    if (d > 5) {
        text.erase(point + 2);
        if (above == AboveFive::MakeFive)
            text.back() = '5';
    }
    return text;
}

std::string ClampByText(std::string text, double value, const TextBounds& bounds)
{
    // A value equal to a bound keeps its typed text. An infinite reading ends at the high text.
    if (value < bounds.low)
        return std::string(bounds.lowText);
    if (value > bounds.high)
        return std::string(bounds.highText);
    return text;
}

std::optional<Reading> ReadEntry(const NumberKind& kind, std::string text)
{
    text = CutUnitWords(std::move(text), kind.words);
    bool kilo = false;
    // The hertz word has to go first: "1.5kHz" becomes "1.5k", then "1.5" with kilo set.
    if (kind.kilo) {
        KiloText cut = CutKiloLetters(std::move(text));
        text = std::move(cut.text);
        kilo = cut.kilo;
    }
    if (!CharactersPass(text, kind.characters))
        return std::nullopt;
    // Cutting decimals can remove a bad ending, so this check must come before it. "-5.25+" is
    // refused as an input gain, while a crosspoint cuts it to "-5.2" and takes it.
    if (kind.readsBeforeDecimals && !Read(kind.reader, text))
        return std::nullopt;

    // From here on only cut is used; the cases below may move text away.
    std::optional<std::string> cut = text;
    switch (kind.decimals) {
    case Decimals::AsTyped:
        break;
    case Decimals::KeepOne:
        cut = KeepOneDecimal(std::move(text));
        break;
    case Decimals::KeepOneHalfDbBelowMinus20:
        cut = KeepOneDecimal(std::move(text));
        if (cut) {
            const auto v = Read(kind.reader, *cut);
            if (!v)
                return std::nullopt;
            // The test sees the text after the cut to one decimal: "-20.04" is "-20.0" and stays,
            // while "-20.3" is below -20 and becomes "-20".
            if (*v < -20.0)
                cut = HalfDecibel(std::move(*cut), AboveFive::MakeFive);
        }
        break;
    case Decimals::HalfDb:
        cut = HalfDecibel(std::move(text), AboveFive::CutAfterDigit);
        break;
    }
    if (!cut)
        return std::nullopt;

    auto value = Read(kind.reader, *cut);
    if (!value || (kind.zeroRefused && *value == 0.0))
        return std::nullopt;
    if (kind.bounds) {
        *cut = ClampByText(std::move(*cut), *value, *kind.bounds);
        // Reading again keeps number and text in step: an equaliser gain of "15" gives "12" and
        // 12. The result is used unchecked below, so a kind's bound texts must be readable by its
        // own reader.
        value = Read(kind.reader, *cut);
    }
    // The factor applies to the number only; the text stays in kilohertz, so "1.5k" gives 1500
    // with "1.5".
    return Reading{kilo ? *value * 1000.0 : *value, std::move(*cut)};
}

std::optional<int> EqFrequencyIndex(std::string text)
{
    const auto r = ReadEntry(kEqFrequency, std::move(text));
    // A comma is allowed but ends the number, so "1,5k" is read as 1000 Hz and gives index 170.
    if (!r)
        return std::nullopt;
    // FreqToIndex takes an infinite frequency as the top of the grid.
    return std::clamp(conv::FreqToIndex(r->value), 0, 300);
}

std::optional<double> EqGainDb(std::string text)
{
    const auto r = ReadEntry(kEqGain, std::move(text));
    if (!r)
        return std::nullopt;
    return r->value;
}

std::optional<int> EqQCode(std::string text)
{
    const auto r = ReadEntry(kEqQ, std::move(text));
    if (!r)
        return std::nullopt;
    // A Q above 128 gives a code above 100: Q 200 comes to 106 and is held at 100.
    return std::clamp(conv::QToCode(r->value), 0, conv::kMaxQCode);
}

namespace {

// Tenths of a dB to the gain position: tenths down to -20 dB, half decibels
// below (a text below -20 dB holds whole or half decibels only).
std::optional<int> GainPosition(const NumberKind& kind, std::string text)
{
    const auto r = ReadEntry(kind, std::move(text));
    if (!r)
        return std::nullopt;
    // One decimal at most and clamped, so the tenths are whole and small.
    const int n = static_cast<int>(std::lround(r->value * 10.0));
    // Below -200 the tenths are multiples of 5, so the division is exact. -25.5 dB is -255 tenths
    // and gives -55 / 5 - 200 = -211; -60 dB gives -280.
    return n < -200 ? (n + 200) / 5 - 200 : n;
}

} // namespace

std::optional<int> CrosspointPosition(std::string text) { return GainPosition(kCrosspoint, std::move(text)); }

std::optional<int> InputGainPosition(std::string text) { return GainPosition(kInputGain, std::move(text)); }

std::optional<double> ThresholdDb(std::string text)
{
    const auto r = ReadEntry(kThreshold, std::move(text));
    if (!r)
        return std::nullopt;
    return r->value;
}

// Truncation drops what the text rule left off the half-decibel grid: "-10.75" is read as -10.7,
// doubled to -21.4 and set as -21, which is -10.5 dB. The clamp keeps the cast within an int.
int HalfDbPosition(double dB) { return static_cast<int>(std::trunc(std::clamp(dB, -1e6, 1e6) * 2.0)); }

std::optional<int> TimeMilliseconds(std::string text, int holderMin, int holderMax)
{
    // The bounds hold only views of these two strings, so both must live until ReadEntry returns.
    const std::string low = std::to_string(holderMin + 1);
    const std::string high = std::to_string(holderMax + 1);
    // A copy, so the shared kTime stays without bounds. With a holder of 0 to 99 the range is 1 to
    // 100, and "250ms" gives 100.
    NumberKind kind = kTime;
    kind.bounds = TextBounds{static_cast<double>(holderMin + 1), low, static_cast<double>(holderMax + 1), high};
    const auto r = ReadEntry(kind, std::move(text));
    if (!r)
        return std::nullopt;
    return static_cast<int>(r->value);
}

namespace {

const NumberKind& DelayKind(DelayUnit unit)
{
    switch (unit) {
    case DelayUnit::Metres:
        return kDelayMetres;
    case DelayUnit::Feet:
        return kDelayFeet;
    case DelayUnit::Milliseconds:
        break;
    }
    return kDelayMs;
}

} // namespace

std::optional<double> DelayValue(std::string text, DelayUnit unit)
{
    const auto r = ReadEntry(DelayKind(unit), std::move(text));
    if (!r)
        return std::nullopt;
    return r->value;
}

int DelaySamples(double value, DelayUnit unit)
{
    constexpr int kMaxSamples = 32640;
    // Negative delays become 0, and the upper limit keeps the products below small enough for an
    // int.
    const double v = std::clamp(value, 0.0, 1e6);
    // x and ten times x, each computed straight from the value, as the
    // window has always rounded: 0.03125 ms (1.5 samples) gives 1.
    double x = 0;
    double tenX = 0;
    switch (unit) {
    case DelayUnit::Milliseconds:
        x = v * 48;
        tenX = v * 480;
        break;
    case DelayUnit::Metres:
        // Dividing metres by 343.5 gives seconds: 233.580 m is 0.68 s, or 32640 samples, the same
        // top as 680 ms.
        x = v / 343.5 * 48 * 1000;
        tenX = v / 343.5 * 480 * 1000;
        break;
    case DelayUnit::Feet: {
        const long double footInMetres = 0.30480370641307L;
        x = static_cast<double>(v * 48 * 1000 / 343.5 * footInMetres);
        tenX = static_cast<double>(v * 480 * 1000 / 343.5 * footInMetres);
        break;
    }
    }
    int s = static_cast<int>(std::trunc(std::min(x, 1e6)));
    // Compares the remaining tenths of a sample with 5. For 0.04 ms x is 1.92, so s is 1 and 19.2
    // - 10 = 9.2 moves it up to 2.
    if (tenX - 10.0 * s > 5)
        ++s;
    return std::clamp(s, 0, kMaxSamples);
}

std::optional<double> RatioValue(const std::string& typed)
{
    const std::string entry = CutUnitWords(typed, kDecibelWords);
    if (!CharactersPass(entry, kRatioCharacters))
        return std::nullopt;
    std::string_view number = entry;
    if (entry.find(':') != std::string::npos) {
        // "1:4": the number is the typed text from its third character on,
        // unit word and all; a colon elsewhere stays in it and is refused.
        if (entry[0] != '1')
            return std::nullopt;
        // Because the typed text is used, "1:4dB" leaves "4dB" and is refused, although "4dB"
        // alone reads as 4. "10:4" leaves ":4", refused as well.
        number = typed.size() > 2 ? std::string_view(typed).substr(2) : std::string_view();
    }
    // StrictNumber would accept a sign or a last point, so both are ruled out before it is called.
    if (number.empty() || number.back() == '.' || SignLength(number) != 0)
        return std::nullopt;
    return StrictNumber(number);
}

int RatioIndex(double x, std::span<const double> tableNumbers)
{
    // A ratio between two entries goes to the higher one. The table must be in ascending order for
    // that; with 1.0 and 2.0, 1.5 gives 1 and 3 gives 2, so callers must allow for an index past
    // the end.
    const auto it = std::ranges::find_if(tableNumbers, [x](double n) { return x <= n; });
    return static_cast<int>(it - tableNumbers.begin());
}

} // namespace numentry

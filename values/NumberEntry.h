#pragma once
// Typed numbers in edit fields. Every number field of the editor commits the
// same way (Enter or leaving the field), but each kind of field cleans and
// reads its text with its own choice of a few small steps:
//
//   1. unit words     a word of the field's list found anywhere cuts as many
//                     characters as it has from the END of the text
//   2. characters     the field's set only, at most one '.' (and one '-' or
//                     ':'), and a few whole texts refused
//   3. reader         leading, strict or whole (below); '.' is always the
//                     decimal point, whatever the desktop's locale
//   4. decimals       keep one, or the half-decibel rule
//   5. clamp by text  out-of-range values become the bound's text
//   6. re-show        a refused text shows the stored value again with the
//                     caret at the end (the field binder, NumberField.h)
//
// The kinds below compose these steps; a window names its field's kind and
// keeps only what is its own: the unchanged test, storing and sending, and
// the text of its stored value. No controls here, so all of it is tested as
// tables, also under the sanitizers.
//
//   kind              words            chars      reader   decimals              clamp
//   EqFrequency       HZ Hz hZ hz, k K 0-9 . ,    leading  -                     FreqIndex 0..300 (zero refused)
//   EqGain            DB Db dB db      0-9 . , -+ leading  one                   "-12" / "12"
//   EqQ               -                0-9 . ,    leading  -                     QCode 0..100 (zero refused)
//   Crosspoint        dB DB db Db      0-9 . - +  strict   one, half-dB < -20    "-60" / "0"
//   InputGain         dB DB db Db      0-9 . - +  strict*  one, half-dB < -20    "-60" / "12"
//   Threshold         dB DB db Db      0-9 . - +  strict   half-dB               "-90" / "20"
//   Time              ms Ms mS MS      0-9 .      whole    -                     holder Min+1 .. Max+1
//   Delay (ms, m, ft) ms..; m M; ft..  0-9 . - +  strict   -                     "0" / "680", "233.580", "766.329"
//   Ratio             dB DB db Db      0-9 : .    colon rule, digits, no last point   RatioIndex by table
//   (* the whole text must read before its decimals are cut)

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace numentry {

// ---- 1. Unit words ------------------------------------------------------

using Words = std::span<const std::string_view>;

inline constexpr std::string_view kHertzWords[] = {"HZ", "Hz", "hZ", "hz"};
// The equaliser gain fields try the decibel cases in this order...
inline constexpr std::string_view kEqDecibelWords[] = {"DB", "Db", "dB", "db"};
// ...the matrix, gain, gate, compressor and ratio fields in this one.
inline constexpr std::string_view kDecibelWords[] = {"dB", "DB", "db", "Db"};
inline constexpr std::string_view kMillisecondWords[] = {"ms", "Ms", "mS", "MS"};
inline constexpr std::string_view kMetreWords[] = {"m", "M"};
inline constexpr std::string_view kFootWords[] = {"ft", "Ft", "fT", "FT"};

// Each word, in the list's order and once, that occurs anywhere in the text
// as cut so far (case-sensitive) removes as many characters as it has from
// the end of the text, whatever they are: "-12dbdB" gives "-12", "1ms2"
// gives "1m", "20msms" gives "20ms".
std::string CutUnitWords(std::string text, Words words);

// Frequency fields, after their hertz words: "k" and then "K", each found
// anywhere, cut one character from the end and mark the text as kilohertz.
struct KiloText {
    std::string text;
    bool kilo = false;
};
KiloText CutKiloLetters(std::string text);

// ---- 2. Characters ------------------------------------------------------

struct Characters {
    std::string_view allowed;            // every character must be one of these
    std::string_view atMostOne;          // each of these may occur once at most
    std::span<const std::string_view> refused;  // whole texts refused ("" always is)
};

inline constexpr std::string_view kRefusedPoint[] = {"", "."};
inline constexpr std::string_view kRefusedSignOrPoint[] = {"", "-", "."};
inline constexpr std::string_view kRefusedColonOrPoint[] = {"", ":", "."};
inline constexpr std::string_view kRefusedEmpty[] = {""};

inline constexpr Characters kFrequencyCharacters{"0123456789.,", ".", kRefusedPoint};
inline constexpr Characters kEqGainCharacters{"0123456789.,-+", ".-", kRefusedSignOrPoint};
inline constexpr Characters kSignedCharacters{"0123456789.-+", ".-", kRefusedSignOrPoint};
// The time fields count no points; the whole reader refuses any.
inline constexpr Characters kTimeCharacters{"0123456789.", "", kRefusedEmpty};
inline constexpr Characters kRatioCharacters{"0123456789:.", ".:", kRefusedColonOrPoint};

bool CharactersPass(std::string_view text, const Characters& rule);

// ---- 3. Readers ('.' is the decimal point on every desktop) --------------

// (a) The number the text starts with: an optional sign, then digits with at
// most one point, read as far as they go; 0 when there are no digits there.
// "1,5" is 1, "1-" is 1, "+" is 0. A number too large for a double (some 309
// digits) is infinite, so that the fields' clamps end it at their top.
double LeadingNumber(std::string_view text);

// (b) The whole text is an optional sign and digits with at most one point
// and at least one digit: "-.5", ".7" and "5." read; "1-", "+", "+-5" do not.
std::optional<double> StrictNumber(std::string_view text);

// (c) The whole text is an optional sign and digits, within signed 32 bits.
std::optional<std::int32_t> WholeNumber(std::string_view text);

// ---- 4. Decimals --------------------------------------------------------

// Keep one decimal: a character must follow the point, and the text is cut
// right after it ("1.29" gives "1.2", "5." is refused). A text without a
// point is kept.
std::optional<std::string> KeepOneDecimal(std::string text);

// The half-decibel rule on the first character d after the point (a digit,
// else refused; a text without a point is kept): below 5 the whole-number
// part, read by the whole reader (refused when there is none) and written
// back plainly ("-25.3" gives "-25", "+7.2" gives "7"); 5 keeps the text;
// above 5 either cuts after d ("-10.75" gives "-10.7") or makes d a 5
// ("-25.7" gives "-25.5").
enum class AboveFive { CutAfterDigit, MakeFive };
std::optional<std::string> HalfDecibel(std::string text, AboveFive above);

// ---- 5. Clamp by text ---------------------------------------------------

struct TextBounds {
    double low;
    std::string_view lowText;
    double high;
    std::string_view highText;
};

// Below the low bound the low text, else above the high bound the high text;
// the text itself otherwise.
std::string ClampByText(std::string text, double value, const TextBounds& bounds);

// ---- Field kinds --------------------------------------------------------

enum class Reader { Leading, Strict, Whole };
enum class Decimals { AsTyped, KeepOne, KeepOneHalfDbBelowMinus20, HalfDb };

struct NumberKind {
    Words words;
    bool kilo = false;  // then "k", "K" (frequency fields)
    Characters characters;
    Reader reader = Reader::Leading;
    bool zeroRefused = false;
    bool readsBeforeDecimals = false;  // the whole text must read before the decimals are cut
    Decimals decimals = Decimals::AsTyped;
    std::optional<TextBounds> bounds;
};

// A text a field takes: its number (times 1000 after a kilo letter) and the
// text it was read from after the decimals and the clamp.
struct Reading {
    double value = 0;
    std::string text;
};

// Runs the kind's steps 1 to 5 on a typed text; nothing when it is refused.
std::optional<Reading> ReadEntry(const NumberKind& kind, std::string text);

inline const NumberKind kEqFrequency{
    .words = kHertzWords, .kilo = true, .characters = kFrequencyCharacters, .zeroRefused = true};
inline const NumberKind kEqGain{.words = kEqDecibelWords,
                                .characters = kEqGainCharacters,
                                .decimals = Decimals::KeepOne,
                                .bounds = TextBounds{-12, "-12", 12, "12"}};
inline const NumberKind kEqQ{.characters = kFrequencyCharacters, .zeroRefused = true};
inline const NumberKind kCrosspoint{.words = kDecibelWords,
                                    .characters = kSignedCharacters,
                                    .reader = Reader::Strict,
                                    .decimals = Decimals::KeepOneHalfDbBelowMinus20,
                                    .bounds = TextBounds{-60, "-60", 0, "0"}};
inline const NumberKind kInputGain{.words = kDecibelWords,
                                   .characters = kSignedCharacters,
                                   .reader = Reader::Strict,
                                   .readsBeforeDecimals = true,
                                   .decimals = Decimals::KeepOneHalfDbBelowMinus20,
                                   .bounds = TextBounds{-60, "-60", 12, "12"}};
inline const NumberKind kThreshold{.words = kDecibelWords,
                                   .characters = kSignedCharacters,
                                   .reader = Reader::Strict,
                                   .decimals = Decimals::HalfDb,
                                   .bounds = TextBounds{-90, "-90", 20, "20"}};
// Times take their bounds from the holder (TimeMilliseconds).
inline const NumberKind kTime{.words = kMillisecondWords, .characters = kTimeCharacters, .reader = Reader::Whole};
inline const NumberKind kDelayMs{.words = kMillisecondWords,
                                 .characters = kSignedCharacters,
                                 .reader = Reader::Strict,
                                 .bounds = TextBounds{0, "0", 680, "680"}};
inline const NumberKind kDelayMetres{.words = kMetreWords,
                                     .characters = kSignedCharacters,
                                     .reader = Reader::Strict,
                                     .bounds = TextBounds{0, "0", 233.580, "233.580"}};
inline const NumberKind kDelayFeet{.words = kFootWords,
                                   .characters = kSignedCharacters,
                                   .reader = Reader::Strict,
                                   .bounds = TextBounds{0, "0", 766.329, "766.329"}};

// The equaliser fields (band frequency, gain and Q; high- and low-pass
// frequencies): the value to store, or nothing for a refused text.
// Frequency index 0..300 of the typed frequency (zero refused).
std::optional<int> EqFrequencyIndex(std::string text);
// Gain in dB, one decimal, -12..12 (the band table stores trunc(dB x 10)).
std::optional<double> EqGainDb(std::string text);
// Q code 0..100 of the typed Q (zero refused).
std::optional<int> EqQCode(std::string text);

// Crosspoint gain: the up-down position -280..0 (0.1 dB steps down to
// -20 dB, 0.5 dB below).
std::optional<int> CrosspointPosition(std::string text);
// Input gain: the slider position -280..120 on the same scale.
std::optional<int> InputGainPosition(std::string text);
// Gate and compressor threshold in dB, -90..20 on the text's half-dB grid.
// The window counts it unchanged when its position equals dB x 2 exactly,
// and otherwise sets HalfDbPosition of it.
std::optional<double> ThresholdDb(std::string text);
int HalfDbPosition(double dB);

// Gate and compressor times: whole milliseconds, clamped by text to the
// holder's Min + 1 .. Max + 1.
std::optional<int> TimeMilliseconds(std::string text, int holderMin, int holderMax);

// Output delays typed in milliseconds, metres or feet: the value in the
// field's unit, clamped by text to 0 .. 680 ms, "233.580" m, "766.329" ft.
enum class DelayUnit { Milliseconds, Metres, Feet };
std::optional<double> DelayValue(std::string text, DelayUnit unit);
// Samples at 48 kHz of a delay value, 0..32640; a fraction above one half
// gives the next sample, exactly one half does not.
int DelaySamples(double value, DelayUnit unit);

// Compressor ratio: "4" or "1:4" (a colon needs a leading "1"; the number
// is then the typed text from its third character), digits with at most
// one point, not last.
std::optional<double> RatioValue(const std::string& typed);
// The first index whose table number is not below x; the table's size when
// x is above them all.
int RatioIndex(double x, std::span<const double> tableNumbers);

} // namespace numentry

/*
 * Converts names between single bytes and UTF-8, with a code point as the step in between. Bytes
 * pass through toCodePoint and appendUtf8, text through decodeNext and fromCodePoint. Both
 * directions use the kHigh table, so they cannot drift apart. Malformed text decodes to U+FFFD,
 * which the table lacks, and therefore ends as '?'. Nothing is kept between calls.
 */
#include "device/AnsiText.h"

#include <array>

namespace ansi {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five bytes the
// code page leaves undefined map to the C1 control of the same value, as the
// system conversion does, so every byte survives a round trip.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t toCodePoint(std::uint8_t b)
{
    if (b >= 0x80 && b <= 0x9F)
        return kHigh[b - 0x80];
    return b;
}

// Three bytes are enough, as the callers pass only code points from toCodePoint, the highest being
// 0x2122. For example 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::uint8_t fromCodePoint(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<std::uint8_t>(cp);
    // A control such as U+0081 is found here because the table holds it, while U+0080 is not in it
    // and becomes '?'.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp)
            return static_cast<std::uint8_t>(0x80 + i);
    return '?';
}

// Decodes one UTF-8 sequence starting at text[i]; advances i. Returns
// U+FFFD for anything malformed, overlong or out of range.
char32_t decodeNext(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    // The smallest value this length may encode: C0 80 decodes to 0, which is below 0x80, and is
    // rejected as overlong.
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size())
            return 0xFFFD;
        const auto c = static_cast<unsigned char>(text[i]);
        // The offending byte is not consumed and is read as the next lead, so C3 41 yields '?' and
        // then 'A'.
        if ((c & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (c & 0x3F);
        ++i;
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

} // namespace

std::string ByteToUtf8(std::uint8_t byte)
{
    std::string out;
    appendUtf8(out, toCodePoint(byte));
    return out;
}

std::string ToUtf8(std::span<const std::uint8_t> bytes)
{
    std::string out;
    for (std::uint8_t b : bytes) {
        if (b == 0)
            break;
        appendUtf8(out, toCodePoint(b));
    }
    return out;
}

std::vector<std::uint8_t> FromUtf8(std::string_view text, std::size_t maxBytes)
{
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < text.size() && out.size() < maxBytes)
        out.push_back(fromCodePoint(decodeNext(text, i)));
    return out;
}

std::vector<std::uint8_t> FromUtf8Padded(std::string_view text, std::size_t width, std::uint8_t pad)
{
    std::vector<std::uint8_t> out = FromUtf8(text, width);
    // FromUtf8 returns at most width bytes, so this only ever fills up.
    out.resize(width, pad);
    return out;
}

bool IsNameCharacter(char32_t cp)
{
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    const bool lineBreak = cp == 0x2028 || cp == 0x2029;
    return !control && !lineBreak;
}

} // namespace ansi

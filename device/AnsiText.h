#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Channel and preset names are stored by the unit as single bytes in the
// Windows-1252 code page. These convert them to and from UTF-8 display text.
namespace ansi {

// Every byte becomes one character; a NUL byte ends the text.
std::string ToUtf8(std::span<const std::uint8_t> bytes);

// One byte to UTF-8 (NUL included, as U+0000).
std::string ByteToUtf8(std::uint8_t byte);

// UTF-8 text to Windows-1252 bytes, at most maxBytes of them. A character
// the code page lacks, or a malformed UTF-8 sequence, becomes '?'.
std::vector<std::uint8_t> FromUtf8(std::string_view text, std::size_t maxBytes = SIZE_MAX);

// Fixed-width field: the converted text cut to the width, the rest filled
// with pad (NUL for channel names, blank for preset names).
std::vector<std::uint8_t> FromUtf8Padded(std::string_view text, std::size_t width, std::uint8_t pad);

// A name is one line of printable text: the C0 controls (tab and line ends
// among them), DEL, the C1 controls and the line and paragraph separators
// have no place in it. Any other character may stand in a name, also one
// the code page lacks (it is stored as '?').
bool IsNameCharacter(char32_t cp);

} // namespace ansi

/*
 * Splits the embedded table into lines, finds a text by its key and fills its placeholders. Lookup
 * takes the lines as an argument, so it serves any table of the same layout.
 */
#include "app/TextTable.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace texts {

extern const char* const kEnglishTable;  // generated from texts/English.txt

const std::vector<std::string>& EnglishLines() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        std::string_view all(kEnglishTable);
        while (!all.empty()) {
            size_t nl = all.find('\n');
            std::string_view line = all.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            out.emplace_back(line);
            // Must come before the next step: npos + 1 wraps to 0, and the loop would never end.
            if (nl == std::string_view::npos) break;
            all.remove_prefix(nl + 1);
        }
        return out;
    }();
    return lines;
}

namespace {
bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}
} // namespace

std::string Lookup(const std::vector<std::string>& lines, const std::string& key) {
    // Stops one short, because a key on the last line has no text after it.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (equalNoCase(lines[i], key)) return lines[i + 1];
    return lines.empty() ? std::string() : lines.front();
}

std::string Fill(std::string text, std::initializer_list<std::string> values) {
    std::size_t from = 0;
    for (const std::string& value : values) {
        const std::size_t at = text.find("{}", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, value);
        // Skips the inserted value, so a "{}" inside it is not filled.
        from = at + value.size();
    }
    return text;
}

} // namespace texts

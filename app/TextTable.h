#pragma once
// The text table: key lines followed by their text lines, as the main
// window's memos hold them. Lines beginning with "//" are section comments.

#include <initializer_list>
#include <string>
#include <vector>

namespace texts {

// The English table, one entry per line, embedded at build time.
const std::vector<std::string>& EnglishLines();

// The line after the first line equal to `key` (letter case ignored); the
// table's first line when the key is missing.
std::string Lookup(const std::vector<std::string>& lines, const std::string& key);

// A text with each "{}" replaced by the next of `values`, in order; a "{}"
// with no value left stays as it is.
std::string Fill(std::string text, std::initializer_list<std::string> values);

} // namespace texts

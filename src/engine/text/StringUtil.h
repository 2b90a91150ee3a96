#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// String helpers with the runtime's semantics. Text is UTF-8; positions returned
// here are byte offsets into it; every search is ordinal (byte for byte).

// The runtime's white space: Unicode White_Space (tab to carriage return, space,
// U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool IsWhiteSpace(char32_t cp);

// Simple Unicode case mapping per code point, independent of any culture.
std::string ToLowerInvariant(std::string_view text);
std::string ToUpperInvariant(std::string_view text);

std::string Trim(std::string_view text);
std::string TrimStart(std::string_view text);
std::string TrimEnd(std::string_view text);
// Trim the code points listed in `chars` (UTF-8) instead of white space; an empty
// set trims white space, as the runtime does.
std::string Trim(std::string_view text, std::string_view chars);
std::string TrimStart(std::string_view text, std::string_view chars);
std::string TrimEnd(std::string_view text, std::string_view chars);

// Split as the runtime's String.Split: pieces between separators, empty pieces kept
// unless `keepEmpty` is false (RemoveEmptyEntries). An empty text gives one empty
// piece when keeping empties and none otherwise.
std::vector<std::string> Split(std::string_view text, char separator, bool keepEmpty = true);
std::vector<std::string> Split(std::string_view text, char32_t separator, bool keepEmpty = true);
// An empty separator splits at white space, as the runtime does for no separators.
std::vector<std::string> Split(std::string_view text, std::string_view separator, bool keepEmpty = true);
// Any of the code points in `chars` (UTF-8) separates; an empty set splits at white space.
std::vector<std::string> SplitAny(std::string_view text, std::string_view chars, bool keepEmpty = true);
// Any of the strings separates; at one position the first listed one that matches
// wins. Empty strings in the list are ignored; a list with none left splits at white space.
std::vector<std::string> SplitAnyString(std::string_view text, const std::vector<std::string>& separators,
                                        bool keepEmpty = true);

bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
bool Contains(std::string_view text, std::string_view part);
// Byte offset of the first match at or after `start`, or -1. An empty part is found at `start`.
std::ptrdiff_t IndexOf(std::string_view text, std::string_view part, std::size_t start = 0);
std::ptrdiff_t IndexOf(std::string_view text, char c, std::size_t start = 0);
// Byte offset of the last match, or -1. An empty part is found at the end.
std::ptrdiff_t LastIndexOf(std::string_view text, std::string_view part);
std::ptrdiff_t LastIndexOf(std::string_view text, char c);

// Every occurrence of `from`, left to right without overlap. An empty `from` is
// refused with an error (the runtime throws) and the text comes back unchanged.
std::string Replace(std::string_view text, std::string_view from, std::string_view to);
std::string Replace(std::string_view text, char from, char to);

template <class Range>
std::string Join(std::string_view separator, const Range& parts) {
  std::string out;
  bool first = true;
  for (const auto& p : parts) {
    if (!first) out += separator;
    out += std::string_view(p);
    first = false;
  }
  return out;
}

}  // namespace engine

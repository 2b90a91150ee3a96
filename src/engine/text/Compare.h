#pragma once

#include <string_view>

namespace engine {

// String comparisons; each returns a negative number, 0 or a positive number.

// Ordinal: by UTF-16 code units, as the runtime compares (code points above U+FFFF
// sort before U+E000-U+FFFF, unlike a byte comparison of UTF-8).
int CompareOrdinal(std::string_view a, std::string_view b);
// Ordinal after simple upper-case mapping of both sides.
int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Equal after mapping A-Z to a-z only: for ASCII keywords (type names, culture names), where no
// other letter may match.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

// Culture-aware comparison by the root collation (case-sensitive, "a" < "B" < "b").
// The collator is made once and shared; without it (ICU failed to open) the
// comparison falls back to ordinal after one logged error.
int CompareCulture(std::string_view a, std::string_view b);

}  // namespace engine

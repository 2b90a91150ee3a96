#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Text is UTF-8 in memory. The runtime the system was written for counted and hashed
// text in UTF-16 code units, so hashes, lengths and filters go through these.

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at `pos` and moves `pos` past it. An ill-formed sequence
// yields U+FFFD and moves past its maximal valid prefix (at least one byte), so a
// loop over any input ends. `pos` must be below `text.size()`.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of `cp`; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

std::u16string Utf8ToUtf16(std::string_view text);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Number of UTF-16 code units of the text: two for a code point above U+FFFF.
std::size_t Utf16Length(std::string_view text);

// True when every byte is below 0x80.
bool IsAscii(std::string_view text);

// Calls `f(char16_t)` for each UTF-16 code unit of the UTF-8 text, in order,
// without building the UTF-16 string.
template <class F>
void ForEachUtf16Unit(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      ++pos;
      f(static_cast<char16_t>(b));
      continue;
    }
    const char32_t cp = DecodeUtf8(text, pos);
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      f(static_cast<char16_t>(0xD800 + (v >> 10)));
      f(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      f(static_cast<char16_t>(cp));
    }
  }
}

// Calls `f(char32_t)` for each code point of the UTF-8 text.
template <class F>
void ForEachCodePoint(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) f(DecodeUtf8(text, pos));
}

}  // namespace engine

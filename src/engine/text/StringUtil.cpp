/*
 * Trims, splits, searches, replaces and case-maps UTF-8 text passed as views, returning new
 * strings or byte offsets. Trimming and character splits decode the text and ask a predicate
 * (IsWhiteSpace, a CharSet or a comparison) about each code point, with TrimWith and
 * SplitAtCodePoints doing the shared work. Searches for literal text compare bytes directly, which
 * suffices for well-formed UTF-8 because one character's encoding never begins inside another's.
 * No state is kept between calls.
 */
#include "engine/text/StringUtil.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/text/Utf.h"

namespace engine {
namespace {

// Pure ASCII text is mapped byte by byte without ICU. Other text maps one code point to one code
// point, so U+00DF stays itself in upper case instead of becoming "SS", and ill-formed bytes come
// out as U+FFFD. The byte length can change, so the reserved size is only a starting point.
template <class Map>
std::string MapCase(std::string_view text, char (*ascii)(char), Map map) {
  std::string out;
  out.reserve(text.size());
  if (IsAscii(text)) {
    for (const char c : text) out += ascii(c);
    return out;
  }
  ForEachCodePoint(text, [&](char32_t cp) { AppendUtf8(out, static_cast<char32_t>(map(static_cast<UChar32>(cp)))); });
  return out;
}

// The two cases lie 32 apart in ASCII: 'A' is 65, 'a' is 97. Other bytes pass unchanged.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::u32string CodePoints(std::string_view text) {
  std::u32string out;
  ForEachCodePoint(text, [&](char32_t cp) { out += cp; });
  return out;
}

// Predicate for the trim and split sets: the listed code points, or white space when none are listed.
struct CharSet {
  // Held decoded, so that a multi-byte character in the list matches as a whole and not by one of
  // its bytes.
  std::u32string chars;
  bool operator()(char32_t cp) const {
    if (chars.empty()) return IsWhiteSpace(cp);
    return chars.find(cp) != std::u32string::npos;
  }
};

// Byte offset where the leading run of `in` code points ends.
template <class Pred>
std::size_t LeadingEnd(std::string_view text, const Pred& in) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Decoding advances a copy, so a code point outside the set leaves `pos` at its first byte.
    std::size_t next = pos;
    if (!in(DecodeUtf8(text, next))) break;
    pos = next;
  }
  return pos;
}

// Byte offset where the trailing run of `in` code points starts. Decoding runs forward so
// that ill-formed bytes split the same way as everywhere else.
template <class Pred>
std::size_t TrailingStart(std::string_view text, const Pred& in) {
  std::size_t pos = 0, end = 0;
  while (pos < text.size()) {
    // `pos` is already past the code point here, so `end` lands just after the last one to keep
    // and stays 0 if there is none. Trimming white space from "a b  " sets `end` to 1, then 3.
    if (!in(DecodeUtf8(text, pos))) end = pos;
  }
  return end;
}

template <class Pred>
std::string TrimWith(std::string_view text, const Pred& in, bool start, bool end) {
  std::size_t b = start ? LeadingEnd(text, in) : 0;
  // The end is sought only in what the start trim left, so text made wholly of trimmed characters
  // gives an empty string. `e` therefore counts from `b`.
  std::string_view rest = text.substr(b);
  std::size_t e = end ? TrailingStart(rest, in) : rest.size();
  return std::string(rest.substr(0, e));
}

void AddPiece(std::vector<std::string>& out, std::string_view piece, bool keepEmpty) {
  if (keepEmpty || !piece.empty()) out.emplace_back(piece);
}

template <class Pred>
std::vector<std::string> SplitAtCodePoints(std::string_view text, const Pred& isSeparator, bool keepEmpty) {
  std::vector<std::string> out;
  std::size_t pieceStart = 0, pos = 0;
  while (pos < text.size()) {
    // `at` is the first byte of the code point and `pos` the byte after it; the piece ends at one
    // and the next starts at the other, whatever the separator's encoded length.
    const std::size_t at = pos;
    const char32_t cp = DecodeUtf8(text, pos);
    if (isSeparator(cp)) {
      AddPiece(out, text.substr(pieceStart, at - pieceStart), keepEmpty);
      pieceStart = pos;
    }
  }
  // What follows the last separator is a piece too: "a," split at ',' gives "a" and "", or only
  // "a" without empties.
  AddPiece(out, text.substr(pieceStart), keepEmpty);
  return out;
}

}  // namespace

bool IsWhiteSpace(char32_t cp) {
  if (cp == 0x20 || (cp >= 0x09 && cp <= 0x0D)) return true;
  if (cp < 0x85) return false;
  switch (cp) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string ToLowerInvariant(std::string_view text) { return MapCase(text, AsciiLower, u_tolower); }
std::string ToUpperInvariant(std::string_view text) { return MapCase(text, AsciiUpper, u_toupper); }

std::string Trim(std::string_view text) { return TrimWith(text, IsWhiteSpace, true, true); }
std::string TrimStart(std::string_view text) { return TrimWith(text, IsWhiteSpace, true, false); }
std::string TrimEnd(std::string_view text) { return TrimWith(text, IsWhiteSpace, false, true); }
std::string Trim(std::string_view text, std::string_view chars) {
  return TrimWith(text, CharSet{CodePoints(chars)}, true, true);
}
std::string TrimStart(std::string_view text, std::string_view chars) {
  return TrimWith(text, CharSet{CodePoints(chars)}, true, false);
}
std::string TrimEnd(std::string_view text, std::string_view chars) {
  return TrimWith(text, CharSet{CodePoints(chars)}, false, true);
}

std::vector<std::string> Split(std::string_view text, char separator, bool keepEmpty) {
  const unsigned char b = static_cast<unsigned char>(separator);
  // Matching the raw byte would cut inside multi-byte characters. As a code point, 0xE9 matches
  // U+00E9, which the text stores as C3 A9.
  if (b >= 0x80) return Split(text, static_cast<char32_t>(b), keepEmpty);  // a lone byte is Latin-1
  std::vector<std::string> out;
  std::size_t pieceStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == separator) {
      AddPiece(out, text.substr(pieceStart, i - pieceStart), keepEmpty);
      pieceStart = i + 1;
    }
  }
  AddPiece(out, text.substr(pieceStart), keepEmpty);
  return out;
}

std::vector<std::string> Split(std::string_view text, char32_t separator, bool keepEmpty) {
  return SplitAtCodePoints(text, [separator](char32_t cp) { return cp == separator; }, keepEmpty);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator, bool keepEmpty) {
  // An empty separator must not reach the loop below: it would be found at `pieceStart` every time
  // and never move on.
  if (separator.empty()) return SplitAtCodePoints(text, IsWhiteSpace, keepEmpty);
  std::vector<std::string> out;
  std::size_t pieceStart = 0;
  for (;;) {
    // The search resumes after the previous match, so matches don't overlap: "aaa" split at "aa"
    // gives "" and "a".
    const std::size_t at = text.find(separator, pieceStart);
    if (at == std::string_view::npos) break;
    AddPiece(out, text.substr(pieceStart, at - pieceStart), keepEmpty);
    pieceStart = at + separator.size();
  }
  AddPiece(out, text.substr(pieceStart), keepEmpty);
  return out;
}

std::vector<std::string> SplitAny(std::string_view text, std::string_view chars, bool keepEmpty) {
  return SplitAtCodePoints(text, CharSet{CodePoints(chars)}, keepEmpty);
}

std::vector<std::string> SplitAnyString(std::string_view text, const std::vector<std::string>& separators,
                                        bool keepEmpty) {
  std::vector<std::string_view> seps;
  for (const auto& s : separators) {
    // An empty string would match at every position with length 0, which the loop reads as no
    // match, and would hide the separators listed after it.
    if (!s.empty()) seps.emplace_back(s);
  }
  if (seps.empty()) return SplitAtCodePoints(text, IsWhiteSpace, keepEmpty);
  std::vector<std::string> out;
  std::size_t pieceStart = 0, pos = 0;
  while (pos < text.size()) {
    std::size_t matched = 0;
    for (const auto s : seps) {
      // List order beats length: with "a" listed before "ab", "xaby" splits into "x" and "by".
      if (text.substr(pos).starts_with(s)) {
        matched = s.size();
        break;
      }
    }
    if (matched == 0) {
      ++pos;
      continue;
    }
    AddPiece(out, text.substr(pieceStart, pos - pieceStart), keepEmpty);
    pos += matched;
    pieceStart = pos;
  }
  AddPiece(out, text.substr(pieceStart), keepEmpty);
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
bool EndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }
bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::ptrdiff_t IndexOf(std::string_view text, std::string_view part, std::size_t start) {
  // A start equal to the size passes, so an empty part can still be found at the very end.
  if (start > text.size()) return -1;
  const std::size_t at = text.find(part, start);
  return at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

std::ptrdiff_t IndexOf(std::string_view text, char c, std::size_t start) {
  // Unlike the string overload, a start equal to the size fails at once, as no character is left
  // there.
  if (start >= text.size()) return -1;
  const std::size_t at = text.find(c, start);
  return at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

std::ptrdiff_t LastIndexOf(std::string_view text, std::string_view part) {
  const std::size_t at = text.rfind(part);
  return at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

std::ptrdiff_t LastIndexOf(std::string_view text, char c) {
  const std::size_t at = text.rfind(c);
  return at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` would match at `pos` without advancing it, so the loop below would not end.
  if (from.empty()) {
    LogError("Replace: the text to replace is empty");
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    // Only the source is searched, so inserted text is not replaced again: "a" to "aa" turns "aba"
    // into "aabaa".
    const std::size_t at = text.find(from, pos);
    if (at == std::string_view::npos) break;
    out.append(text.substr(pos, at - pos));
    out.append(to);
    pos = at + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string Replace(std::string_view text, char from, char to) {
  std::string out(text);
  // Replaces single bytes, so the length stays the same.
  std::replace(out.begin(), out.end(), from, to);
  return out;
}

}  // namespace engine

/*
 * Keeps two lists, banned words to mask and fragments that refuse a name, and matches both in
 * UTF-16 code units. BadWordParse sorts the words into charCheck and hash and marks their units in
 * fastCheck; the replace methods only read these, so the lists have to be loaded first.
 * ReplaceBadWord sends runs of Chinese through ReplaceCN, then the whole result through ReplaceEN,
 * which looks at the pieces between spaces.
 */
#include "core/wordFilter.h"

#include <algorithm>

#include "core/LogManager.h"
#include "engine/text/StringUtil.h"
#include "engine/text/Utf.h"
#include "engine/core/Services.h"

namespace {

bool IsChinese(char16_t u) { return u >= 0x4E00 && u <= 0x9EAE; }
bool IsSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// Lines as a text reader gives them: CR LF, LF or CR end a line; a last line needs no end.
std::vector<std::string> ReadLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0, i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF is stepped over as one end, so "a\r\n\nb" gives "a", "" and "b", with just one empty
      // line.
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  // An empty pattern would be found at pos again and again without moving it, and the loop would
  // not end.
  if (from.empty()) return;
  std::u16string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = text.find(from, pos);
    if (hit == std::u16string::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  // Each hit moves pos past at least one unit, so 0 here means nothing was found and the text
  // stays as it is.
  if (pos == 0) return;
  out.append(text, pos, std::u16string::npos);
  text = std::move(out);
}

}  // namespace

wordFilter& wordFilter::Instance() {
  return engine::Services::Current().Get<wordFilter>();
}

void wordFilter::LoadWorldFilterText(std::string_view text) { BadWordParse(ReadLines(text)); }

// Adds to the words already loaded, so several lists can be parsed one after another; the length
// bounds then span them all.
void wordFilter::BadWordParse(const std::vector<std::string>& badwords) {
  for (const std::string& word8 : badwords) {
    std::u16string word = engine::Utf8ToUtf16(word8);
    const int32_t len = static_cast<int32_t>(word.size());
    maxWordLength = std::max(maxWordLength, len);
    minWordLength = std::min(minWordLength, len);
    // Bit i of a unit's entry says that some word has this unit at index i; index 7 and above
    // share bit 7. A three-unit word sets bit 0 for its first unit, bit 1 for the second and bit 2
    // for the third.
    for (std::size_t i = 0; i < word.size(); ++i)
      fastCheck[word[i]] |= static_cast<uint8_t>(1u << std::min<std::size_t>(i, 7));
    // One-unit words live in charCheck alone, so a lookup in hash does not find them.
    if (word.size() == 1) charCheck.set(word[0]);
    else hash.insert(std::move(word));
  }
  LogManager::Log("敏感字匹配库初始化成功" + std::to_string(badwords.size()));
}

void wordFilter::LoadNameFilterText(std::string_view text) {
  for (const std::string& line : ReadLines(text)) namehash.push_back(engine::Utf8ToUtf16(line));
}

// A plain substring search: a fragment counts wherever it stands in the name, and case has to
// match.
bool wordFilter::CheckName(std::string_view text) const {
  std::u16string name = engine::Utf8ToUtf16(text);
  for (const std::u16string& fragment : namehash)
    if (name.find(fragment) != std::u16string::npos) return false;
  return true;
}

// Stretches the replacement with its own first unit: "*" and length 3 give "***". A replacement
// longer than the length would come back uncut.
std::u16string wordFilter::Mask(std::size_t length) const {
  std::u16string mask = _replaceString;
  if (!mask.empty() && mask.size() < length) mask.append(length - mask.size(), mask[0]);
  return mask;
}

std::string wordFilter::ReplaceBadWord(std::string_view text, bool& isHaveWorld) const {
  isHaveWorld = false;
  std::u16string units = engine::Utf8ToUtf16(text);
  // Characters above U+FFFF, such as most emoji, take two surrogates, so a text with one of them
  // is refused before any masking.
  for (char16_t u : units)
    if (IsSurrogate(u)) throw WordFilterError("Error " + std::string(text));

  std::u16string rebuilt;
  rebuilt.reserve(units.size());
  for (std::size_t i = 0; i < units.size();) {
    if (!IsChinese(units[i])) {
      rebuilt.push_back(units[i++]);
      continue;
    }
    // Takes the longest run of Chinese units from i, so a word found by ReplaceCN here cannot
    // reach across a space, letter or digit.
    std::size_t end = i;
    while (end < units.size() && IsChinese(units[end])) ++end;
    bool found = false;
    // Each run gets its own flag, which is then joined to the result, so a later run without a
    // match does not clear an earlier one.
    rebuilt += ReplaceCN(units.substr(i, end - i), found);
    isHaveWorld = isHaveWorld || found;
    i = end;
  }
  bool foundEn = false;
  std::u16string out = ReplaceEN(rebuilt, foundEn);
  isHaveWorld = isHaveWorld || foundEn;
  return engine::Utf16ToUtf8(out);
}

std::string wordFilter::ReplaceCNBadWord(std::string_view text, bool& isHaveWorld) const {
  isHaveWorld = false;
  return engine::Utf16ToUtf8(ReplaceCN(engine::Utf8ToUtf16(text), isHaveWorld));
}

std::string wordFilter::ReplaceENBadWord(std::string_view text, bool& isHaveWorld) const {
  isHaveWorld = false;
  return engine::Utf16ToUtf8(ReplaceEN(engine::Utf8ToUtf16(text), isHaveWorld));
}

// Sets isHaveWorld on a match but does not clear it, so callers start it at false.
std::u16string wordFilter::ReplaceCN(std::u16string text, bool& isHaveWorld) const {
  std::size_t i = 0;
  // Skips units that begin no word. The skip also ends on the last unit, flagged or not, which
  // keeps text[i] in range for the tests below.
  while (i < text.size()) {
    while ((fastCheck[text[i]] & 1) == 0 && i + 1 < text.size()) ++i;

    if (minWordLength == 1 && charCheck.test(text[i])) {
      const char16_t one[1] = {text[i]};
      const char16_t mask[1] = {_replaceString.empty() ? u'*' : _replaceString[0]};
      // Masks every copy of the unit in the text, not just the one at i.
      ReplaceAll(text, std::u16string_view(one, 1), std::u16string_view(mask, 1));
      isHaveWorld = true;
      ++i;
      continue;
    }

    // The shortest banned word starting here wins.
    bool hit = false;
    for (std::size_t k = 1; i + k < text.size() && static_cast<int64_t>(k) + 1 <= maxWordLength; ++k) {
      // A longer candidate would hold this unit at the same index too, so one missing bit rules
      // out all of them.
      if ((fastCheck[text[i + k]] & (1u << std::min<std::size_t>(k, 7))) == 0) break;
      const std::size_t length = k + 1;
      if (static_cast<int64_t>(length) < minWordLength) continue;
      // The word is a copy because ReplaceAll rewrites text while it still reads the word.
      std::u16string word = text.substr(i, length);
      if (hash.count(word)) {
        ReplaceAll(text, word, Mask(length));
        isHaveWorld = true;
        i += length;
        hit = true;
        break;
      }
    }
    if (!hit) ++i;
  }
  return text;
}

// Matches whole pieces between U+0020 only: with "bad" in the list, "a BAD cat" becomes "a ***
// cat", while "bad," stays.
std::u16string wordFilter::ReplaceEN(std::u16string_view text, bool& isHaveWorld) const {
  std::u16string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(u' ', start);
    std::u16string_view piece = text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    // Only the lookup uses lower case; a piece that does not match is written back with its own
    // case.
    std::u16string lower = engine::Utf8ToUtf16(engine::ToLowerInvariant(engine::Utf16ToUtf8(piece)));
    if (hash.count(lower)) {
      out += Mask(piece.size());
      isHaveWorld = true;
    } else {
      out += piece;
    }
    if (end == std::u16string_view::npos) break;
    // Puts back each space that was cut at, so double and trailing spaces survive.
    out.push_back(u' ');
    start = end + 1;
  }
  return out;
}

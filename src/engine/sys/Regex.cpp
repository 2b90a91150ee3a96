/*
 * Compiles UTF-8 patterns with PCRE2 and searches or rewrites text with them. The constructor
 * either fills code_ and groupCount_ or stores an error text. MatchAt alone runs the matcher and
 * copies the groups out; IsMatch and Match call it once, Matches calls it repeatedly, and Replace
 * builds its output from what Matches returns. Results own copies of the matched text, while their
 * offsets refer to the text that was passed in.
 */
#include "engine/sys/Regex.h"

// Must come before the include, because pcre2.h uses it to map names such as pcre2_compile to the
// 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

#include "engine/log/Log.h"

namespace engine {
namespace {

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  // PCRE2 returns a negative value for a code it does not know, so the bare number is shown
  // instead.
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Length in bytes of the UTF-8 character starting at text[pos] (1 for a stray byte).
std::size_t CharLength(std::string_view text, std::size_t pos) {
  auto lead = static_cast<unsigned char>(text[pos]);
  // The lead byte's high bits give the length: 0xC3 means 2 bytes, 0xE2 means 3. The cap below
  // keeps a cut-off character from reaching past the end. pos must lie inside the text.
  std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  return std::min(n, text.size() - pos);
}

}  // namespace

// Frees the compiled pattern when the last Regex sharing it goes away.
struct Regex::Code {
  pcre2_code* code = nullptr;
  ~Code() { pcre2_code_free(code); }
};

Regex::Regex(std::string_view pattern) : pattern_(pattern) {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP, &errorCode, &errorOffset, nullptr);
  // Returning here leaves code_ null, which is what ok() reports and what makes MatchAt refuse.
  if (!code) {
    error_ = ErrorText(errorCode) + " at offset " + std::to_string(errorOffset);
    LogError("Regex: bad pattern \"" + pattern_ + "\": " + error_);
    return;
  }
  code_ = std::make_shared<Code>();
  code_->code = code;
  uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  groupCount_ = static_cast<int>(captures);
}

bool Regex::MatchAt(std::string_view text, std::size_t start, RegexMatch& out) const {
  // Cleared before any return, so a reused object never shows an earlier match.
  out = RegexMatch{};
  if (!code_ || start > text.size()) return false;
  // Sized from the pattern, so the offset vector has a pair for each group and pcre2_match cannot
  // run short of room.
  std::unique_ptr<pcre2_match_data, MatchDataFree> data(pcre2_match_data_create_from_pattern(code_->code, nullptr));
  if (!data) {
    LogError("Regex: out of memory matching \"" + pattern_ + "\"");
    return false;
  }
  // Passes the whole text with a start offset, not a substring, so that lookbehind, ^ and \b see
  // what precedes start and offsets count from the text's beginning.
  int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, 0, data.get(),
                       nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  // Other negative codes are real errors, for example text that is not valid UTF-8.
  if (rc < 0) {
    LogError("Regex: matching \"" + pattern_ + "\" failed: " + ErrorText(rc));
    return false;
  }
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  // Groups that took no part get an entry too, so Replace can index any group up to groupCount_.
  out.groups.resize(static_cast<std::size_t>(groupCount_) + 1);
  for (int i = 0; i <= groupCount_; ++i) {
    RegexGroup& g = out.groups[static_cast<std::size_t>(i)];
    // Offsets come in start and end pairs: group 2 sits at entries 4 and 5.
    PCRE2_SIZE b = ovector[2 * i], e = ovector[2 * i + 1];
    // Groups past rc did not take part; unset ones carry PCRE2_UNSET.
    if (i >= rc || b == PCRE2_UNSET || e < b) continue;
    g.success = true;
    g.index = b;
    g.length = e - b;
    g.value.assign(text.substr(b, e - b));
  }
  out.success = true;
  out.value = out.groups[0].value;
  out.index = out.groups[0].index;
  out.length = out.groups[0].length;
  return true;
}

bool Regex::IsMatch(std::string_view text) const {
  RegexMatch m;
  return MatchAt(text, 0, m);
}

RegexMatch Regex::Match(std::string_view text) const {
  RegexMatch m;
  MatchAt(text, 0, m);
  return m;
}

std::vector<RegexMatch> Regex::Matches(std::string_view text) const {
  std::vector<RegexMatch> all;
  std::size_t start = 0;
  RegexMatch m;
  // For x* on "axb" the starts are 0, 1, 2 and 3, giving an empty match, "x" and two more empty
  // ones. The last sets start to 4, past the size of 3, which ends the loop.
  while (start <= text.size() && MatchAt(text, start, m)) {
    std::size_t end = m.index + m.length;
    // Each round moves forward, so the loop ends within the text's length.
    start = m.length > 0 ? end : (end < text.size() ? end + CharLength(text, end) : text.size() + 1);
    all.push_back(std::move(m));
  }
  return all;
}

std::string Regex::Replace(std::string_view text, std::string_view replacement) const {
  std::vector<RegexMatch> matches = Matches(text);
  // A pattern that did not compile also ends here and leaves the text unchanged.
  if (matches.empty()) return std::string(text);

  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (const RegexMatch& m : matches) {
    // Copies the stretch since the previous match; this relies on matches being in order and not
    // overlapping.
    out.append(text.substr(copied, m.index - copied));
    copied = m.index + m.length;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
      char c = replacement[i];
      if (c != '$' || i + 1 >= replacement.size()) {
        out.push_back(c);
        continue;
      }
      char next = replacement[i + 1];
      if (next == '$') {
        out.push_back('$');
        ++i;
        continue;
      }
      if (next == '{') {
        std::size_t close = replacement.find('}', i + 2);
        std::string_view digits =
            close == std::string_view::npos ? std::string_view{} : replacement.substr(i + 2, close - i - 2);
        // At most nine digits, so stoi cannot overflow an int.
        bool numeric = !digits.empty() && digits.size() <= 9 &&
                       digits.find_first_not_of("0123456789") == std::string_view::npos;
        int group = numeric ? std::stoi(std::string(digits)) : -1;
        if (group >= 0 && group <= groupCount_) {
          out.append(m.groups[static_cast<std::size_t>(group)].value);
          // Stops on the closing brace; the loop's own step moves past it.
          i = close;
        } else {
          // Writes only the '$'; the following rounds handle the rest, starting with the '{'.
          out.push_back(c);
        }
        continue;
      }
      // $n: the longest run of digits that still names a group.
      int group = -1;
      std::size_t used = 0;
      int number = 0;
      // With three groups, "$12" accepts 1, stops because 12 is above 3, and leaves the '2' as
      // ordinary text. "$01" names group 1.
      for (std::size_t j = i + 1; j < replacement.size() && j - i <= 9; ++j) {
        char d = replacement[j];
        if (d < '0' || d > '9') break;
        number = number * 10 + (d - '0');
        if (number > groupCount_) break;
        group = number;
        used = j - i;
      }
      if (group < 0) {
        out.push_back(c);
        continue;
      }
      // A group that took no part has an empty value and adds nothing.
      out.append(m.groups[static_cast<std::size_t>(group)].value);
      i += used;
    }
  }
  out.append(text.substr(copied));
  return out;
}

bool Regex::IsMatch(std::string_view text, std::string_view pattern) { return Regex(pattern).IsMatch(text); }

}  // namespace engine

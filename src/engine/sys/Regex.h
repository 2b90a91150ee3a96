#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One capture group of a match. Positions are byte offsets into the UTF-8 text.
struct RegexGroup {
  bool success = false;
  std::string value;
  std::size_t index = 0;
  std::size_t length = 0;
};

// groups[0] is the whole match, groups[n] the n-th capture group.
struct RegexMatch {
  bool success = false;
  std::string value;
  std::size_t index = 0;
  std::size_t length = 0;
  std::vector<RegexGroup> groups;
};

// A pattern compiled once (UTF-8, Unicode character properties). A pattern that does not compile is
// reported in the log, keeps its error text and never matches. Copies share the compiled code.
class Regex {
 public:
  explicit Regex(std::string_view pattern);

  bool ok() const { return code_ != nullptr; }
  const std::string& error() const { return error_; }
  const std::string& pattern() const { return pattern_; }
  int groupCount() const { return groupCount_; }

  bool IsMatch(std::string_view text) const;
  RegexMatch Match(std::string_view text) const;
  // Every non-overlapping match, left to right; after an empty match the search moves on one character.
  std::vector<RegexMatch> Matches(std::string_view text) const;
  // Replaces every match. In the replacement, $n and ${n} stand for group n ($0 the whole match),
  // $$ for '$'; a reference to a group the pattern does not have stays as written.
  std::string Replace(std::string_view text, std::string_view replacement) const;

  static bool IsMatch(std::string_view text, std::string_view pattern);

 private:
  struct Code;
  // Matches at or after byte offset start; false when there is none (or on a matching error, logged).
  bool MatchAt(std::string_view text, std::size_t start, RegexMatch& out) const;

  std::string pattern_;
  std::string error_;
  std::shared_ptr<Code> code_;
  int groupCount_ = 0;
};

}  // namespace engine

/*
 * Parses the text of a pack list into rules and matches paths against patterns. ParsePackList goes
 * line by line, cuts comments, splits the rest into words and checks names and paths with
 * IsSafeRelativePath before storing them; the first bad line ends the parse. MatchesPattern splits
 * path and pattern at the slashes and compares them part by part, backtracking over "**".
 */
#include "engine/pack/PackList.h"

#include "engine/files/Directory.h"

#include <sstream>

namespace engine::pack {

namespace {
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

bool MatchSegment(std::string_view s, std::string_view p) { return engine::Directory::WildcardMatch(s, p); }

// Keeps empty parts: "a//b" gives "a", "", "b", and "a/" ends in an empty part. IsSafeRelativePath
// relies on this to refuse both.
std::vector<std::string_view> Parts(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t slash = s.find('/', start);
    if (slash == std::string_view::npos) slash = s.size();
    out.push_back(s.substr(start, slash - start));
    start = slash + 1;
  }
  return out;
}

bool MatchParts(const std::vector<std::string_view>& path, std::size_t i, const std::vector<std::string_view>& pat,
                std::size_t j) {
  if (j == pat.size()) return i == path.size();
  if (pat[j] == "**") {
    for (std::size_t k = i; k <= path.size(); ++k)
      if (MatchParts(path, k, pat, j + 1)) return true;
    return false;
  }
  return i < path.size() && MatchSegment(path[i], pat[j]) && MatchParts(path, i + 1, pat, j + 1);
}
}  // namespace

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  for (std::string_view part : Parts(path))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

bool MatchesPattern(std::string_view path, std::string_view pattern) {
  return MatchParts(Parts(path), 0, Parts(pattern), 0);
}

PackList ParsePackList(std::string_view text) {
  PackList list;
  std::istringstream in{std::string(text)};
  std::string raw;
  int lineNo = 0;
  // Returns a copy of the list that still holds the rules read before the bad line, so callers
  // must look at error first.
  auto fail = [&](const std::string& why) {
    list.error = "line " + std::to_string(lineNo) + ": " + why;
    return list;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string_view line = raw;
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    PackRule rule;
    rule.line = lineNo;
    const std::string& kw = words[0];
    std::size_t first = 1;
    if (kw == "single" || kw == "file") {
      rule.kind = kw == "single" ? PackRule::Kind::Single : PackRule::Kind::File;
    } else if (kw == "bundle" || kw == "depends") {
      rule.kind = kw == "bundle" ? PackRule::Kind::Bundle : PackRule::Kind::Depends;
      // The colon must be attached to the name: "ui:" is accepted and gives "ui", while "ui :" and
      // a lone ":" are refused.
      if (words.size() < 2 || words[1].size() < 2 || words[1].back() != ':')
        return fail("'" + kw + "' needs a bundle name followed by ':'");
      rule.bundle = words[1].substr(0, words[1].size() - 1);
      if (!IsSafeRelativePath(rule.bundle)) return fail("bad bundle name '" + rule.bundle + "'");
      first = 2;
    } else {
      return fail("unknown rule '" + kw + "'");
    }
    for (std::size_t i = first; i < words.size(); ++i) {
      if (!IsSafeRelativePath(words[i])) return fail("bad path '" + words[i] + "'");
      rule.items.push_back(words[i]);
    }
    if (rule.items.empty()) return fail("'" + kw + "' lists nothing");
    list.rules.push_back(std::move(rule));
  }
  return list;
}

}  // namespace engine::pack

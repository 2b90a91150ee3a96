#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::pack {

// One line of a pack list:
//   single <pattern>...           every match in a bundle of its own, "<path without extension>.bytes"
//   bundle <name>: <pattern>...   all matches in one shared bundle, in list order
//   depends <name>: <bundle>...   dependencies of a shared bundle
//   file <pattern>...             copied as loose files
// Patterns are paths below the source folder; '*' matches inside one folder name, "**" any
// number of folders. '#' starts a comment.
struct PackRule {
  enum class Kind { Single, Bundle, Depends, File };
  Kind kind = Kind::Single;
  std::string bundle;
  std::vector<std::string> items;
  int line = 0;
};

struct PackList {
  std::vector<PackRule> rules;
  std::string error;  // empty when the list is good
};

PackList ParsePackList(std::string_view text);
// A relative path without "..", empty parts or a leading '/'.
bool IsSafeRelativePath(std::string_view path);
bool MatchesPattern(std::string_view path, std::string_view pattern);

}  // namespace engine::pack

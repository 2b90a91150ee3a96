#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Folder operations. Listings are in ordinal order of the full paths.
class Directory {
 public:
  static bool Exists(std::string_view path);
  // Creates the folder and any missing parents; an existing folder is fine.
  static bool CreateDirectory(std::string_view path);
  // A non-empty folder needs `recursive`.
  static bool Delete(std::string_view path, bool recursive = false);
  // `pattern` matches the file name: '*' any run, '?' one character; "*.*" and "*" match all.
  static std::vector<std::string> GetFiles(std::string_view dir, std::string_view pattern = "*",
                                           bool recursive = false);
  static std::vector<std::string> GetDirectories(std::string_view dir, std::string_view pattern = "*",
                                                 bool recursive = false);

  static bool MatchesPattern(std::string_view name, std::string_view pattern);
  // The plain wildcard match: '*' any run, '?' one character, linear time.
  static bool WildcardMatch(std::string_view text, std::string_view pattern);
};

}  // namespace engine

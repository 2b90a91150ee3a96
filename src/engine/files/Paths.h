#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Path forms the game uses for package and app files.
class Paths {
 public:
  // "<dataPath>!assets/<p>" (a file inside the package, opened in place) becomes
  // "<streamingAssetsPath>/<p>"; "file://" URLs become paths; anything else is returned as is.
  static std::string Resolve(std::string_view path);
  // The path of a "file://" URL ("file:///a/b%20c" -> "/a/b c"); nullopt for other URLs or a
  // malformed escape.
  static std::optional<std::string> FromFileUrl(std::string_view url);
  static std::string ToFileUrl(std::string_view path);
  // Joins with one '/' between the parts.
  static std::string Combine(std::string_view a, std::string_view b);
};

}  // namespace engine

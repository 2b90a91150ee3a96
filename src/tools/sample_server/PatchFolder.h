#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

// The served folder: the patch list "fixlist.txt" and the patch packages next to it.
class PatchFolder {
 public:
  static constexpr const char* kFixListFile = "fixlist.txt";
  // The patch list when the folder has none: no patch edges and no fast fix. Not empty: an
  // empty answer is what the client retries on.
  static constexpr const char* kNoPatches = "\n";

  // An empty root serves no files.
  explicit PatchFolder(std::string root) : root_(std::move(root)) {}

  // The folder's patch list, or the no-patches list.
  std::string FixList() const;
  // The bytes of the package with that file name; nothing for a name that is not a plain file
  // name (no folders, no "..", no leading dot) or a file that is not there.
  std::optional<std::string> Package(std::string_view name) const;

  static bool IsPlainFileName(std::string_view name);

  struct Listed {
    std::string name;
    std::uintmax_t size = 0;
  };
  // The folder's regular files with plain names, the patch list aside, sorted by name.
  std::vector<Listed> Files() const;

 private:
  std::string root_;
};

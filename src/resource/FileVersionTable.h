#pragma once

#include <optional>
#include <string>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resource/FixList.h"

// Hash of string keys that also takes string views, so lookups need no temporary string.
struct TextKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The patched-file table: for every file some patch package brought, the versions whose folder
// holds a copy, in insertion order of the files. Versions are parsed once, when they enter.
class FileVersionTable {
 public:
  struct Copy {
    std::string version;
    std::optional<PatchVersion> parsed;  // empty for a version that is not four integers
  };
  struct Entry {
    std::string key;
    std::vector<Copy> copies;
  };

  // Replaces the versions of `key` (keeping its place) or adds it at the end.
  void Set(const std::string& key, const std::vector<std::string>& versions);
  // One unpacked file of `version`: appended, then the list is sorted ascending. A version
  // recorded twice stays listed twice.
  void Record(const std::string& key, const std::string& version);
  const Entry* Find(std::string_view key) const;
  // Drops from every entry the versions `gone` answers true for; an entry left without
  // versions goes. Returns the number of copies dropped.
  std::size_t DropVersions(const std::function<bool(const std::string& version)>& gone);
  void Clear();
  const std::vector<Entry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

  // "key\tv1\tv2\r\n" per entry, in table order.
  std::string ToText() const;
  // Sets each line's entry; entries not in the text stay. Lines with fewer than two fields are
  // ignored; a line holding a version that is not four integers is refused with an error.
  // Returns the number of entries set.
  int MergeText(std::string_view text);

 private:
  Entry& Slot(const std::string& key);
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, TextKeyHash, std::equal_to<>> index_;
};

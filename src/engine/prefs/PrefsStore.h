#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

// The preference store: string, int32 and float values by key. Values are typed; reading a key
// as another type gives the caller's default. Keys keep their insertion order, also in the file.
//
// File form (ordered JSON, one object per key naming its type):
//   {"Language": {"s": "English"}, "FPS": {"i": 30}, "Volume": {"f": 0.5}}
// Non-finite floats are written as the strings "NaN", "Infinity" and "-Infinity".
class PrefsStore {
 public:
  using Value = std::variant<std::string, int32_t, float>;

  // A store kept only in memory; Save does nothing.
  static PrefsStore Memory();
  // Reads the file now. A missing file gives an empty store; an unreadable or corrupt one is
  // reported, set aside as "<path>.bad" and the store starts empty.
  static PrefsStore OpenFile(std::filesystem::path path);

  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the file atomically (temporary file in the same folder, then rename).
  // Returns false, after reporting why, when the file could not be written.
  bool Save();

  bool isFileBacked() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  // True after a change that Save has not written yet.
  bool isDirty() const { return dirty_; }
  size_t size() const { return entries_.size(); }
  // Keys in insertion order.
  std::vector<std::string> Keys() const;

 private:
  struct Entry {
    std::string key;
    Value value;
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  const Value* Find(std::string_view key) const;
  void Set(std::string_view key, Value value);
  void Load();
  void Reindex();

  std::filesystem::path path_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> index_;
  bool dirty_ = false;
};

}  // namespace engine

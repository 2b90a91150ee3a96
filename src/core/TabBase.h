#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Script.h"

class ConfigBase;

// A cell that a strict reader cannot read; it ends the parse of its table at that row.
class ConfigTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Column title to column index, in column order; lookups take views and allocate nothing.
class ConfigTitleMap {
 public:
  // Enters a title not yet present; false (and nothing changes) when it is.
  bool Add(std::string_view title, int32_t index);
  // The column index, or -1 when the title names no column. Rows read their columns in the
  // same order, so the title that followed the last one found is tried before the table; the
  // map is for one parse at a time.
  int32_t Find(std::string_view title) const;
  void Clear();
  bool empty() const { return order_.empty(); }
  std::size_t size() const { return order_.size(); }
  const std::vector<std::pair<std::string, int32_t>>& entries() const { return order_; }

 private:
  // Open addressing over a power-of-two table: every row reads each column by title, so the
  // lookup is the parser's hottest step.
  struct Slot {
    uint64_t hash = 0;
    int32_t entry = -1;  // index into order_, -1 when free
  };
  // Titles are short: the length and the first and last eight bytes, mixed.
  static uint64_t HashOf(std::string_view s) {
    uint64_t head = 0, tail = 0;
    if (s.size() >= 8) {
      std::memcpy(&head, s.data(), 8);
      std::memcpy(&tail, s.data() + s.size() - 8, 8);
    } else {
      for (std::size_t i = 0; i < s.size(); ++i) head |= uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
    }
    uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ s.size()) * 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
  }
  void Grow();
  int32_t Lookup(std::string_view title) const;

  std::vector<Slot> slots_;
  std::vector<std::pair<std::string, int32_t>> order_;
  // next_[e]: the entry asked for right after entry e the last time; last_: the last entry found.
  mutable std::vector<int32_t> next_;
  mutable int32_t last_ = -1;
};

// One row of a configuration table. A row class overrides LoadText and reads the columns it
// needs there; the cells are views into the table text and live only while the row is parsed.
class TabBase {
  MM_SHARED(TabBase)

 public:
  TabBase() = default;
  virtual ~TabBase() = default;
  TabBase(const TabBase&) = delete;
  TabBase& operator=(const TabBase&) = delete;

  int32_t Id = 0;
  // Only while the row is parsed.
  std::vector<std::string_view> Data;
  const ConfigTitleMap* Titles = nullptr;

  // Kept for scripts; the system never sets or reads it. Weak, so a row never keeps its table.
  std::shared_ptr<ConfigBase> parentConfig() const { return parentConfig_.lock(); }
  void set_parentConfig(std::shared_ptr<ConfigBase> c) { parentConfig_ = std::move(c); }

  // Parses one row: `line` must outlive the call (the cells point into it).
  void LoadFromText(std::string_view line, const ConfigTitleMap& titles);
  // The script form: titles come as a script table of title = column index.
  void LoadFromScript(std::string line, std::shared_ptr<engine::IScriptTable> titles);
  virtual void LoadText() {}
  void DeleteTitle();

 protected:
  uint8_t ReadByte(std::string_view title) const;
  int16_t ReadShort(std::string_view title) const;
  int32_t ReadInt(std::string_view title) const;
  int64_t ReadLong(std::string_view title) const;
  float ReadFloat(std::string_view title) const;
  bool ReadBool(std::string_view title) const;
  std::string ReadString(std::string_view title) const;
  // The cell as a view into the text, "" when absent; valid while the row is parsed.
  std::string_view ReadView(std::string_view title) const;
  std::optional<std::vector<std::string>> ReadStringList(std::string_view title, char separator) const;
  std::optional<std::vector<std::string>> ReadStringList_multiLanguage(std::string_view title, char separator) const;
  std::optional<std::vector<int32_t>> ReadIntList(std::string_view title, char separator) const;
  std::optional<std::vector<float>> ReadFloatList(std::string_view title, char separator) const;

  // Items cut at '|' and ';' (or at `sp` alone), empty items skipped, each read strictly.
  template <class T>
  static std::vector<T> ReadList(std::string_view str);
  template <class T>
  static std::vector<T> ReadList(std::string_view str, char sp);
  // Groups cut at '|', empty groups skipped; items cut at ';' (or `sp`), an empty item read as "0".
  template <class T>
  static std::vector<std::vector<T>> ReadListList(std::string_view str);
  template <class T>
  static std::vector<std::vector<T>> ReadListList(std::string_view str, char sp);

  // The cell of the column, or nothing when the column is absent from the row.
  std::optional<std::string_view> Cell(std::string_view title) const;

 private:
  template <class T>
  static T StrictItem(std::string_view item);
  template <class T>
  static void AppendItems(std::string_view group, std::string_view separators, bool emptyIsZero, std::vector<T>& out);
  static std::optional<std::vector<std::string>> CutList(std::string_view cell, char separator);

  std::weak_ptr<ConfigBase> parentConfig_;
  // The script form keeps its line and its title table while the row is parsed.
  std::string scriptLine_;
  std::shared_ptr<engine::IScriptTable> scriptTitles_;
};

namespace config_text {
// Calls f(piece) for every piece between separators (any of `separators`), empty pieces included.
template <class F>
void ForEachPiece(std::string_view text, std::string_view separators, F&& f) {
  std::size_t start = 0;
  if (separators.size() == 1) {
    // Pieces are short, so a plain loop beats a library search call per piece.
    const char sep = separators[0];
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != sep) continue;
      f(text.substr(start, i - start));
      start = i + 1;
    }
    f(text.substr(start));
    return;
  }
  if (separators.size() == 2) {
    const char a = separators[0], b = separators[1];
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != a && text[i] != b) continue;
      f(text.substr(start, i - start));
      start = i + 1;
    }
    f(text.substr(start));
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (separators.find(text[i]) == std::string_view::npos) continue;
    f(text.substr(start, i - start));
    start = i + 1;
  }
  f(text.substr(start));
}

// The number of pieces ForEachPiece gives.
inline std::size_t CountPieces(std::string_view text, std::string_view separators) {
  std::size_t n = 1;
  if (separators.size() <= 2) {
    const char a = separators.empty() ? '\0' : separators[0], b = separators.size() == 2 ? separators[1] : a;
    if (separators.empty()) return n;
    for (char c : text) n += (c == a) | (c == b);
    return n;
  }
  for (char c : text)
    if (separators.find(c) != std::string_view::npos) ++n;
  return n;
}
}  // namespace config_text

// The list readers are defined for int32_t, float and std::string items.
#define MM_TABBASE_LIST_READERS(T)                                                      \
  extern template std::vector<T> TabBase::ReadList<T>(std::string_view);                \
  extern template std::vector<T> TabBase::ReadList<T>(std::string_view, char);          \
  extern template std::vector<std::vector<T>> TabBase::ReadListList<T>(std::string_view); \
  extern template std::vector<std::vector<T>> TabBase::ReadListList<T>(std::string_view, char);
MM_TABBASE_LIST_READERS(int32_t)
MM_TABBASE_LIST_READERS(float)
MM_TABBASE_LIST_READERS(std::string)
#undef MM_TABBASE_LIST_READERS

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/Script.h"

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
  // The column index, or -1 when the title names no column.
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
  static uint64_t HashOf(std::string_view s) {
    uint64_t h = 14695981039346656037ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
  }
  void Grow();

  std::vector<Slot> slots_;
  std::vector<std::pair<std::string, int32_t>> order_;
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
    // One separator: a straight scan for it (find_first_of would search the set per character).
    const char sep = separators[0];
    for (;;) {
      std::size_t end = text.find(sep, start);
      if (end == std::string_view::npos) {
        f(text.substr(start));
        return;
      }
      f(text.substr(start, end - start));
      start = end + 1;
    }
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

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
// During a parse the map also serves as the parse's row context: the cell list each row borrows
// and the column order rows ask for (FindInRow). Both are for one parse at a time.
class ConfigTitleMap {
 public:
  // Makes room for `titles` titles, and for rows asking that many questions, at once.
  void Reserve(std::size_t titles);
  // Enters a title not yet present; false (and nothing changes) when it is.
  bool Add(std::string_view title, int32_t index);
  // The column index, or -1 when the title names no column.
  int32_t Find(std::string_view title) const;
  void Clear();
  bool empty() const { return order_.empty(); }
  std::size_t size() const { return order_.size(); }
  const std::vector<std::pair<std::string, int32_t>>& entries() const { return order_; }

  // Find for the row being read. Every row of a table asks for its columns in the same order,
  // so the k-th question of a row is first checked (by content) against the column the k-th
  // question of the row before found; anything else goes through the map and is remembered.
  // StartRow begins a row's questions.
  void StartRow() const { asked_ = 0; }
  [[gnu::always_inline]] int32_t FindInRow(std::string_view title) const {
    const std::size_t k = asked_++;
    if (k < predicted_.size()) {
      const Predicted& p = predicted_[k];
      if (p.key == KeyOf(title) && (title.size() <= 16 || SameLongTitle(p.entry, title))) return p.column;
    }
    return FindAndRemember(k, title);
  }

  // The cell list a row borrows while it is parsed, so a table's rows share one buffer.
  std::vector<std::string_view>& CellBuffer() const { return cellBuffer_; }

 private:
  // A title's length and two words that, for titles up to 16 bytes, hold every byte: the first
  // and last four or eight (overlapping), or for up to three bytes the first, middle and last.
  struct TitleKey {
    uint64_t head = 0, tail = 0;
    std::size_t size = 0;
    bool operator==(const TitleKey&) const = default;
  };
  static uint32_t Load32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  static uint64_t Load64(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  [[gnu::always_inline]] static TitleKey KeyOf(std::string_view s) {
    const char* p = s.data();
    const std::size_t n = s.size();
    if (n >= 8) return {Load64(p), Load64(p + n - 8), n};
    if (n >= 4) return {Load32(p), Load32(p + n - 4), n};
    if (n == 0) return {};
    const auto byte = [&](std::size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
    return {byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16, 0, n};
  }
  struct Predicted {
    TitleKey key;
    int32_t entry = -1;   // index into order_; -1: the question found no column, never predicted
    int32_t column = -1;
  };
  // Open addressing over a power-of-two table.
  struct Slot {
    uint64_t hash = 0;
    int32_t entry = -1;  // index into order_, -1 when free
  };
  static uint64_t HashOf(const TitleKey& k) {
    const uint64_t h = (k.head ^ (k.tail * 0x9E3779B97F4A7C15ull) ^ k.size) * 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
  }
  bool SameLongTitle(int32_t entry, std::string_view title) const;
  int32_t FindAndRemember(std::size_t k, std::string_view title) const;
  // Re-enters every slot into a table of `size` slots (a power of two).
  void Rehash(std::size_t size);
  int32_t Lookup(std::string_view title) const;

  std::vector<Slot> slots_;
  std::vector<std::pair<std::string, int32_t>> order_;
  mutable std::vector<Predicted> predicted_;
  mutable std::size_t asked_ = 0;
  mutable std::vector<std::string_view> cellBuffer_;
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
  std::string ReadString(std::string_view title) const { return std::string(ReadView(title)); }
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
  std::optional<std::string_view> Cell(std::string_view title) const {
    const std::string_view* cell = CellOf(title);
    return cell ? std::optional<std::string_view>(*cell) : std::nullopt;
  }
  // The same as a pointer into the row's cells, null when absent: the readers' form.
  [[gnu::always_inline]] const std::string_view* CellOf(std::string_view title) const {
    const int32_t index = Titles ? Titles->FindInRow(title) : ScriptColumn(title);
    return index >= 0 && static_cast<std::size_t>(index) < Data.size() ? &Data[static_cast<std::size_t>(index)] : nullptr;
  }

 private:
  template <class T>
  static T StrictItem(std::string_view item);
  template <class T>
  static void AppendItems(std::string_view group, std::string_view separators, bool emptyIsZero, std::vector<T>& out);
  static std::optional<std::vector<std::string>> CutList(std::string_view cell, char separator);
  // The column the script form's title table gives, -1 when none.
  int32_t ScriptColumn(std::string_view title) const;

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

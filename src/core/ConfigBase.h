#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TabBase.h"

// A configuration table: rows by ID parsed from one tab-separated text. Each table class keeps
// its own static Instance, set by its New() (the table made last is the current one), and a
// GetTab(id) returning its row class. A table parses one text in its life; a reload makes a new
// table object.
class ConfigBase {
  MM_SHARED(ConfigBase)

 public:
  ConfigBase() = default;
  virtual ~ConfigBase() = default;
  ConfigBase(const ConfigBase&) = delete;
  ConfigBase& operator=(const ConfigBase&) = delete;

  using TabMap = std::map<int32_t, std::shared_ptr<TabBase>>;

  TabMap allTabs;
  // Used while the text is parsed.
  ConfigTitleMap TitleMap;

  // Parses the text into allTabs. A table error (ConfigTableError) ends the parse at the faulty
  // row and is thrown on, naming the row's line; the rows before it stay.
  void LoadConfig(std::string_view text);
  void DeleteTitle();

  const TabMap& GetAllTab() const { return allTabs; }
  // Stores the row only when its ID is not present yet.
  void AddTab(std::shared_ptr<TabBase> tab);
  void RemoveTab(int32_t id);
  // The largest row ID, 0 for an empty table or when every ID is negative.
  int32_t GetMaxTabId() const;
  // Each title followed by a TAB, in column order; only while a text is parsed.
  std::string TitlesToString() const;

  // 0 for an empty text; otherwise h = 31 * h + unit over the UTF-16 code units, wrapping at
  // 32 bits. Tables that key rows by it go through StringHashKeys to notice collisions.
  static int32_t GetStringHash(std::string_view text);

  // The non-empty lines of a table text, cut at CR LF only (a lone CR or LF stays in its line).
  static std::vector<std::string_view> CutLines(std::string_view text);

 protected:
  // The row hook: create one row, LoadFromText it, return it; null skips the line.
  virtual std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) = 0;

  template <class Row>
  static std::shared_ptr<TabBase> LoadRow(std::string_view line, const ConfigTitleMap& titles) {
    auto row = std::make_shared<Row>();
    row->LoadFromText(line, titles);
    return row;
  }
  // The stored row of that ID as the row class, or null.
  template <class Row>
  std::shared_ptr<Row> GetRow(int32_t id) const {
    auto it = allTabs.find(id);
    return it == allTabs.end() ? nullptr : std::dynamic_pointer_cast<Row>(it->second);
  }

 private:
  void DropRowCells();
};

// Makes a table of class T and makes it T::Instance.
template <class T>
std::shared_ptr<T> NewConfigInstance() {
  auto table = std::make_shared<T>();
  T::Instance = table;
  return table;
}

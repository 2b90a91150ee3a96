#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Services.h"

// One row of the package list: a numbered resource package and the version the device needs.
struct ResPackageTab {
  int Id = 0;
  int LoadPoint = 0;
  int Priority = 0;
  int ForceUpdate = 0;
  int Version = 0;
  int Size = 0;
  std::string Md5;
  std::string Paths;  // resource paths the package brings, "|"-separated

  // Fills the fields from one line's tab-separated cells, matched to `titles` by position; a
  // column the table lacks leaves its field 0 or empty, a cell that is not a number reads as 0.
  void LoadFromText(std::string_view line, const std::vector<std::string>& titles);
};

// The package list: rows keyed by package number (a later row with the same number replaces the
// earlier). `order` keeps the row order the updater walks.
class ResPackageConfig {
 public:
  // The last list created in the running engine.
  static inline engine::PerEngine<std::shared_ptr<ResPackageConfig>> Instance;
  static std::shared_ptr<ResPackageConfig> Create();

  const std::map<int, ResPackageTab>& GetAllTabs() const { return allTabs; }
  const ResPackageTab* GetTab(int id) const;
  // Ids in row order (first appearance of each number).
  const std::vector<int>& RowOrder() const { return order; }

  // Lines separated by "\r\n"; the first holds the column titles, every later non-empty line is
  // a row.
  void LoadConfig(std::string_view text);
  void LoadTab(std::string_view line, const std::vector<std::string>& titles);

  std::map<int, ResPackageTab> allTabs;
  std::vector<int> order;
};

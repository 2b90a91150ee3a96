#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ConfigBase.h"

// A row that keeps every cell as text, by column title.
class GenericTab : public TabBase {
  MM_SHARED_DERIVED(GenericTab, TabBase)

 public:
  void LoadText() override;
  // The cell under that title, "" when the column is absent.
  const std::string& Cell(std::string_view title) const;
  // Every cell of the row by position, for tables read by position.
  const std::vector<std::string>& Cells() const { return cells_; }

 private:
  friend class GenericConfig;
  std::shared_ptr<const ConfigTitleMap> columns_;
  std::vector<std::string> cells_;
};

// The table of a class whose own table class is not built yet: rows by ID with their cells.
// One current instance per class name.
class GenericConfig : public ConfigBase {
  MM_SHARED_DERIVED(GenericConfig, ConfigBase)

 public:
  explicit GenericConfig(std::string className) : className_(std::move(className)) {}

  // Makes the table and makes it the current one of its class name.
  static std::shared_ptr<GenericConfig> New(std::string className);
  // The current table of the class name, or null.
  static std::shared_ptr<GenericConfig> Find(std::string_view className);
  static void ForgetAll();

  const std::string& className() const { return className_; }
  std::shared_ptr<GenericTab> GetTab(int32_t id) const { return GetRow<GenericTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override;

 private:
  std::string className_;
  std::shared_ptr<ConfigTitleMap> columns_;
};

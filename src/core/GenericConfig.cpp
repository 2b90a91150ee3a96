/*
 * Keeps config rows as plain text cells and a registry of the current table per class name.
 * LoadTab builds each row and gives it the column map through which Cell later turns a title into
 * a position.
 */
#include "core/GenericConfig.h"

#include <map>

namespace {
std::map<std::string, std::shared_ptr<GenericConfig>, std::less<>>& Current() {
  static std::map<std::string, std::shared_ptr<GenericConfig>, std::less<>> tables;
  return tables;
}
}  // namespace

void GenericTab::LoadText() { cells_.assign(Data.begin(), Data.end()); }

// An unknown title, a row shorter than its header and a row without columns all give the shared
// empty string.
const std::string& GenericTab::Cell(std::string_view title) const {
  static const std::string kEmpty;
  if (!columns_) return kEmpty;
  int32_t i = columns_->Find(title);
  if (i < 0 || static_cast<std::size_t>(i) >= cells_.size()) return kEmpty;
  return cells_[static_cast<std::size_t>(i)];
}

std::shared_ptr<GenericConfig> GenericConfig::New(std::string className) {
  auto table = std::make_shared<GenericConfig>(className);
  // A second table of the same name replaces the first here; holders of the old one keep it alive.
  Current()[std::move(className)] = table;
  return table;
}

std::shared_ptr<GenericConfig> GenericConfig::Find(std::string_view className) {
  auto it = Current().find(className);
  return it == Current().end() ? nullptr : it->second;
}

void GenericConfig::ForgetAll() { Current().clear(); }

std::shared_ptr<TabBase> GenericConfig::LoadTab(std::string_view line, const ConfigTitleMap& titles) {
  // The parse drops its title map at the end; the rows keep a copy of it.
  if (!columns_) {
    columns_ = std::make_shared<ConfigTitleMap>();
    for (const auto& [title, index] : titles.entries()) columns_->Add(title, index);
  }
  auto row = std::make_shared<GenericTab>();
  row->columns_ = columns_;
  row->LoadFromText(line, titles);
  return row;
}

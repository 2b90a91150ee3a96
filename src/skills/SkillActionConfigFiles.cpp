// The skill editor's file operations on the table: read the makers' file, write it back.
#include <algorithm>
#include <optional>
#include <set>

#include "core/LogManager.h"
#include "engine/files/File.h"
#include "engine/text/NumberParse.h"
#include "skills/SkillActionConfig.h"

namespace {

// Tells a row from a title by its first cell: "1001" is an integer, "ID" is not. A line without a
// TAB is tested whole.
bool StartsWithRowId(std::string_view line) {
  int32_t id = 0;
  return engine::TryParseInt32(line.substr(0, std::min(line.find('\t'), line.size())), id);
}

}  // namespace

// Shared by both readers. The title and the unusable lines are kept in members so that SaveAllTab
// can write them back.
bool SkillActionConfig::ReadFile(bool storeCopies) {
  const std::optional<std::vector<std::string>> lines = engine::File::ReadAllLines(configPath);
  if (!lines) {
    LogManager::LogError("SkillActionConfig: cannot read " + configPath);
    return false;
  }
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    if (line.empty()) continue;
    // Only the very first line can be the title; a later line without an ID goes to ReadRow and is
    // reported as malformed.
    if (i == 0 && !StartsWithRowId(line)) {
      titleLine_ = line;
      continue;
    }
    std::shared_ptr<SkillActionTab> row = ReadRow(line, nullptr, configPath);
    if (!row) {
      // Each text is kept once, so reading the same file again does not double its unusable lines.
      if (std::find(unreadLines_.begin(), unreadLines_.end(), line) == unreadLines_.end()) unreadLines_.push_back(line);
      continue;
    }
    row->DeleteTitle();
    Store(storeCopies ? row->ChangeContentClone() : std::move(row));
  }
  return true;
}

bool SkillActionConfig::LoadAllTab() { return ReadFile(false); }

// The write runs only after a successful read, so an unreadable file is not replaced by whatever
// the table holds.
bool SkillActionConfig::ChangeAllSkillContentTab() { return ReadFile(true) && SaveAllTab(); }

bool SkillActionConfig::SaveTab(const std::shared_ptr<SkillActionTab>& tab) {
  if (!tab) return false;
  // The row is stored before the write and stays in the table even when the write fails.
  Store(tab);
  return SaveAllTab();
}

bool SkillActionConfig::SaveAllTab() const {
  std::vector<std::string> lines;
  lines.reserve(allTabs.size() + unreadLines_.size() + 1);
  // The game's loader takes the first line for the titles.
  lines.push_back(titleLine_.empty() ? std::string(kTitleLine) : titleLine_);
  // Filled by the first loop and asked by the second, so that each ID is written once.
  std::set<int32_t> written;
  for (int32_t id : order_)
    if (const std::shared_ptr<SkillActionTab> tab = GetTab(id); tab && written.insert(id).second)
      lines.push_back(tab->SaveToString());
  // Rows stored past this table's operations follow in ID order.
  for (const auto& [id, row] : allTabs)
    if (const auto tab = std::dynamic_pointer_cast<SkillActionTab>(row); tab && !written.count(id))
      lines.push_back(tab->SaveToString());
  lines.insert(lines.end(), unreadLines_.begin(), unreadLines_.end());

  // The text goes to a second file beside the target and replaces it only when complete; on
  // failure of either step that file is removed.
  const std::string temp = configPath + ".saving";
  if (!engine::File::WriteAllLines(temp, lines) || !engine::File::Move(temp, configPath)) {
    engine::File::Delete(temp);
    LogManager::LogError("SkillActionConfig: cannot write " + configPath + "; the file is unchanged");
    return false;
  }
  return true;
}

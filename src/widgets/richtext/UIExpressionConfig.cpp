/*
 * Reads the emoticon rows and indexes them by sprite name beside the base class's table.
 * LoadConfigInit must run before a lookup by name can find a row.
 */
#include "widgets/richtext/UIExpressionConfig.h"

#include "core/LogManager.h"

void UIExpressionTab::LoadText() {
  SpriteName = ReadString("SpriteName");
  // Cut at '|' only; a piece that is no integer (an empty one too) reads as 0.
  FrameIndex = ReadIntList("FrameIndex", '|');
}

std::shared_ptr<UIExpressionTab> UIExpressionConfig::GetTab(std::string_view sprite) const {
  auto it = allTabsName.find(sprite);
  return it == allTabsName.end() ? nullptr : it->second;
}

void UIExpressionConfig::LoadConfigInit(std::string_view text) {
  LoadConfig(text);
  // Emptied on each load, or rows of the previous table would win over the new ones.
  allTabsName.clear();
  std::map<std::string, bool, std::less<>> reported;
  for (const auto& [id, tab] : allTabs) {
    auto row = std::dynamic_pointer_cast<UIExpressionTab>(tab);
    if (!row) continue;
    // emplace leaves an existing entry alone, so the first row visited keeps the name; `reported`
    // limits three rows of one name to one error.
    if (allTabsName.emplace(row->SpriteName, row).second) continue;
    if (reported.emplace(row->SpriteName, true).second)
      LogManager::LogError("Config/UIExpression.txt: the sprite name \"" + row->SpriteName +
                           "\" names more than one emoticon; row " + std::to_string(allTabsName[row->SpriteName]->Id) +
                           " keeps it");
  }
}

#include "startup/LoadingTipsConfig.h"

std::shared_ptr<LoadingTipsConfig> LoadingTipsConfig::Instance;

void LoadingTipsTab::LoadText() {
  Level = ReadInt("level");
  Keys = ReadStringList("lanKeys", '|').value_or(std::vector<std::string>{});
}

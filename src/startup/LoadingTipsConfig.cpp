/*
 * Reads a row's level and keys; no list leaves Keys empty.
 */
#include "startup/LoadingTipsConfig.h"


void LoadingTipsTab::LoadText() {
  Level = ReadInt("level");
  Keys = ReadStringList("lanKeys", '|').value_or(std::vector<std::string>{});
}

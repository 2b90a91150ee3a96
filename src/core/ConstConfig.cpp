/*
 * Copies the parsed rows into a map from key to value, so GetValue finds a value without scanning
 * the rows.
 */
#include "core/ConstConfig.h"


void ConstConfigTab::LoadText() {
  key = ReadString("Key");
  value = ReadString("Value");
}

void ConstConfig::Load(std::string_view text) {
  LoadConfig(text);
  // Rows come in ascending ID, so of two rows sharing a key the lower ID's value stays.
  for (const auto& [id, tab] : allTabs) {
    auto row = std::dynamic_pointer_cast<ConstConfigTab>(tab);
    if (!row) continue;
    if (!m_Key.try_emplace(row->key, row->value).second)
      throw ConfigTableError("key \"" + row->key + "\" occurs in two rows (row " + std::to_string(id) + ")");
  }
}

std::string ConstConfig::GetValue(std::string_view key) const {
  auto it = m_Key.find(key);
  return it == m_Key.end() ? std::string() : it->second;
}

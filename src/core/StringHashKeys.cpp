/*
 * Turns texts into integer row keys and remembers the latest text behind each key, so that a
 * different text arriving at the same key is counted and logged.
 */
#include "core/StringHashKeys.h"

#include "core/ConfigBase.h"
#include "core/LogManager.h"

int32_t StringHashKeys::Key(std::string_view text) {
  const int32_t key = ConfigBase::GetStringHash(text);
  auto [it, added] = texts_.try_emplace(key, text);
  if (!added && it->second != text) {
    ++collisions_;
    LogManager::LogError(tableName_ + ": \"" + it->second + "\" and \"" + std::string(text) +
                         "\" have the same key " + std::to_string(key) + "; the later row replaces the earlier");
    // Later texts are compared with the newer one, so A, B, A on one key count as two collisions.
    it->second = std::string(text);
  }
  return key;
}

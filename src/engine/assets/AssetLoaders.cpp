/*
 * Maps file extensions to loader functions behind one mutex, for lookups that match the spelling
 * exactly.
 */
#include "engine/assets/AssetLoaders.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace engine {

namespace {
// Built on first use, so registration does not depend on static initialisation order. Callers hold
// g_mutex.
std::unordered_map<std::string, AssetLoader>& Loaders() {
  static std::unordered_map<std::string, AssetLoader> loaders;
  return loaders;
}
std::mutex g_mutex;
}  // namespace

void RegisterAssetLoader(std::string_view extension, AssetLoader loader) {
  std::lock_guard lock(g_mutex);
  // Registering an extension again replaces its loader.
  Loaders()[std::string(extension)] = loader;
}

AssetLoader FindAssetLoader(std::string_view extension) {
  std::lock_guard lock(g_mutex);
  auto it = Loaders().find(std::string(extension));
  return it == Loaders().end() ? nullptr : it->second;
}

}  // namespace engine

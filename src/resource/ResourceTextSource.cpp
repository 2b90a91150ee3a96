/*
 * Serves configuration texts by loading the asset through the resource manager, copying its text
 * out and unloading it again.
 */
#include "resource/ResourceTextSource.h"

#include "core/LogManager.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "resource/ResourceManager.h"
#include "core/CorePorts.h"

namespace {
ResourceTextSource& Source() {
  static ResourceTextSource source;
  return source;
}
}  // namespace

std::optional<std::string> ResourceTextSource::LoadNow(std::string_view path) {
  ResourceManager* manager = ResourceManager::Instance.get();
  // No manager, no asset and an asset of another type give the caller the same empty result; the
  // last is also logged here.
  if (!manager) return std::nullopt;
  engine::Object* asset = manager->LoadNow(std::string(path));
  if (!asset) return std::nullopt;
  auto* text = dynamic_cast<engine::TextAsset*>(asset);
  if (!text) {
    LogManager::LogError("resource " + std::string(path) + " is not a text asset");
    return std::nullopt;
  }
  // Copied before the unload, because the text belongs to the asset.
  std::string out = text->text();
  engine::Resources::UnloadAsset(text);
  return out;
}

bool ResourceTextSource::FromPackage(std::string_view path) {
  return ResourceManager::ReadsFromPackage(std::string(path));
}

void ResourceTextSource::Install() { CorePorts::SetTextSource(&Source()); }

void ResourceTextSource::Uninstall() {
  // Another source installed in the meantime stays in place.
  if (&CorePorts::TextSource() == &Source()) CorePorts::SetTextSource(nullptr);
}

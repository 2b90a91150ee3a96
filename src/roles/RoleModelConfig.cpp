/*
 * Turns description texts into shared records and keeps them in two maps, one for roles and one
 * for models. A load request is answered from its map when it can be; otherwise the resource
 * manager fetches the text, and the answer comes from that load's completion after parsing. The
 * getters read the same maps and start no load, so they find a record only once a load of that
 * path has succeeded.
 */
#include "roles/RoleModelConfig.h"

#include "engine/assets/TextAsset.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceManager.h"
#include "roles/BaseObjectTab.h"
#include "roles/ModelObjectTab.h"

namespace {

// Loads the text at `path` into the object cache and hands it over, or null when it is missing
// or no text asset (or there is no resource manager).
void LoadText(const std::string& path, std::function<void(const std::string*)> done) {
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) return done(nullptr);
  rm->Load(path, LoadCachType::Obj, LoadModelType::None, false, false, engine::Variant(),
           AsyncLoadCallBack([done](engine::Variant, engine::Object* asset) {
             auto* text = asset ? asset->As<engine::TextAsset>() : nullptr;
             if (!text) return done(nullptr);
             // The callback gets a pointer to this local copy, so it must not keep the pointer
             // after it returns.
             const std::string content = text->text();
             done(&content);
           }));
}

bool IsModelPath(const std::string& path) { return path.find('.') != std::string::npos; }

// The completion holds the map by reference, so the config must outlive its pending loads.
template <class Tab, class Callback>
void LoadInto(std::unordered_map<std::string, std::shared_ptr<Tab>>& cache, const std::string& path, int32_t count,
              Callback callback) {
  std::string key = engine::ToLowerInvariant(path);
  // "Npc/A.txt" and "npc/a.txt" share one entry, though the loader gets the path as written.
  if (auto it = cache.find(key); it != cache.end()) return callback(it->second, count);
  LoadText(path, [&cache, key = std::move(key), count, callback](const std::string* text) {
    if (!text) return callback(nullptr, count);
    auto tab = std::make_shared<Tab>();
    if (!tab->ReadText(*text)) return callback(nullptr, count);  // logged by the reader
    // A later completion for the same key replaces the entry; earlier callers keep their record
    // through their own shared pointer.
    cache[key] = tab;
    callback(tab, count);
  });
}

template <class Tab>
std::shared_ptr<Tab> Find(const std::unordered_map<std::string, std::shared_ptr<Tab>>& cache, const std::string& path) {
  if (path.empty()) return nullptr;
  auto it = cache.find(engine::ToLowerInvariant(path));
  return it == cache.end() ? nullptr : it->second;
}

}  // namespace

RoleModelConfig& RoleModelConfig::Instance() {
  return engine::Services::Current().Get<engine::ServiceSlot<RoleModelConfig>>().get();
}

void RoleModelConfig::Install(RoleModelConfig* config) {
  engine::Services::Current().Get<engine::ServiceSlot<RoleModelConfig>>().set(config);
}

void RoleModelConfig::LoadRoleTab(const std::string& path, int32_t count, RoleTabCallback callback) {
  if (path.empty()) return callback(nullptr, count);
  LoadInto(allRoleTabs, path, count, std::move(callback));
}

void RoleModelConfig::LoadModelTab(const std::string& path, int32_t count, ModelTabCallback callback) {
  if (path.empty() || !IsModelPath(path)) return callback(nullptr, count);
  LoadInto(allModelTabs, path, count, std::move(callback));
}

std::shared_ptr<BaseObjectTab> RoleModelConfig::GetRoleTab(const std::string& path) { return Find(allRoleTabs, path); }

std::shared_ptr<ModelObjectTab> RoleModelConfig::GetModelTab(const std::string& path) {
  return IsModelPath(path) ? Find(allModelTabs, path) : nullptr;
}

// Drops only the cache's share: a role that still holds a record keeps it alive.
void RoleModelConfig::Clear() {
  allRoleTabs.clear();
  allModelTabs.clear();
}

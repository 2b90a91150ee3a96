// Releasing cached assets and bundles, the preloads and the never-release set.
#include "core/ConfigBase.h"
#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePath.h"
#include "resource/ResourcePorts.h"

using ConstDefine::ResourcePaht;
using engine::Bundle;
using engine::Object;

namespace {

// Used twice in PreLoadRes, to load and to pin, so both steps work on the same path.
constexpr const char* kMountEffect = "Prefab/Effect/effect_gongneng/zuoqi_shangxia.prefab";

// Null, game objects and components pass through untouched, so callers may hand over whatever a
// cache entry holds.
void UnloadAsset(Object* obj) {
  if (obj && !dynamic_cast<engine::GameObject*>(obj) && !dynamic_cast<engine::Component*>(obj))
    engine::Resources::UnloadAsset(obj);
}

// A template whose materials or textures were just unloaded would come back from its open
// bundle with those references empty. Destroying it (with its hidden holder) makes the next
// load read it again, and its references find what is still loaded and read what is not.
void DiscardStaleTemplate(Object* obj) {
  // The cast gives null for a null object and for a plain asset, so only templates go further.
  auto* go = dynamic_cast<engine::GameObject*>(obj);
  if (!go) return;
  // Destroying the topmost object takes the holder and the template together. A template without a
  // transform is destroyed by itself.
  engine::Transform* root = go->transform() ? go->transform()->root() : nullptr;
  Object::DestroyImmediate(root ? static_cast<Object*>(root->gameObject()) : go);
}

}  // namespace

// Turns a caller's path into a cache key, lower case first and then the language variant.
// ReleaseKey does neither, so it must be given a finished key.
void ResourceManager::ReleaseRes(const std::string& path) {
  if (!resource_path::IsResourcePath(path)) return;
  ReleaseKey(LanguageVariantPath(resource_path::Lower(path)));
}

// Releases one finished cache key in two stages: first the cached object with its dependency
// counts, then the bundle, if the key stands for a single-asset bundle. Keys in unReleaseResList
// are left alone entirely.
void ResourceManager::ReleaseKey(const std::string& key) {
  if (unReleaseResList.count(key)) return;
  // Any cached key releases, listed in the index or not; without a cache entry the index
  // tells whether a single-asset bundle may be open under the key.
  bool single = true;
  auto cached = cacheObjList.find(key);
  if (cached != cacheObjList.end()) {
    // Moved out before the erase, because the object, bundle path and dependency ids are still
    // needed once the entry is gone.
    ObjCacheInfo info = std::move(cached->second);
    cacheObjList.erase(cached);
    single = info.BundlePath.empty();
    UnloadAsset(info.Obj.get());
    // The template is destroyed only when the call reports that a dependency really left. While
    // other users hold all its dependencies, its references are still good.
    if (!single && info.HasEffectResGuid && DropDependencyCounts(info.BundlePath, info.EffectResGuid))
      DiscardStaleTemplate(info.Obj.get());
  } else if (const ResourceConfig* index = ResourceConfig::Instance.get()) {
    const ResourceTab* row = index->FindTab(key);
    // A key without a row counts as single, so a bundle cached under it can still be closed below.
    single = !row || !row->HasSharedBundle();
  }
  // A shared bundle may serve other assets, so releasing one key never closes it; ReleaseAll and
  // OnFixReleaseAll do that.
  if (!single) return;
  auto bundle = cacheBundleList.find(key);
  if (bundle == cacheBundleList.end() || bundle->second.IsPreload || bundle->second.IsAudio) return;
  // This copy keeps the handle for CloseBundle after the erase destroys the entry that held it.
  engine::Ref<Bundle> ab = bundle->second.AB;
  cacheBundleList.erase(bundle);
  CloseBundle(ab);
}

// Takes one use off for each occurrence in ids and returns true if at least one asset left
// bundleResList. With counts {5: 1, 9: 2} and ids {5, 9}, asset 5 reaches zero and is unloaded, 9
// stays with one use, and the result is true. An id listed twice loses two uses.
bool ResourceManager::DropDependencyCounts(const std::string& bundlePath, const std::vector<int32_t>& ids) {
  auto counts = bundleResCount.find(bundlePath);
  if (counts == bundleResCount.end()) return false;
  bool unloaded = false;
  for (int32_t id : ids) {
    auto c = counts->second.find(id);
    if (c == counts->second.end()) continue;
    // A count already at zero must not go negative; it is reset and then takes the same removal
    // path below.
    if (c->second <= 0) {
      LogManager::LogWarning("ResourceManager: asset " + std::to_string(id) + " of bundle " + bundlePath +
                             " released more often than used");
      c->second = 0;
    } else {
      --c->second;
    }
    if (c->second > 0) continue;
    // At zero the id leaves the counts, so a later use starts again from zero.
    counts->second.erase(c);
    if (auto asset = bundleResList.find(id); asset != bundleResList.end()) {
      UnloadAsset(asset->second.get());
      bundleResList.erase(asset);
      unloaded = true;
    }
  }
  return unloaded;
}

// BeginLoadLevel runs this before it loads the next scene. Entries marked ChangeScene survive.
// Objects go first through ReleaseKey, then a second pass closes the bundles ReleaseKey leaves
// open, such as shared ones.
void ResourceManager::ReleaseAll() {
  // Keys are copied first because ReleaseKey erases from cacheObjList, which would break a loop
  // running over it.
  std::vector<std::string> keys;
  for (const auto& [key, info] : cacheObjList)
    if (!info.ChangeScene) keys.push_back(key);
  for (const std::string& key : keys) ReleaseKey(key);

  std::vector<std::string> bundles;
  for (const auto& [key, entry] : cacheBundleList)
    if (!entry.ChangeScene && !entry.IsAudio) bundles.push_back(key);
  for (const std::string& key : bundles) {
    auto it = cacheBundleList.find(key);
    if (it == cacheBundleList.end()) continue;
    engine::Ref<Bundle> ab = it->second.AB;
    cacheBundleList.erase(it);
    CloseBundle(ab);
    // The counts belong to the bundle just closed; left behind, they would add to the uses counted
    // after it is opened again.
    bundleResCount.erase(key);
  }
  requestList.clear();
  loadedRequestList.clear();
  // Loads in flight finish, but their callbacks belong to the scene that is going.
  ++generation_;
}

// Goes further than ReleaseAll: ChangeScene, preload and audio marks protect nothing here. What
// stays is the empty atlas, the pinned keys and the resources of two panels.
void ResourceManager::OnFixReleaseAll() {
  const std::string emptyAtlas = resource_path::Lower(ResourcePaht::UIEmptyAtlas);
  // The cheap tests come first, since CheckPanelRes walks a panel's whole dependency list for each
  // key.
  auto spared = [&](const std::string& key) {
    return key == emptyAtlas || unReleaseResList.count(key) || CheckPanelRes("UILoading", key) ||
           CheckPanelRes("UIDialog", key);
  };
  std::vector<std::string> keys;
  for (const auto& [key, info] : cacheObjList)
    if (!spared(key)) keys.push_back(key);
  for (const std::string& key : keys) ReleaseKey(key);

  std::vector<std::string> bundles;
  for (const auto& [key, entry] : cacheBundleList)
    if (!spared(key)) bundles.push_back(key);
  // Closes what ReleaseKey passed over in the first loop, including preload, audio and shared
  // bundles.
  for (const std::string& key : bundles) {
    auto it = cacheBundleList.find(key);
    if (it == cacheBundleList.end()) continue;
    engine::Ref<Bundle> ab = it->second.AB;
    cacheBundleList.erase(it);
    CloseBundle(ab);
  }
  loadingBundleList.clear();
  loadedRequestList.clear();
  requestList.clear();
  bundleResCount.clear();
  bundleResList.clear();
  // Cleared after both passes, because spared and ReleaseKey read it. Once it is empty,
  // LoadPreload no longer skips these paths and PreLoadRes can load them again.
  unReleaseResList.clear();
  ++generation_;
}

// Tells whether path is among the panel's dependencies by comparing path hashes. Without a
// dependency list or an index the answer is false, so OnFixReleaseAll then spares nothing for that
// panel.
bool ResourceManager::CheckPanelRes(const std::string& panel, const std::string& path) const {
  std::optional<std::vector<std::string>> deps = ResourcePorts::PanelTable().DependentList(panel);
  if (!deps) return false;
  const ResourceConfig* index = ResourceConfig::Instance.get();
  if (!index) return false;
  // The hash is taken from the lower-case path without its extension, so "UI/Login.prefab" is
  // looked up as "ui/login".
  const int32_t hash = ConfigBase::GetStringHash(resource_path::WithoutExtension(resource_path::Lower(path)));
  for (const std::string& dep : *deps)
    if (const ResourceTab* row = index->FindTab(dep); row && row->PathHash == hash) return true;
  return false;
}

// Does not pin the path itself; PreLoadRes does that afterwards.
void ResourceManager::LoadPreload(const char* path, LoadCachType type, LoadModelType model) {
  // A path preloaded before stays as it is: preloading it again would only stack requests.
  if (unReleaseResList.count(resource_path::Lower(path))) return;
  Load(path, type, model, true, false, engine::Variant(), AsyncLoadCallBack());
}

// May run again: pinned paths are skipped and live preloaded bundles are kept.
void ResourceManager::PreLoadRes() {
  const char* labels[] = {ResourcePaht::UISinglePrefab, ResourcePaht::UIDoublePrefab, ResourcePaht::UIExpPrefab};
  const char* atlases[] = {ResourcePaht::UIEmptyAtlas, ResourcePaht::UIExpressionAtlas};
  const char* fonts[] = {ResourcePaht::UIFont1, ResourcePaht::UIFont2, ResourcePaht::UIFont3};
  for (const char* p : labels) LoadPreload(p, LoadCachType::Obj, LoadModelType::UI);
  for (const char* p : atlases) LoadPreload(p, LoadCachType::AssetBundle, LoadModelType::UI);
  LoadPreload(kMountEffect, LoadCachType::AssetBundle, LoadModelType::Other);
  for (const char* p : fonts) LoadPreload(p, LoadCachType::AssetBundle, LoadModelType::UI);
  // Pinning has to follow the loads, because LoadPreload returns at once for a path already in
  // this list.
  for (const char* p : atlases) unReleaseResList[resource_path::Lower(p)] = true;
  for (const char* p : labels) unReleaseResList[resource_path::Lower(p)] = true;
  unReleaseResList[resource_path::Lower(kMountEffect)] = true;
  for (const char* p : fonts) unReleaseResList[resource_path::Lower(p)] = true;
  LoadPreload(ResourcePaht::UIOverseasAtlas, LoadCachType::AssetBundle, LoadModelType::UI);
  unReleaseResList[resource_path::Lower(ResourcePaht::UIOverseasAtlas)] = true;

  for (const char* panel : {"BagInfo", "CharacterInfo", "SkillInfo", "UIEquip", "Guard", "UIGuildSys", "UIVoiceChat",
                            "UIItemDialog", "UIEquipDetailDialog", "UIGemDialog"})
    PreLoadUIPanelAB(panel);
  for (const char* bundle : {"surface/config.bytes", "ulua/mulityconfig.bytes"}) {
    auto it = cacheBundleList.find(bundle);
    // Without this test PreCacheBundle would close the live bundle and open it again.
    if (it != cacheBundleList.end() && it->second.IsPreload && it->second.AB.get()) continue;
    PreCacheBundle(bundle);
  }
}

// Dependencies without an index row are skipped; a panel without a list, or a missing index,
// preloads nothing.
void ResourceManager::PreLoadUIPanelAB(const std::string& panel) {
  std::optional<std::vector<std::string>> deps = ResourcePorts::PanelTable().DependentList(panel);
  if (!deps) return;
  const ResourceConfig* index = ResourceConfig::Instance.get();
  if (!index) return;
  for (const std::string& dep : *deps)
    if (const ResourceTab* row = index->FindTab(dep)) PreCacheBundle(row, dep);
}

// Replaces the entry under path. If the new open fails, the path is left with no entry.
void ResourceManager::PreCacheBundle(const std::string& path) {
  if (auto it = cacheBundleList.find(path); it != cacheBundleList.end()) {
    engine::Ref<Bundle> ab = it->second.AB;
    cacheBundleList.erase(it);
    // The old bundle is closed before OpenNow, which would otherwise hand back the handle still
    // open for that file.
    CloseBundle(ab);
  }
  Bundle* bundle = OpenNow(resource_path::WithBytesExtension(GetResoucePath(path)));
  if (!bundle) return;
  ABCacheInfo entry;
  entry.AB = bundle;
  // ChangeScene carries the entry through ReleaseAll, and IsPreload stops ReleaseKey from closing
  // it.
  entry.ChangeScene = true;
  entry.IsPreload = true;
  entry.IsAudio = resource_path::IsAudioPath(path);
  cacheBundleList[path] = entry;
}

// Unlike the overload that takes only a path, this keeps a live bundle and just raises its marks.
void ResourceManager::PreCacheBundle(const ResourceTab* tab, const std::string& path) {
  if (!tab) return;
  const bool single = !tab->HasSharedBundle();
  // Assets of one shared bundle all map to that bundle's path, so they meet in a single cache
  // entry.
  const std::string key = single ? path : tab->AssetBundlePath();
  if (ABCacheInfo* entry = LiveBundleEntry(key)) {
    entry->IsPreload = true;
    entry->ChangeScene = true;
    entry->IsAudio = tab->IsAudio;
    return;
  }
  Bundle* bundle = OpenNow(resource_path::WithBytesExtension(GetResoucePath(key)));
  if (!bundle) return;
  ABCacheInfo entry;
  entry.AB = bundle;
  entry.ChangeScene = true;
  entry.IsSingleRes = single;
  entry.IsPreload = true;
  entry.IsAudio = tab->IsAudio;
  // Once listed here the bundle is found by IsBundleCached, so EndUse does not close it when its
  // last use ends.
  cacheBundleList[key] = entry;
}

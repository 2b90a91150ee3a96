/*
 * Takes load requests by resource path, opens the bundle file that holds each asset, and answers
 * through callbacks. Load normalises the path and either answers from the object cache, joins a
 * load of the same path already pending, or queues a request. Update takes requests off the queue
 * and runs them synchronously or asynchronously; both ways meet in AfterLoadAB, which ends the
 * bundle use, stores the object and hands over to OnLoadFinish for the callbacks. LoadingCount
 * goes up in Update and down in OnLoadFinish, so each started request must reach OnLoadFinish
 * once. LoadNow bypasses the queue and the object cache.
 */
#include "resource/ResourceManager.h"
#include "resource/ResourceGuard.h"

#include <exception>

#include "core/LogManager.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/sys/Guid.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceModule.h"
#include "resource/ResourcePath.h"
#include "resource/ResourcePorts.h"
#include "resource/ResourceTextSource.h"

using engine::Bundle;
using engine::Object;

bool ResourceManager::IsInGame = true;
// Passed to the patch folder lookup, so GetResoucePath and ReadsFromPackage both answer for this
// version.
std::string ResourceManager::ResVersion;

// One request between the queue and its completion.
struct ResourceManager::LoadJob {
  // Shared with the request's entry in loadedRequestList, where OnLoadFinish compares the pointers
  // to recognise its own load.
  std::shared_ptr<AsyncLoadRequest> request;
  std::string bundleKey;  // the shared bundle's name, or the path of a single-asset bundle
  bool single = true;
  bool isaudio = false;

  // An empty BundlePath marks a single-asset bundle. That covers an index row without a shared
  // bundle as well as a path with no row, so the path itself then serves as the bundle key.
  explicit LoadJob(std::shared_ptr<AsyncLoadRequest> r) : request(std::move(r)) {
    single = request->BundlePath.empty();
    bundleKey = single ? request->Path : request->BundlePath;
    isaudio = resource_path::IsAudioPath(request->Path);
  }
  // The patch lookup gets the name without the bytes extension, which is put on the finished file
  // path; a shared bundle's name is used as it stands.
  std::string File() const {
    return single ? resource_path::WithBytesExtension(GetResoucePath(request->Path)) : GetResoucePath(request->BundlePath);
  }
  // "assets/" + path in a shared bundle; the first asset of a single-asset bundle.
  std::string AssetName(const Bundle& bundle) const {
    // For example, the path ui/login.prefab is asked for as assets/ui/login.prefab. An empty
    // result means the bundle lists no assets, and callers then finish the load with a null asset.
    if (!single) return "assets/" + request->Path;
    const auto& names = bundle.GetAllAssetNames();
    return names.empty() ? std::string() : names.front();
  }
};

namespace {

// Says that loading the same resource inside a loadfinish callback is forbidden; OnLoadFinish
// appends the path.
constexpr const char* kDuplicateInCallback = "禁止在loadfinish回调中加载同一资源：";
// Asks to check the objects in the scene, because ResourceManager must not be attached to one.
constexpr const char* kSecondManager = "检查场景中物件，不能挂载ResourceManager";

using resource_detail::Guarded;

}  // namespace

// A request without a callback is valid, for instance one that only fills the cache. Exceptions
// pass through here, so callers wrap the call in Guarded.
void AsyncLoadRequest::LoadFinish(engine::Object* asset) const {
  if (callback) callback(contex, asset);
}

const std::vector<std::string>& ResourceManager::AudioLastName() { return ResourceTab::AudioLastName; }

void ResourceManager::Awake() {
  // A second manager stops here with installedSeams_ still false, so its OnDestroy leaves the
  // first one's Instance and services in place.
  if (Instance.get() && Instance.get() != this) {
    LogManager::LogWarning(kSecondManager);
    return;
  }
  Instance = this;
  RandomGuid = engine::Guid::NewGuid();
  // The handler holds a weak reference: once this manager is gone it does nothing.
  engine::SceneManager::sceneLoaded() += engine::Delegate<void(engine::Scene*, engine::LoadSceneMode)>::Member(
      this, &ResourceManager::OnSceneLoaded);
  // These installs are global, and installedSeams_ records that this object made them and has to
  // undo them.
  ResourceTextSource::Install();
  InstallCoreServices();
  installedSeams_ = true;
}

void ResourceManager::OnDestroy() {
  // Instance is cleared only by the manager it points to, since a rejected duplicate is destroyed
  // through this method too.
  if (Instance.get() == this) Instance.reset();
  if (installedSeams_) {
    ResourceTextSource::Uninstall();
    UninstallCoreServices();
  }
}

// ---- requests ----

void ResourceManager::Load(const std::string& path, LoadCachType type, LoadModelType model, bool changescene,
                           bool mainplayer, engine::Variant contex, AsyncLoadCallBack callback) {
  // An unusable path is answered with null before Load returns, so a caller must be ready for its
  // callback to run inside the call.
  if (!resource_path::IsResourcePath(path)) {
    if (callback) Guarded("load callback", [&] { callback(contex, nullptr); });
    return;
  }
  auto request = std::make_shared<AsyncLoadRequest>();
  request->IsTemplate = resource_path::IsTemplatePath(path);
  const ResourceConfig* index = ResourceConfig::Instance.get();
  // The key is lower case with the language variant applied. The object cache, the pending list
  // and the request's Path all use this one form, which is what lets duplicates find each other.
  std::string key = resource_path::Lower(path);
  if (index) key = LanguageVariantPath(key);

  // A hit is also answered inside the call. The entry stays as it is: the cache type and
  // change-scene flag of this call are not applied to it.
  if (auto cached = cacheObjList.find(key); cached != cacheObjList.end()) {
    Object* obj = cached->second.Obj.get();
    if (callback) Guarded("load callback", [&] { callback(contex, obj); });
    return;
  }
  request->callback = std::move(callback);
  request->contex = std::move(contex);
  request->CacheType = type;
  request->ModelType = model;
  request->ChangeScene = changescene;
  request->MainPlayer = mainplayer;
  // Stamped now and compared when the load ends; if generation_ has moved on by then, the callback
  // is not run.
  request->generation = generation_;
  // The bundle name is copied into the request, so a later change of the index does not affect a
  // load already queued. Without a row BundlePath stays empty and the path is tried as a
  // single-asset bundle.
  if (index)
    if (const ResourceTab* row = index->FindTab(key)) request->BundlePath = row->AssetBundlePath();
  request->Path = std::move(key);

  // A duplicate gets only its callback answered. The first request's cache type, flags and place
  // in the queue decide how the load runs, so a UI request joining a waiting ordinary one does not
  // move it forward.
  if (auto pending = loadedRequestList.find(request->Path); pending != loadedRequestList.end()) {
    pending->second.waiting.push_back(std::move(request));
    return;
  }
  // The entry is made before the request is moved into the queue, and stays until OnLoadFinish, so
  // duplicates are caught both while it waits and while it loads.
  loadedRequestList[request->Path] = PendingPath{request, {}};
  Enqueue(std::move(request));
}

void ResourceManager::Load(const std::string& path, LoadCachType type, LoadModelType model, bool changescene,
                           engine::Variant contex, AsyncLoadCallBack callback) {
  Load(path, type, model, changescene, false, std::move(contex), std::move(callback));
}

void ResourceManager::Load(const std::string& path, LoadCachType type, engine::Variant contex,
                           AsyncLoadCallBack callback) {
  Load(path, type, LoadModelType::None, false, false, std::move(contex), std::move(callback));
}

void ResourceManager::Load(const std::string& path, bool cache, engine::Variant contex, AsyncLoadCallBack callback) {
  Load(path, cache ? LoadCachType::Obj : LoadCachType::None, LoadModelType::None, false, false, std::move(contex),
       std::move(callback));
}

// With a and b waiting, UI requests u1 and then u2 give the order u2, u1, a, b.
void ResourceManager::Enqueue(std::shared_ptr<AsyncLoadRequest> request) {
  // UI and main-player requests jump the queue, the newest first.
  if (request->ModelType == LoadModelType::UI || request->MainPlayer) requestList.push_front(std::move(request));
  else requestList.push_back(std::move(request));
}

// Tells whether an entry exists, not whether its object is still alive; LoadFromCache returns null
// both for a missing entry and for an entry with a null object.
bool ResourceManager::IsResInCache(const std::string& path) const {
  if (!resource_path::IsResourcePath(path)) return false;
  return cacheObjList.find(LanguageVariantPath(resource_path::Lower(path))) != cacheObjList.end();
}

engine::Object* ResourceManager::LoadFromCache(const std::string& path) const {
  if (!resource_path::IsResourcePath(path)) return nullptr;
  auto it = cacheObjList.find(LanguageVariantPath(resource_path::Lower(path)));
  return it == cacheObjList.end() ? nullptr : it->second.Obj.get();
}

bool ResourceManager::IsResLoading(const std::string& path) const {
  if (!resource_path::IsResourcePath(path)) return false;
  return loadedRequestList.find(resource_path::Lower(path)) != loadedRequestList.end();
}

// The result depends on the current language and index, so a caller that keeps keys must make them
// again when either changes.
std::string ResourceManager::CacheKey(const std::string& path) {
  if (!resource_path::IsResourcePath(path)) return {};
  return LanguageVariantPath(resource_path::Lower(path));
}

engine::Object* ResourceManager::CachedObject(std::string_view key) const {
  auto it = cacheObjList.find(key);
  return it == cacheObjList.end() ? nullptr : it->second.Obj.get();
}

bool ResourceManager::IsKeyInCache(std::string_view key) const { return cacheObjList.find(key) != cacheObjList.end(); }

bool ResourceManager::IsKeyLoading(std::string_view key) const {
  return loadedRequestList.find(key) != loadedRequestList.end();
}

// Looks only at requests still in the queue; a UI load that has already started is not counted.
bool ResourceManager::IsLoadingUIRes() const {
  return requestList.any_of([](const auto& r) { return r->ModelType == LoadModelType::UI; });
}

// From the next Update on, the queue drains synchronously. The recorded time keeps the loading
// state up for more than one second, even when there is nothing to load.
void ResourceManager::StartChangeScenePreload() {
  ChangeScene = true;
  ChangeSceneTime = engine::Time::time();
}

void ResourceManager::EndChangeScenePreload() {
  ChangeScene = false;
  // Back to the lowest float, so that if ChangeScene is set without StartChangeScenePreload, the
  // one-second wait in Update counts as already over.
  ChangeSceneTime = std::numeric_limits<float>::lowest();
  ResourcePorts::SceneLoading().CloseLoading();
}

// ---- the per-frame step ----

void ResourceManager::Update() {
  // An exception ends only this frame's step; the next frame starts again with whatever is left in
  // the queue.
  Guarded("ResourceManager.Update", [&] {
    // Up to ten requests are finished in this frame, callbacks included, and MaxLoadingCount is
    // not consulted. Requests queued by those callbacks can be taken in the same loop but count
    // toward the same ten.
    if (IsLoadingLevel || ChangeScene || CutScenePreLoad) {
      // Behind the loading screen the queue drains synchronously.
      for (int i = 0; i < 10 && !requestList.empty(); ++i) {
        std::shared_ptr<AsyncLoadRequest> request = std::move(requestList.front());
        requestList.pop_front();
        // Counted before the load, because OnLoadFinish takes it down again within the call.
        ++LoadingCount;
        LoadSync(request);
      }
    } else {
      // With MaxLoadingCount 10 and 7 loads running, at most three start in this frame. The slot
      // advances by itself, so a load that finishes at once does not make room for a further one
      // until the next Update.
      for (int32_t slot = LoadingCount; slot < MaxLoadingCount && !requestList.empty(); ++slot) {
        std::shared_ptr<AsyncLoadRequest> request = std::move(requestList.front());
        requestList.pop_front();
        ++LoadingCount;
        StartAsync(std::move(request));
      }
    }
    StartUrlRequests();
    // A level waits until the queue is empty and no load is running, so asset requests made before
    // it are finished first.
    if (IsLoadLevel && !IsWorking()) BeginLoadLevel();
    // Both conditions are needed: more than a second since the start, and no work left. A request
    // arriving late therefore keeps the loading state up.
    if (ChangeScene && engine::Time::time() > ChangeSceneTime + 1.0f && !IsWorking()) EndChangeScenePreload();
  });
}

// ---- loading ----

ABCacheInfo* ResourceManager::LiveBundleEntry(std::string_view key) {
  auto it = cacheBundleList.find(key);
  if (it == cacheBundleList.end()) return nullptr;
  if (!it->second.AB.get()) {
    // Closed behind the cache's back: the entry serves nothing, open the file again.
    cacheBundleList.erase(it);
    return nullptr;
  }
  // The pointer survives insertions into the map, but not the erasing of this entry, so it must
  // not be kept across a callback that may release bundles.
  return &it->second;
}

void ResourceManager::StartAsync(std::shared_ptr<AsyncLoadRequest> request) {
  // The job is shared because the open and asset callbacks outlive this call.
  auto job = std::make_shared<LoadJob>(std::move(request));
  if (ABCacheInfo* entry = LiveBundleEntry(job->bundleKey)) {
    // The flag is only raised, never lowered: one change-scene load marks the shared bundle for
    // later users as well.
    if (!entry->IsSingleRes && job->request->ChangeScene) entry->ChangeScene = true;
    Bundle* bundle = entry->AB.get();
    // Counts this load as a user until AfterLoadAB ends the use, so that another load's EndUse
    // does not close the bundle in between.
    Use(bundle);
    LoadAssetAsync(job, bundle);
    return;
  }
  // Set only while the file is being opened; the callback removes it on success and failure alike.
  loadingBundleList.insert(job->bundleKey);
  // A weak reference, since the manager may be destroyed before the file is open; the callback
  // then does nothing.
  engine::Ref<ResourceManager> self(this);
  OpenAsync(job->File(), [self, job](Bundle* bundle) {
    ResourceManager* m = self.get();
    if (!m) return;
    m->loadingBundleList.erase(job->bundleKey);
    if (!bundle) {
      // A bundle that fails to open still has to reach OnLoadFinish, or the slot and the pending
      // entry would never be freed. Nothing is stored, so a later Load tries the file again.
      m->OnLoadFinish(job->request, nullptr);
      return;
    }
    // Looked up afresh, because the cache may have changed while the file was opening.
    ABCacheInfo* entry = m->LiveBundleEntry(job->bundleKey);
    if (entry && entry->AB.get() == bundle) {
      // A load that shared this open, or an immediate open that finished it, cached the handle
      // first: its entry stays (its change-scene and preload flags with it), as for a bundle
      // found in the cache.
      if (!entry->IsSingleRes && job->request->ChangeScene) entry->ChangeScene = true;
    } else {
      m->CacheBundle(*job, bundle);
    }
    m->LoadAssetAsync(job, bundle);
  });
}

void ResourceManager::LoadAssetAsync(const std::shared_ptr<LoadJob>& job, Bundle* bundle) {
  std::string name = job->AssetName(*bundle);
  // No asset to ask for, so the load completes at once with null, going through AfterLoadAB to end
  // the bundle use.
  if (name.empty()) {
    AfterLoadAB(*job, bundle, nullptr);
    return;
  }
  auto op = bundle->LoadAssetAsync(name);
  // Captured as a plain pointer, because an operation whose own completed handler owned it would
  // keep itself alive. The handler relies on the operation existing while it fires completed.
  engine::AssetBundleRequest* raw = op.get();
  engine::Ref<ResourceManager> self(this);
  engine::Ref<Bundle> bundleRef(bundle);
  op->completed += [self, job, raw, bundleRef] {
    Guarded("resource load", [&] {
      if (ResourceManager* m = self.get()) m->AfterLoadAB(*job, bundleRef.get(), raw->asset.get());
    });
  };
}

// Does the work of StartAsync in one blocking call: the callbacks have run by the time it returns,
// so they may already have changed the queue and the caches.
void ResourceManager::LoadSync(const std::shared_ptr<AsyncLoadRequest>& request) {
  LoadJob job(request);
  Bundle* bundle = nullptr;
  if (ABCacheInfo* entry = LiveBundleEntry(job.bundleKey)) {
    if (!entry->IsSingleRes && request->ChangeScene) entry->ChangeScene = true;
    bundle = entry->AB.get();
  } else {
    bundle = OpenNow(job.File());
    // Also called with a null bundle, which CacheBundle ignores.
    CacheBundle(job, bundle);
  }
  if (!bundle) {
    OnLoadFinish(request, nullptr);
    return;
  }
  // Balanced by the EndUse in AfterLoadAB. It comes before the asset load, so the bundle counts as
  // used throughout.
  Use(bundle);
  engine::Ref<Bundle> bundleRef(bundle);
  std::string name = job.AssetName(*bundle);
  Object* asset = name.empty() ? nullptr : bundle->LoadAsset(name);
  AfterLoadAB(job, bundleRef.get(), asset);
}

void ResourceManager::CacheBundle(const LoadJob& job, Bundle* bundle) {
  if (!bundle) return;
  // A shared bundle is cached for any request. A single-asset bundle is cached only for the
  // AssetBundle type or for a sound; AfterLoadAB closes the others by the matching rule, and the
  // two conditions must change together.
  if (job.single && job.request->CacheType != LoadCachType::AssetBundle && !job.isaudio) return;
  ABCacheInfo entry;
  entry.AB = bundle;
  entry.ChangeScene = job.request->ChangeScene;
  entry.IsSingleRes = job.single;
  entry.IsAudio = job.isaudio;
  cacheBundleList[job.bundleKey] = entry;
}

// Both loading ways end here. The object is stored before the callbacks run, so a callback that
// loads the same path again is answered from the cache.
void ResourceManager::AfterLoadAB(const LoadJob& job, Bundle* bundle, Object* asset) {
  const AsyncLoadRequest& request = *job.request;
  const bool keepsNothing = request.CacheType == LoadCachType::None || request.CacheType == LoadCachType::Obj;
  // A single-asset bundle closes once its asset is out, unless a sound or a cache entry keeps it.
  EndUse(bundle, job.single && keepsNothing && !job.isaudio);
  // After a release, a late result is not put back into the cache unless its request was marked
  // ChangeScene. For example, a request of generation 3 finishing in generation 4 is stored only
  // with that mark, and its callback stays silent either way.
  const bool stale = request.generation != generation_;
  if (request.CacheType != LoadCachType::None && !(stale && !request.ChangeScene))
    StoreObject(request, asset, job.single);
  OnLoadFinish(job.request, asset);
}

// Also records a null asset, so the entry then answers later requests with null.
void ResourceManager::StoreObject(const AsyncLoadRequest& request, Object* asset, bool single) {
  ObjCacheInfo info;
  info.Obj = asset;
  info.ChangeScene = request.ChangeScene;
  info.IsSingleRes = single;
  info.BundlePath = request.BundlePath;
  // Templates live in a scene that level loads never touch, so they survive them as they are.
  auto* go = asset ? dynamic_cast<engine::GameObject*>(asset) : nullptr;
  // Only object templates from shared bundles are counted; other entries keep HasEffectResGuid
  // false and have no counts to drop later.
  if (request.IsTemplate && !single && go) {
    // Refers to templist_, which the next GetDepRes call overwrites, so the ids are copied out in
    // this loop.
    const std::vector<Object*>& deps = GetDepRes(go);
    info.HasEffectResGuid = true;
    info.EffectResGuid.reserve(deps.size());
    auto& counts = bundleResCount[request.BundlePath];
    for (Object* dep : deps) {
      int32_t id = dep->GetInstanceID();
      info.EffectResGuid.push_back(id);
      bundleResList[id] = dep;
      // A new id starts from zero. An asset listed twice is counted twice and also stands twice in
      // EffectResGuid, so the counts and the list agree.
      ++counts[id];
    }
  }
  // The new uses are counted before the old ones are dropped. An asset with one use that both
  // versions share goes from 1 to 2 and back to 1; the other order would touch zero and unload it
  // while the new entry needs it.
  auto old = cacheObjList.find(request.Path);
  if (old != cacheObjList.end()) {
    // The replaced entry's uses go with it, or they would never drop to zero.
    if (old->second.HasEffectResGuid) DropDependencyCounts(old->second.BundlePath, old->second.EffectResGuid);
    old->second = std::move(info);
  } else {
    cacheObjList.emplace(request.Path, std::move(info));
  }
}

// Answers the first request, then the duplicates in the order they joined, and finally removes the
// pending entry. A request from before a release only gives back its loading slot.
void ResourceManager::OnLoadFinish(const std::shared_ptr<AsyncLoadRequest>& request, Object* asset) {
  // Taken before the callback, which may itself cause a release and raise generation_.
  const bool live = request->generation == generation_;
  if (live) Guarded("load callback", [&] { request->LoadFinish(asset); });
  if (LoadingCount > 0) --LoadingCount;
  if (!live) return;
  const std::string path = request->Path;
  // Compares the request as well as the path: a callback may release everything and load the path
  // anew, and that new entry belongs to another load.
  auto entryOf = [&]() -> PendingPath* {
    auto it = loadedRequestList.find(path);
    return it == loadedRequestList.end() || it->second.first != request ? nullptr : &it->second;
  };
  PendingPath* entry = entryOf();
  if (!entry) return;
  // Only duplicates present at this point are answered. Ones added by the callbacks below fall
  // outside the count, so a callback that keeps requesting its own path cannot make the loop
  // endless.
  const std::size_t count = entry->waiting.size();
  for (std::size_t i = 0; i < count; ++i) {
    entry = entryOf();  // a callback may release everything
    if (!entry || i >= entry->waiting.size()) return;
    // A copy, so the waiter stays alive even if its own callback clears the list.
    std::shared_ptr<AsyncLoadRequest> waiter = entry->waiting[i];
    Guarded("load callback", [&] { waiter->LoadFinish(asset); });
  }
  entry = entryOf();
  if (!entry) return;
  // Requests that joined during the callbacks are reported here and removed with the entry,
  // without an answer.
  if (entry->waiting.size() > count) LogManager::LogError(kDuplicateInCallback + path);
  loadedRequestList.erase(path);
}

// ---- the immediate load ----

engine::Object* ResourceManager::LoadNow(const std::string& path) {
  // Blocks until the asset is loaded. The language variant is not applied and the object cache is
  // neither read nor filled, so a caller wanting a variant must pass its path.
  if (!resource_path::IsResourcePath(path)) return nullptr;
  std::string key = resource_path::Lower(path);
  const ResourceConfig* index = ResourceConfig::Instance.get();
  const ResourceTab* row = index ? index->FindTab(key) : nullptr;
  // With an index present, an unlisted path is refused here, whereas Load still tries it as a
  // file. Without an index the path is tried as a single-asset bundle.
  if (index && !row) return nullptr;
  if (!row || !row->HasSharedBundle()) {
    Bundle* bundle = OpenNow(resource_path::WithBytesExtension(GetResoucePath(key)));
    if (!bundle) return nullptr;
    Use(bundle);
    const auto& names = bundle->GetAllAssetNames();
    Object* asset = names.empty() ? nullptr : bundle->LoadAsset(names.front());
    // Asks for the bundle to be closed once idle, except when the row marks a sound.
    EndUse(bundle, !(row && row->IsAudio));
    return asset;
  }
  std::string bundleName = row->AssetBundlePath();
  Bundle* bundle = nullptr;
  // Reuses the handle that queued loads cached, and caches a newly opened one under the same key
  // so that they find it too.
  if (ABCacheInfo* entry = LiveBundleEntry(bundleName)) {
    bundle = entry->AB.get();
  } else {
    bundle = OpenNow(GetResoucePath(bundleName));
    if (!bundle) return nullptr;
    ABCacheInfo info;
    info.AB = bundle;
    // There is no request to take the flag from, so a bundle first opened here is always marked as
    // a change-scene one.
    info.ChangeScene = true;
    info.IsAudio = row->IsAudio;
    cacheBundleList[bundleName] = info;
  }
  return bundle->LoadAsset("assets/" + key);
}

// ---- paths ----

std::string ResourceManager::GetResoucePath(const std::string& path) {
  // An empty folder means no patch holds the file. For a.bytes, a folder named f1 gives
  // persistentDataPath/f1/a.bytes, and no folder gives dataPath!assets/a.bytes.
  std::string folder = ResourcePorts::FixFolders().GetFileFolderPath(path, ResVersion);
  if (!folder.empty()) return engine::Application::persistentDataPath() + "/" + folder + "/" + path;
  return engine::Application::dataPath() + "!assets/" + path;
}

bool ResourceManager::ReadsFromPackage(const std::string& path) {
  if (!resource_path::IsResourcePath(path)) return false;
  std::string key = resource_path::Lower(path);
  const ResourceConfig* index = ResourceConfig::Instance.get();
  const ResourceTab* row = index ? index->FindTab(key) : nullptr;
  // The same name LoadNow hands to GetResoucePath: the shared bundle if there is one, else the
  // path before the bytes extension is put on. The two must stay in step for the answer to hold.
  std::string file = row && row->HasSharedBundle() ? row->AssetBundlePath() : key;
  return ResourcePorts::FixFolders().GetFileFolderPath(file, ResVersion).empty();
}

// For ui/login.png with the language French, it tries ui/login_french.png, then ui/login_en.png,
// and otherwise returns the path unchanged. Chinese uses the plain path, and so does a path
// without a dot.
std::string ResourceManager::LanguageVariantPath(const std::string& lowerPath) {
  const ResourceConfig* index = ResourceConfig::Instance.get();
  if (!index) return lowerPath;
  const std::string language = ResourcePorts::Language().CurLanguage();
  if (language == "Chinese") return lowerPath;
  // The first dot in the whole path, folders included, ends the stem.
  std::size_t dot = lowerPath.find('.');
  if (dot == std::string::npos) return lowerPath;
  // Only the first two parts count: a.b.c tries a_<language>.b.
  std::string_view stem(lowerPath.data(), dot);
  std::string_view rest = std::string_view(lowerPath).substr(dot + 1);
  std::string_view ext = rest.substr(0, rest.find('.'));
  std::string candidate = std::string(stem) + "_" + engine::ToLowerInvariant(language) + "." + std::string(ext);
  // FindTab ignores the extension, so a variant listed with a different one still matches, while
  // the returned path keeps the extension asked for.
  if (index->FindTab(candidate)) return candidate;
  candidate = std::string(stem) + "_en." + std::string(ext);
  if (index->FindTab(candidate)) return candidate;
  return lowerPath;
}

// ---- dependencies ----

const std::vector<engine::Object*>& ResourceManager::GetDepRes(engine::GameObject* go) {
  // The list is reused between calls, so the returned reference holds only until the next one.
  templist_.clear();
  for (Object* dep : engine::CollectDependencies(go)) {
    templist_.push_back(dep);
    auto* material = dynamic_cast<engine::Material*>(dep);
    if (!material) continue;
    engine::Shader* shader = material->shader();
    if (!shader) continue;
    // Only shaders registered in shaderTextureNames contribute textures. A texture set on two
    // listed properties appears twice, and unset or other kinds of textures are skipped by the
    // cast.
    auto names = shaderTextureNames.find(shader->name());
    if (names == shaderTextureNames.end()) continue;
    for (const std::string& property : names->second)
      if (auto* tex = dynamic_cast<engine::Texture2D*>(material->GetTexture(property))) templist_.push_back(tex);
  }
  return templist_;
}

// ResourceManager with its enums, scene loads and web requests.
void ReflectResourceManager() {
  using engine::Reflect;
  using engine::Variant;
  using R = ResourceManager;
  using C = LoadCachType;
  using M = LoadModelType;
  // Scripts use these strings as the enum value names, so renaming one here breaks scripts that
  // use it.
  engine::ReflectEnum<C>("LoadCachType", {{"None", C::None}, {"Obj", C::Obj}, {"AssetBundle", C::AssetBundle}});
  engine::ReflectEnum<M>("LoadModelType", {{"None", M::None}, {"RoleForce", M::RoleForce}, {"RoleNormal", M::RoleNormal},
                                           {"UI", M::UI}, {"Other", M::Other}});
  // LoadingCount is readable only, because Update and OnLoadFinish keep it balanced. Overloaded
  // methods go through lambdas, since a plain member pointer would not say which overload is
  // meant.
  Reflect<R>()
      .StaticProp("Instance", [] { return R::Instance.get(); }, [](R* r) { R::Instance = r; })
      .StaticField("IsInGame", &R::IsInGame)
      .StaticField("ResVersion", &R::ResVersion)
      .Field("ChangeScene", &R::ChangeScene, engine::LuaRead | engine::LuaWrite)
      .Field("CutScenePreLoad", &R::CutScenePreLoad, engine::LuaRead | engine::LuaWrite)
      .Field("IsLoadingLevel", &R::IsLoadingLevel, engine::LuaRead | engine::LuaWrite)
      .Field("MaxLoadingCount", &R::MaxLoadingCount, engine::LuaRead | engine::LuaWrite)
      .Field("LoadingCount", &R::LoadingCount, engine::LuaRead)
      .Field("modelMemPath", &R::modelMemPath, engine::LuaRead | engine::LuaWrite)
      .Field("modelMems", &R::modelMems, engine::LuaRead | engine::LuaWrite)
      .Method("Load", [](R& r, const std::string& path, LoadCachType type, LoadModelType model, bool changescene,
                         bool mainplayer, Variant contex, AsyncLoadCallBack cb) {
        r.Load(path, type, model, changescene, mainplayer, std::move(contex), std::move(cb));
      })
      .Method("Load", [](R& r, const std::string& path, LoadCachType type, LoadModelType model, bool changescene,
                         Variant contex, AsyncLoadCallBack cb) {
        r.Load(path, type, model, changescene, std::move(contex), std::move(cb));
      })
      .Method("Load", [](R& r, const std::string& path, LoadCachType type, Variant contex, AsyncLoadCallBack cb) {
        r.Load(path, type, std::move(contex), std::move(cb));
      })
      .Method("Load", [](R& r, const std::string& path, bool cache, Variant contex, AsyncLoadCallBack cb) {
        r.Load(path, cache, std::move(contex), std::move(cb));
      })
      .Method("LoadNow", &R::LoadNow)
      .Method("IsResInCache", &R::IsResInCache)
      .Method("LoadFromCache", &R::LoadFromCache)
      .Method("IsResLoading", &R::IsResLoading)
      .Method("IsWorking", &R::IsWorking)
      .Method("IsLoadingUIRes", &R::IsLoadingUIRes)
      .Method("StartChangeScenePreload", &R::StartChangeScenePreload)
      .Method("EndChangeScenePreload", &R::EndChangeScenePreload)
      .Method("ReleaseRes", &R::ReleaseRes)
      .Method("ReleaseAll", &R::ReleaseAll)
      .Method("OnFixReleaseAll", &R::OnFixReleaseAll)
      .Method("PreLoadRes", &R::PreLoadRes)
      .Method("PreCacheBundle", [](R& r, const std::string& path) { r.PreCacheBundle(path); })
      .Static("FindShader", [](const std::string& name) { return R::FindShader(name); })
      .Method("InitShader", &R::InitShader)
      .Method("AddShaderName", &R::AddShaderName)
      .Method("AddShaderTextureName", &R::AddShaderTextureName)
      // The table comes back filled: the one passed (or a new one) with the built-in rows added.
      .Static("GetAllShaderTextureNames", &R::GetAllShaderTextureNames)
      // Scripts call it on the instance as well as on the class.
      .Static("GetResoucePath", [](const std::string& path) { return R::GetResoucePath(path); })
      .Method("GetResoucePath", [](R&, const std::string& path) { return R::GetResoucePath(path); });
  using TextCb = AsyncLoadUrlTextCallBack;
  // The result of PreLoadInPakckage is dropped by its lambda, so a script learns of success only
  // through the callback.
  Reflect<R>()
      .StaticField("NoCacheBusterHost", &R::NoCacheBusterHost)
      .Field("RandomGuid", &R::RandomGuid, engine::LuaRead)
      .Field("IsLoadLevel", &R::IsLoadLevel, engine::LuaRead)
      .Field("LoadLevelPath", &R::LoadLevelPath, engine::LuaRead)
      .Field("isLoadingSceneAssetBundle", &R::isLoadingSceneAssetBundle, engine::LuaRead)
      .Field("urlLoadingCount", &R::urlLoadingCount, engine::LuaRead)
      .Method("PreLoadInPakckage", [](R& r, PreloadCallBack cb) { r.PreLoadInPakckage(std::move(cb)); })
      .Method("LoadLevel", [](R& r, const std::string& path) { r.LoadLevel(path); })
      .Method("LoadLevel", [](R& r, const std::string& path, bool force) { r.LoadLevel(path, force); })
      .Method("LoadSceneAdd", [](R& r, const std::string& path, LuaSceneCallBack cb) { r.LoadSceneAdd(path, std::move(cb)); })
      .Method("GetLoadLevelProcess", &R::GetLoadLevelProcess)
      .Method("GetFolderAllFiles", &R::GetFolderAllFiles)
      .Method("GetFolderAllFilesArr", &R::GetFolderAllFilesArr)
      .Method("LoadTextInStreamingAssets", [](R& r, const std::string& path, Variant contex, TextCb cb) {
        r.LoadTextInStreamingAssets(path, std::move(contex), std::move(cb));
      })
      .Method("LoadTextInTemporaryCachePath",
              [](R& r, const std::string& path, Variant contex, AsyncLoadUrlTextureCallBack cb) {
                // The callback here takes a texture, although the method's name speaks of text.
                r.LoadTextInTemporaryCachePath(path, std::move(contex), std::move(cb));
              })
      // A script function fits both forms; the bytes form is declared first and wins.
      .Method("LoadUrl", [](R& r, const std::string& path, Variant contex, AsyncLoadUrlCallBack cb) {
        r.LoadUrl(path, std::move(contex), std::move(cb));
      })
      .Method("LoadUrl", [](R& r, const std::string& path, Variant contex, TextCb cb) {
        r.LoadUrl(path, std::move(contex), std::move(cb));
      })
      .Method("LoadUrlPost", [](R& r, const std::string& path, const std::string& key, const std::string& value,
                                Variant contex, TextCb cb) {
        r.LoadUrlPost(path, key, value, std::move(contex), std::move(cb));
      })
      .Method("IsDownLoad", &R::IsDownLoad);
}

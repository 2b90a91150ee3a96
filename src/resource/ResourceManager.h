#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Variant.h"
#include "resource/RequestQueue.h"
#include "resource/ResourceTypes.h"
#include "engine/core/Services.h"

namespace engine {
class AsyncOperation;
class Bundle;
class GameObject;
class Scene;
class Shader;
class ShaderVariantCollection;
class WebRequest;
enum class LoadSceneMode;
}  // namespace engine

class ResourceTab;

// Heterogeneous lookups by string_view, so hot lookups do not build strings.
struct ResourceKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using ResourceKeyMap = std::unordered_map<std::string, V, ResourceKeyHash, std::equal_to<>>;

// One queued load; not changed after Load made it.
struct AsyncLoadRequest {
  AsyncLoadCallBack callback;
  engine::Variant contex;
  LoadCachType CacheType = LoadCachType::None;
  LoadModelType ModelType = LoadModelType::None;
  bool ChangeScene = false;
  bool MainPlayer = false;
  std::string Path;        // lower-case, after the language variant: the request's key
  std::string BundlePath;  // shared bundle name, "" for a single-asset bundle
  bool IsTemplate = false;
  // The release generation the request was made in; a level release ends its callbacks.
  uint64_t generation = 0;

  void LoadFinish(engine::Object* asset) const;
};

struct ObjCacheInfo {
  engine::Ref<engine::Object> Obj;
  bool IsSingleRes = false;
  bool ChangeScene = false;
  bool HasEffectResGuid = false;
  std::vector<int32_t> EffectResGuid;
  // The shared bundle the dependency counts are kept under ("" for a single-asset bundle), so
  // a release does not depend on the index that was current at load time.
  std::string BundlePath;
};

struct ABCacheInfo {
  engine::Ref<engine::Bundle> AB;
  bool IsSingleRes = false;
  bool ChangeScene = false;
  bool IsPreload = false;
  bool IsAudio = false;
};

// The first request of a path and the duplicates that share its load.
struct PendingPath {
  std::shared_ptr<AsyncLoadRequest> first;
  std::vector<std::shared_ptr<AsyncLoadRequest>> waiting;
};

// A native action without arguments (the package preload's continuation) and a script function
// called without arguments (after additive scene loads).
using PreloadCallBack = engine::Delegate<void()>;
using LuaSceneCallBack = engine::Delegate<void()>;

// One queued web request.
struct AsyncLoadUrlRequest {
  std::string Path;       // the URL
  std::string ArguKey;    // POST: field names joined by '|'
  std::string ArguValue;  // POST: field values joined by '|', in the same order
  engine::Variant Contex;
  bool ReadText = false;
  bool Post = false;
  AsyncLoadUrlCallBack CallBack;
  AsyncLoadUrlTextCallBack TextCallBack;

  // GET of bytes.
  AsyncLoadUrlRequest(std::string path, engine::Variant contex, AsyncLoadUrlCallBack callback);
  // GET of text.
  AsyncLoadUrlRequest(std::string path, engine::Variant contex, AsyncLoadUrlTextCallBack callback);
  // Form POST, answered as text.
  AsyncLoadUrlRequest(std::string path, std::string key, std::string value, engine::Variant contex,
                      AsyncLoadUrlTextCallBack callback);
};

// Loads every asset by resource path from bundle files: at once (LoadNow) or queued (Load,
// callbacks on the main thread), de-duplicated, cached by kind, with dependency counts of
// cached templates, and releases them again.
class ResourceManager : public engine::Behaviour {
  MM_OBJECT(ResourceManager, engine::Behaviour)

 public:
  static inline engine::PerEngine<engine::Ref<ResourceManager>> Instance;
  static bool IsInGame;
  static std::string ResVersion;
  static constexpr float LoadWaitTime = 0.1f;
  static const std::vector<std::string>& AudioLastName();
  // Web requests in flight at most.
  static constexpr int32_t MaxUrlLoadingCount = 2;
  // A URL containing this host (the social network's content server) and a query is sent without
  // the cache-busting query, which that server refuses. Empty: no host is spared.
  static std::string NoCacheBusterHost;

  ResourceKeyMap<ObjCacheInfo> cacheObjList;
  ResourceKeyMap<ABCacheInfo> cacheBundleList;
  std::unordered_set<std::string> loadingBundleList;
  std::unordered_map<std::string, std::unordered_map<int32_t, int32_t>> bundleResCount;
  std::unordered_map<int32_t, engine::Ref<engine::Object>> bundleResList;
  ResourceKeyMap<PendingPath> loadedRequestList;
  RequestQueue requestList;
  std::unordered_map<std::string, bool> unReleaseResList;
  int32_t LoadingCount = 0;
  int32_t MaxLoadingCount = 10;
  bool ChangeScene = false;
  float ChangeSceneTime = std::numeric_limits<float>::lowest();
  bool CutScenePreLoad = false;
  bool IsLoadingLevel = false;
  std::map<std::string, LoadModelType> modelMemPath;
  std::vector<float> modelMems = std::vector<float>(5, 0.0f);

  // Scenes.
  bool IsLoadLevel = false;
  std::string LoadLevelPath;
  LuaSceneCallBack LoadLevelAddCallBack;
  // The running scene load; the loading screen clears it when it begins.
  std::shared_ptr<engine::AsyncOperation> mAsync;
  bool isLoadingSceneAssetBundle = false;

  // Web requests.
  std::string RandomGuid;
  std::deque<std::shared_ptr<AsyncLoadUrlRequest>> urlRequestList;
  int32_t urlLoadingCount = 0;

  // Shaders.
  engine::Ref<engine::Bundle> shaderCache;
  engine::Ref<engine::ShaderVariantCollection> defaultShaderVariantCollection;
  std::map<std::string, std::string> shaderNameCache;
  std::map<std::string, engine::Ref<engine::Shader>> shadersCache;
  std::map<std::string, std::vector<std::string>> shaderTextureNames;
  // Shader assets loaded from the shader bundle so far (each name once, thanks to the cache).
  int32_t shaderBundleLoads = 0;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Requests.
  void Load(const std::string& path, LoadCachType type, LoadModelType model, bool changescene, bool mainplayer,
            engine::Variant contex, AsyncLoadCallBack callback);
  void Load(const std::string& path, LoadCachType type, LoadModelType model, bool changescene, engine::Variant contex,
            AsyncLoadCallBack callback);
  void Load(const std::string& path, LoadCachType type, engine::Variant contex, AsyncLoadCallBack callback);
  void Load(const std::string& path, bool cache, engine::Variant contex, AsyncLoadCallBack callback);
  engine::Object* LoadNow(const std::string& path);
  bool IsResInCache(const std::string& path) const;
  engine::Object* LoadFromCache(const std::string& path) const;
  bool IsResLoading(const std::string& path) const;
  // The key a path is cached and loaded under (lower case, the language variant applied), or ""
  // for a path that cannot be loaded. The lookups by key build no strings, for callers that ask
  // about the same paths again and again.
  static std::string CacheKey(const std::string& path);
  engine::Object* CachedObject(std::string_view key) const;
  bool IsKeyInCache(std::string_view key) const;
  bool IsKeyLoading(std::string_view key) const;
  bool IsWorking() const { return !requestList.empty() || LoadingCount > 0; }
  bool IsLoadingUIRes() const;
  void StartChangeScenePreload();
  void EndChangeScenePreload();

  // Release and preloads.
  void ReleaseRes(const std::string& path);
  void ReleaseAll();
  void OnFixReleaseAll();
  void PreLoadRes();
  void PreCacheBundle(const std::string& path);
  void PreCacheBundle(const ResourceTab* tab, const std::string& path);
  void PreLoadUIPanelAB(const std::string& panel);
  bool CheckPanelRes(const std::string& panel, const std::string& path) const;

  // Package preload, scenes and folder listings.
  // False when the index or the panel table did not load: the preload stopped and the callback
  // will never run.
  bool PreLoadInPakckage(PreloadCallBack callback);
  void LoadLevel(const std::string& path) { LoadLevel(path, false); }
  void LoadLevel(const std::string& path, bool force);
  void LoadSceneAdd(const std::string& path, LuaSceneCallBack callback);
  float GetLoadLevelProcess() const;
  std::vector<std::string> GetFolderAllFiles(const std::string& path) const;
  engine::VariantArray GetFolderAllFilesArr(const std::string& path) const;

  // Package text files, cache images and web requests.
  void LoadTextInStreamingAssets(const std::string& path, engine::Variant contex, AsyncLoadUrlTextCallBack callback);
  void LoadTextInTemporaryCachePath(const std::string& path, engine::Variant contex,
                                    AsyncLoadUrlTextureCallBack callback);
  void LoadUrl(const std::string& path, engine::Variant contex, AsyncLoadUrlCallBack callback);
  void LoadUrl(const std::string& path, engine::Variant contex, AsyncLoadUrlTextCallBack callback);
  void LoadUrlPost(const std::string& path, const std::string& key, const std::string& value, engine::Variant contex,
                   AsyncLoadUrlTextCallBack callback);
  bool IsDownLoad() const { return !urlRequestList.empty() || urlLoadingCount > 0; }
  // The URL a GET of `path` is sent to: with the run's cache-busting query.
  std::string CacheBustedUrl(const std::string& path) const;

  // Shaders.
  static engine::Shader* FindShader(const std::string& name);
  engine::Shader* FindShaderInBundle(const std::string& name);
  void InitShader();
  void AddShaderName(const std::string& shader, const std::string& path);
  void AddShaderTextureName(const std::string& shader, const std::vector<std::string>& tex);
  static void GetAllShaderTextureNames(std::map<std::string, std::vector<std::string>>& table);

  // The file path of a bundle file: the newest patched copy, else the file in the package.
  static std::string GetResoucePath(const std::string& path);
  // Whether LoadNow reads the resource from the package's read-only folder rather than from a
  // downloaded patch folder.
  static bool ReadsFromPackage(const std::string& path);
  // The lower-case path with the current language's variant when the index lists one.
  static std::string LanguageVariantPath(const std::string& lowerPath);

  // The assets an object template uses, with the textures of their materials (templist).
  const std::vector<engine::Object*>& GetDepRes(engine::GameObject* go);

 private:
  struct LoadJob;
  // Open bundle files by file path: one handle per file.
  struct BundleOpen;

  void Enqueue(std::shared_ptr<AsyncLoadRequest> request);
  void StartAsync(std::shared_ptr<AsyncLoadRequest> request);
  void LoadSync(const std::shared_ptr<AsyncLoadRequest>& request);
  void LoadAssetAsync(const std::shared_ptr<LoadJob>& job, engine::Bundle* bundle);
  void AfterLoadAB(const LoadJob& job, engine::Bundle* bundle, engine::Object* asset);
  void OnLoadFinish(const std::shared_ptr<AsyncLoadRequest>& request, engine::Object* asset);
  void CacheBundle(const LoadJob& job, engine::Bundle* bundle);
  void StoreObject(const AsyncLoadRequest& request, engine::Object* asset, bool single);
  // A live bundle cache entry, after dropping a dead one.
  ABCacheInfo* LiveBundleEntry(std::string_view key);

  // Bundle files.
  engine::Bundle* OpenNow(const std::string& file);
  void OpenAsync(const std::string& file, std::function<void(engine::Bundle*)> done);
  engine::Bundle* OpenFile(const std::string& file);
  void Use(engine::Bundle* bundle);
  // Ends one use; `closeWhenIdle` closes the bundle (keeping its assets) once no load uses it
  // and no cache entry holds it.
  void EndUse(engine::Bundle* bundle, bool closeWhenIdle);
  bool IsBundleCached(const engine::Bundle* bundle) const;
  void CloseBundle(const engine::Ref<engine::Bundle>& bundle);

  void ReleaseKey(const std::string& key);
  // True when a count reached zero and its asset was unloaded.
  bool DropDependencyCounts(const std::string& bundlePath, const std::vector<int32_t>& ids);
  void LoadPreload(const char* path, LoadCachType type, LoadModelType model);
  void FillShaderNames();

  // Scenes.
  void BeginLoadLevel();
  // The scene loads of a level or additive load after the release: the patched "_fix" scene
  // when a patch holds one, else the scene by name.
  void StartSceneLoad(const std::string& path, engine::LoadSceneMode mode);
  void LoadFixScene(const std::string& file, const std::string& scene, engine::LoadSceneMode mode);
  void OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);
  // The core's seams that this manager serves (folder listing, package preload).
  static void InstallCoreServices();
  static void UninstallCoreServices();

  // Web requests.
  void StartUrlRequests();
  void StartUrlRequest(const std::shared_ptr<AsyncLoadUrlRequest>& request);
  void OnLoadUrlFinish(const AsyncLoadUrlRequest& request, engine::Bytes bytes, std::string text);
  // A request for a file of a local folder; null (logged) when `path` would leave the folder.
  static std::shared_ptr<engine::WebRequest> LocalFileRequest(const std::string& folder, const std::string& path,
                                                              bool texture);

  std::unordered_map<std::string, engine::Ref<engine::Bundle>> openFiles_;
  std::unordered_map<std::string, std::shared_ptr<BundleOpen>> opening_;
  std::unordered_map<int32_t, int32_t> bundleUsers_;
  std::vector<engine::Object*> templist_;
  // Raised by every level release and patch release; requests of an older one get no callback.
  uint64_t generation_ = 0;
  bool installedSeams_ = false;
};

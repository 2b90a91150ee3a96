// The package preload, level and additive scene loads (with patched "_fix" scenes) and the
// folder listings of the index.
#include <exception>
#include <optional>

#include "core/ConstDefine.h"
#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceGuard.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePath.h"
#include "resource/ResourcePorts.h"

using engine::LoadSceneMode;
using engine::SceneManager;

namespace {

constexpr const char* kIndexPath = "Config/Resource.txt";
constexpr const char* kPanelTablePath = "Config/UIPanel.txt";
constexpr const char* kEmptyScene = "empty";
constexpr const char* kFixMark = "_fix";
constexpr const char* kScriptFolder = "ulua/lua/";
// The intermediate scene "empty" sits at this build index; its load does not end a level load.
constexpr int kEmptySceneBuildIndex = 1;

using resource_detail::Guarded;

// "scene/map01.scene" -> "map01": the text before the first '.', after the last '/'.
std::string SceneNameOf(const std::string& lowerPath) {
  std::string stem = lowerPath.substr(0, lowerPath.find('.'));
  std::size_t slash = stem.rfind('/');
  return slash == std::string::npos ? stem : stem.substr(slash + 1);
}

// "scene/map01.scene" -> "scene/map01_fix.scene".
std::string WithFixMark(const std::string& lowerPath) {
  std::size_t dot = lowerPath.rfind('.');
  return lowerPath.substr(0, dot) + kFixMark + lowerPath.substr(dot);
}

// The scene data is read when the load starts, so the bundle may close a frame later; what was
// loaded from it stays.
engine::Routine CloseAfterOneFrame(engine::Ref<engine::Bundle> bundle) {
  co_await engine::NextFrame{};
  if (engine::Bundle* b = bundle.get()) b->Unload(false);
}

// The core's folder listing and package preload, answered by the current manager.
class ManagerCoreServices : public IResourceFolderList, public IResourcePreload {
 public:
  std::vector<std::string> GetFolderAllFiles(std::string_view folder) override {
    ResourceManager* m = ResourceManager::Instance.get();
    return m ? m->GetFolderAllFiles(std::string(folder)) : std::vector<std::string>{};
  }
  void PreLoadInPakckage() override {
    if (ResourceManager* m = ResourceManager::Instance.get()) m->PreLoadInPakckage(PreloadCallBack());
  }
  void PreLoadRes() override {
    if (ResourceManager* m = ResourceManager::Instance.get()) m->PreLoadRes();
  }
};

ManagerCoreServices& CoreServices() {
  static ManagerCoreServices services;
  return services;
}

}  // namespace

void ResourceManager::InstallCoreServices() {
  CorePorts::SetFolderList(&CoreServices());
  CorePorts::SetResourcePreload(&CoreServices());
}

void ResourceManager::UninstallCoreServices() {
  if (&CorePorts::FolderList() == static_cast<IResourceFolderList*>(&CoreServices())) CorePorts::SetFolderList(nullptr);
  if (&CorePorts::ResourcePreload() == static_cast<IResourcePreload*>(&CoreServices()))
    CorePorts::SetResourcePreload(nullptr);
}

// ---- package preload ----

namespace {

// The text of a table asset loaded at once; the asset leaves memory once read.
std::optional<std::string> TakeText(ResourceManager& manager, const char* path) {
  engine::Object* asset = manager.LoadNow(path);
  if (!asset) {
    LogManager::LogError(std::string("package preload: ") + path + " did not load; the preload stops");
    return std::nullopt;
  }
  auto* text = dynamic_cast<engine::TextAsset*>(asset);
  if (!text) {
    LogManager::LogError(std::string("package preload: ") + path + " is not a text asset; the preload stops");
    return std::nullopt;
  }
  std::string out = text->text();
  engine::Resources::UnloadAsset(text);
  return out;
}

}  // namespace

bool ResourceManager::PreLoadInPakckage(PreloadCallBack callback) {
  InitShader();
  std::optional<std::string> indexText = TakeText(*this, kIndexPath);
  if (!indexText) return false;
  std::shared_ptr<ResourceConfig> index = ResourceConfig::New();
  try {
    index->LoadConfig(*indexText);
  } catch (const std::exception& e) {
    // A table error ends the parse; the rows read before it make the index.
    LogManager::LogError(std::string(kIndexPath) + ": " + e.what());
  }
  std::optional<std::string> panelText = TakeText(*this, kPanelTablePath);
  if (!panelText) return false;
  Guarded(kPanelTablePath, [&] { ResourcePorts::PanelTable().LoadPanelTable(*panelText); });
  Load(ConstDefine::ResourcePaht::UIEmptyAtlas, LoadCachType::AssetBundle, LoadModelType::UI, true, false,
       engine::Variant(), AsyncLoadCallBack([callback](engine::Variant, engine::Object*) {
         if (callback) callback();
       }));
  return true;
}

// ---- scenes ----

void ResourceManager::LoadLevel(const std::string& path, bool force) {
  if (!resource_path::IsResourcePath(path)) return;
  if (!force && path == LoadLevelPath) return;
  if (IsLoadLevel) return;
  IsLoadLevel = true;
  IsLoadingLevel = true;
  LoadLevelPath = path;
}

void ResourceManager::BeginLoadLevel() {
  IsLoadLevel = false;
  ReleaseAll();
  SceneManager::LoadScene(kEmptyScene, LoadSceneMode::Single);
  StartSceneLoad(resource_path::Lower(LoadLevelPath), LoadSceneMode::Single);
}

void ResourceManager::LoadSceneAdd(const std::string& path, LuaSceneCallBack callback) {
  if (!resource_path::IsResourcePath(path)) return;
  LoadLevelAddCallBack = std::move(callback);
  StartSceneLoad(resource_path::Lower(path), LoadSceneMode::Additive);
}

void ResourceManager::StartSceneLoad(const std::string& path, LoadSceneMode mode) {
  const std::string scene = SceneNameOf(path);
  if (!ResourcePorts::FixFolders().GetFileFolderPath(WithFixMark(path), ResVersion).empty()) {
    std::string file = GetResoucePath(std::string(resource_path::WithoutExtension(path)) + kFixMark + ".bytes");
    LoadFixScene(file, scene, mode);
    return;
  }
  mAsync = SceneManager::LoadSceneAsync(scene, mode);
}

void ResourceManager::LoadFixScene(const std::string& file, const std::string& scene, LoadSceneMode mode) {
  isLoadingSceneAssetBundle = true;
  engine::Bundle* bundle = OpenNow(file);
  if (!bundle) {
    // The patch table names a copy that is not there: the package's scene is better than none.
    isLoadingSceneAssetBundle = false;
    LogManager::LogError("patched scene " + scene + kFixMark + " (" + file + ") did not open; loading " + scene);
    mAsync = SceneManager::LoadSceneAsync(scene, mode);
    return;
  }
  mAsync = SceneManager::LoadSceneAsync(scene + kFixMark, mode);
  isLoadingSceneAssetBundle = false;
  StartCoroutine(CloseAfterOneFrame(engine::Ref<engine::Bundle>(bundle)));
}

void ResourceManager::OnSceneLoaded(engine::Scene* scene, LoadSceneMode mode) {
  if (scene && scene->buildIndex() != kEmptySceneBuildIndex) {
    CutScenePreLoad = false;
    IsLoadingLevel = false;
  }
  if (mode == LoadSceneMode::Additive && LoadLevelAddCallBack)
    Guarded("LoadSceneAdd callback", [&] { LoadLevelAddCallBack(); });
}

float ResourceManager::GetLoadLevelProcess() const {
  if (isLoadingSceneAssetBundle) return 0;
  return mAsync ? mAsync->progress() : 0;
}

// ---- folder listings ----

std::vector<std::string> ResourceManager::GetFolderAllFiles(const std::string& path) const {
  std::vector<std::string> out;
  const ResourceConfig* index = ResourceConfig::Instance.get();
  if (path.empty() || !index) return out;
  const std::string prefix = resource_path::Lower(path);
  for (int32_t id : index->pathRowOrder) {
    auto it = index->allTabs.find(id);
    if (it == index->allTabs.end() || !it->second) continue;
    const std::string& stored = it->second->Path;
    if (!stored.empty() && stored.starts_with(prefix)) out.push_back(stored);
  }
  return out;
}

engine::VariantArray ResourceManager::GetFolderAllFilesArr(const std::string& path) const {
  engine::VariantArray out;
  for (const std::string& file : GetFolderAllFiles(path)) {
    // A path outside the script folder is kept whole rather than cut at a place it lacks.
    std::size_t at = file.find(kScriptFolder);
    out.emplace_back(at == std::string::npos ? file : file.substr(at + std::char_traits<char>::length(kScriptFolder)));
  }
  return out;
}

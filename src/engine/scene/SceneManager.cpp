/*
 * Loads, activates and unloads scenes by name, keeping its state in a SceneRuntime that belongs to
 * the running engine. A plain load is only queued, and a hook run by the engine takes the queue
 * through FindScene, which locates and parses the scene's JSON, and Perform, which replaces or
 * adds to the loaded scenes. The asynchronous load parses at once but leaves Perform to its
 * operation. Lookups by name or index pass over the DontDestroyOnLoad scene and scenes that are
 * not loaded. Handlers of the three events are stored in the same runtime state.
 */
#include "engine/scene/SceneManager.h"

#include <unordered_map>

#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/files/File.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/text/StringUtil.h"

namespace engine {

// Empty until it is assigned; Perform tests it first and otherwise leaves a scene's render
// settings unapplied.
std::function<void(const Json& render)> SceneManager::applyRenderSettings;

namespace {

// Scene loading state of one engine run, held in the engine's service table.
struct SceneRuntime {
  explicit SceneRuntime(Engine& e) : engine(&e) {}
  Engine* engine;
  // Set once the list has been read or supplied, even if reading failed, so the file is tried at
  // most once per engine run.
  bool listRead = false;
  std::vector<std::string> buildList;
  std::vector<std::pair<std::string, LoadSceneMode>> queued;
  Event<Scene*, LoadSceneMode> loaded;
  Event<Scene*> unloaded;
  Event<Scene*, Scene*> activeChanged;
  void Step();
};

// The first call creates the state and registers its Step hook; later calls find the same object,
// so the hook is added once. The hook captures a reference, so the object must stay at its address
// for as long as the hook can run.
SceneRuntime& Runtime() {
  Engine& e = Engine::Require();
  if (SceneRuntime* rt = e.services.Find<SceneRuntime>()) return *rt;
  SceneRuntime& rt = e.services.Make<SceneRuntime>(e);
  e.hooks.sceneLoads.push_back([&rt] { rt.Step(); });
  return rt;
}

// Takes the text after the last '/' and cuts it at the last '.', so "maps/Town.v2.scene" gives
// "Town.v2".
std::string Stem(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = file.rfind('.');
  return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

struct SceneSource {
  std::string name;
  // Shared so that copying a SceneSource, as the asynchronous load does, does not copy the JSON
  // tree.
  std::shared_ptr<Json> data;
};

bool ParseScene(std::span<const uint8_t> bytes, const std::string& what, SceneSource& out) {
  JsonParse parsed = ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // A missing "roots" is accepted and gives an empty scene; only a "roots" that is not an array is
  // refused.
  if (!parsed.ok() || !parsed.value.is_object() ||
      (parsed.value.contains("roots") && !parsed.value["roots"].is_array())) {
    LogError("Scene " + what + " is malformed: " + (parsed.ok() ? "it needs a \"roots\" list" : parsed.error));
    return false;
  }
  out.data = std::make_shared<Json>(std::move(parsed.value));
  return true;
}

// Loaded bundles first, then the package's scene folder.
bool FindScene(std::string_view name, SceneSource& out) {
  std::string lower = ToLowerInvariant(name);
  for (Bundle* b : Bundle::GetAllLoadedBundles()) {
    for (const std::string& path : b->GetAllScenePaths()) {
      std::string lp = ToLowerInvariant(path);
      // A bundle scene matches by full path or by bare file name, ignoring case. The first match
      // decides: if it cannot be read or parsed, neither later bundles nor the package folder are
      // tried.
      if (lp != lower && ToLowerInvariant(Stem(lp)) != lower) continue;
      std::vector<uint8_t> bytes;
      std::string error;
      if (!b->ReadEntry(path, bytes, error)) {
        LogError("Scene '" + std::string(name) + "': " + error);
        return false;
      }
      // The scene takes the bundle's spelling, not the caller's: asking for "town" can load a
      // scene named "Town".
      out.name = Stem(path);
      return ParseScene(bytes, "'" + path + "'", out);
    }
  }
  Engine& e = Engine::Require();
  std::string file = Paths::Combine(e.profile.streamingAssetsPath, "scenes/" + std::string(name) + ".scene");
  // A name containing ".." is not looked up on disk and ends in the error below.
  if (name.find("..") == std::string_view::npos && File::Exists(file)) {
    auto bytes = File::ReadAllBytes(file);
    if (!bytes) return false;
    out.name = std::string(name);
    return ParseScene(*bytes, "'" + file + "'", out);
  }
  LogError("Scene '" + std::string(name) +
           "' couldn't be loaded because it is neither in a loaded bundle nor in the package's scene folder");
  return false;
}

Object* FindAssetInBundles(std::string_view path) {
  for (Bundle* b : Bundle::GetAllLoadedBundles())
    if (b->Contains(path)) return b->LoadAsset(path);
  return nullptr;
}

void DestroyScene(SceneRuntime& rt, Scene* s) {
  for (GameObject* root : s->GetRootGameObjects()) {
    // The check through Ref skips a root that no longer resolves, such as one destroyed while an
    // earlier root was torn down.
    Ref<GameObject> ref(root);
    if (ref.get()) Object::DestroyImmediate(root);
  }
  // Marked unloaded first, so lookups made by an unload handler no longer find the scene; removed
  // last, so the pointer handed to the handlers is still valid.
  s->set_loaded(false);
  rt.unloaded.Invoke(s);
  rt.engine->RemoveScene(s);
}

void Perform(SceneRuntime& rt, const SceneSource& src, LoadSceneMode mode) {
  Engine& e = *rt.engine;
  Scene* previous = e.activeScene();
  if (mode == LoadSceneMode::Single) {
    // Collected first because DestroyScene removes entries from the list being walked.
    std::vector<Scene*> old;
    for (const auto& s : e.scenes())
      if (s.get() != e.dontDestroyOnLoadScene() && s->isLoaded()) old.push_back(s.get());
    for (Scene* s : old) DestroyScene(rt, s);
    previous = nullptr;  // gone with the old scenes
  }
  Scene* scene = e.CreateScene(src.name, SceneManager::BuildIndexOf(src.name));
  // Done before any root is built or activated, so code run by the new objects already sees this
  // scene as active. An additive load leaves the active scene alone.
  if (mode == LoadSceneMode::Single) e.SetActiveScene(scene);

  TemplateReader reader(&FindAssetInBundles, "Scene '" + src.name + "'");
  reader.set_sceneMode(true);
  if (auto roots = src.data->find("roots"); roots != src.data->end()) {
    for (const Json& node : *roots) {
      std::string error;
      GameObject* root = reader.Build(node, nullptr, error);
      // One bad root costs only itself; the rest of the scene still loads.
      if (!root) {
        LogError("Scene '" + src.name + "': a root was skipped: " + error);
        continue;
      }
      root->MoveToScene(scene);
    }
  }
  // Fields are set and objects activated once for the whole scene, after every root that could be
  // built has been moved into it.
  reader.SetFields();
  reader.Activate();
  e.time.levelLoadTime = e.time.time;
  if (auto render = src.data->find("render"); render != src.data->end() && SceneManager::applyRenderSettings)
    SceneManager::applyRenderSettings(*render);
  // Handlers run last, when objects are active and render settings applied; the active-scene
  // change is announced before the load.
  if (mode == LoadSceneMode::Single) rt.activeChanged.Invoke(previous, scene);
  rt.loaded.Invoke(scene, mode);
}

void SceneRuntime::Step() {
  if (queued.empty()) return;
  // The queue is emptied before any scene is loaded, so a LoadScene call made by a handler during
  // this step waits for the next one instead of changing the list being walked. A scene that
  // cannot be found leaves the current scenes untouched.
  auto batch = std::move(queued);
  queued.clear();
  for (const auto& [name, mode] : batch) {
    SceneSource src;
    if (FindScene(name, src)) Perform(*this, src, mode);
  }
}

}  // namespace

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  // The name is not checked here; a wrong one is logged when Step runs.
  Runtime().queued.emplace_back(std::string(name), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  SceneRuntime& rt = Runtime();
  auto op = MakeOperation<AsyncOperation>();
  SceneSource src;
  if (!FindScene(name, src)) return AsyncOperation::Finished(op);
  // The step holds the operation by raw pointer, so it does not itself keep the operation alive.
  AsyncOperation* raw = op.get();
  SceneRuntime* rtp = &rt;
  AsyncOperation::Start(op, [raw, rtp, src, mode] {
    // While activation is held back the step reports that it is not done, and the old scenes stay
    // as they are.
    if (!raw->allowSceneActivation) return false;
    Perform(*rtp, src, mode);
    return true;
  });
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  SceneRuntime& rt = Runtime();
  auto op = MakeOperation<AsyncOperation>();
  Scene* s = GetSceneByName(name);
  if (!s) {
    LogError("Scene to unload is invalid: '" + std::string(name) + "'");
    return AsyncOperation::Finished(op);
  }
  SceneRuntime* rtp = &rt;
  std::string target(name);
  AsyncOperation::Start(op, [rtp, target] {
    // Looked up again by name, because the scene may have gone between the request and this step
    // and a stored pointer would then dangle.
    Scene* scene = GetSceneByName(target);
    if (!scene) return true;
    Engine& e = *rtp->engine;
    // Must be read before DestroyScene, which removes the scene from the engine.
    bool wasActive = e.activeScene() == scene;
    DestroyScene(*rtp, scene);
    if (wasActive) {
      // The first remaining loaded scene takes over; if there is none, this is null and handlers
      // receive null for both scenes.
      Scene* next = GetSceneAt(0);
      e.SetActiveScene(next);
      rtp->activeChanged.Invoke(nullptr, next);
    }
    return true;
  });
  return op;
}

Scene* SceneManager::GetActiveScene() { return Engine::Require().activeScene(); }

bool SceneManager::SetActiveScene(Scene* scene) {
  Engine& e = Engine::Require();
  if (!scene || scene == e.dontDestroyOnLoadScene() || !scene->isLoaded()) {
    LogError("SetActiveScene failed: the scene is not loaded");
    return false;
  }
  Scene* old = e.activeScene();
  // Choosing the scene that is already active succeeds without raising the event.
  if (old == scene) return true;
  e.SetActiveScene(scene);
  Runtime().activeChanged.Invoke(old, scene);
  return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
  Engine& e = Engine::Require();
  // The comparison is case-sensitive, unlike the search for a scene to load: after loading "Town"
  // through "town", looking up "town" finds nothing. Among duplicates the first in engine order
  // wins.
  for (const auto& s : e.scenes())
    if (s.get() != e.dontDestroyOnLoadScene() && s->isLoaded() && s->name() == name) return s.get();
  return nullptr;
}

Scene* SceneManager::GetSceneAt(int index) {
  Engine& e = Engine::Require();
  int i = 0;
  for (const auto& s : e.scenes()) {
    // Skipped scenes take no index: with the kept scene, A, an unloaded B and C in the list, index
    // 1 is C. A negative or too large index gives null.
    if (s.get() == e.dontDestroyOnLoadScene() || !s->isLoaded()) continue;
    if (i++ == index) return s.get();
  }
  return nullptr;
}

int SceneManager::sceneCount() {
  Engine& e = Engine::Require();
  int n = 0;
  for (const auto& s : e.scenes())
    if (s.get() != e.dontDestroyOnLoadScene() && s->isLoaded()) ++n;
  return n;
}

// The reference belongs to the current engine's state, so handlers added here do not carry over to
// another engine run.
Event<Scene*, LoadSceneMode>& SceneManager::sceneLoaded() { return Runtime().loaded; }
Event<Scene*>& SceneManager::sceneUnloaded() { return Runtime().unloaded; }
Event<Scene*, Scene*>& SceneManager::activeSceneChanged() { return Runtime().activeChanged; }

const std::vector<std::string>& SceneManager::buildList() {
  SceneRuntime& rt = Runtime();
  if (rt.listRead) return rt.buildList;
  rt.listRead = true;
  std::string path = Paths::Combine(Engine::Require().profile.streamingAssetsPath, "scenes.json");
  if (!File::Exists(path)) return rt.buildList;
  auto bytes = File::ReadAllBytes(path);
  if (!bytes) return rt.buildList;
  JsonParse parsed = ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  const Json* list = parsed.ok() && parsed.value.is_object() && parsed.value.contains("scenes")
                         ? &parsed.value["scenes"] : nullptr;
  if (!list || !list->is_array()) {
    LogError("The build list '" + path + "' is malformed: " + (parsed.ok() ? "it needs a \"scenes\" list" : parsed.error));
    return rt.buildList;
  }
  for (const Json& n : *list) {
    if (!n.is_string()) {
      LogError("The build list '" + path + "' holds a name that is not text");
      // One entry that is not text discards the whole list, after which BuildIndexOf gives 0 for
      // every name.
      rt.buildList.clear();
      break;
    }
    rt.buildList.push_back(n.get<std::string>());
  }
  return rt.buildList;
}

void SceneManager::SetBuildList(std::vector<std::string> names) {
  SceneRuntime& rt = Runtime();
  rt.buildList = std::move(names);
  // Marks the list as settled, so scenes.json will not replace it later.
  rt.listRead = true;
}

int SceneManager::BuildIndexOf(std::string_view name) {
  const auto& list = buildList();
  std::string lower = ToLowerInvariant(name);
  // Case is ignored and the first match wins. With three entries, the second gives 1 and an
  // unlisted name gives 3. Perform passes the scene's bare name, so an entry written as a path
  // does not match.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (ToLowerInvariant(list[i]) == lower) return static_cast<int>(i);
  return static_cast<int>(list.size());
}

}  // namespace engine

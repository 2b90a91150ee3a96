#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AsyncOperation.h"
#include "engine/core/Delegate.h"
#include "engine/files/Json.h"

namespace engine {

class Scene;

enum class LoadSceneMode { Single = 0, Additive = 1 };

// Scene loading by name. Scenes come from loaded bundles (their scene paths) or from the
// package's scene folder ("<streaming>/scenes/<name>.scene"); the build list "scenes.json"
// ({"scenes": [names]}) gives build indices, and a scene it does not list takes the list's size.
// A Single load destroys every object not kept by DontDestroyOnLoad, builds the new roots
// (Awake, OnEnable), makes the scene active and raises sceneLoaded; Start is left to the next
// Update phase.
class SceneManager {
 public:
  // Takes effect at the start of the next frame.
  static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  static Scene* GetSceneByName(std::string_view name);
  static Scene* GetSceneAt(int index);
  // Loaded scenes, not counting the DontDestroyOnLoad one.
  static int sceneCount();

  static Event<Scene*, LoadSceneMode>& sceneLoaded();
  static Event<Scene*>& sceneUnloaded();
  static Event<Scene*, Scene*>& activeSceneChanged();

  // The build list; read from "<streaming>/scenes.json" on first use unless set.
  static const std::vector<std::string>& buildList();
  static void SetBuildList(std::vector<std::string> names);
  static int BuildIndexOf(std::string_view name);

  // Applies a scene's "render" settings (fog, ambient, skybox, lightmaps); set by the render module.
  static std::function<void(const Json& render)> applyRenderSettings;
};

}  // namespace engine

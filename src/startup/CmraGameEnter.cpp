/*
 * Sets up a scene for the camera tool by adding the managers one after another to its own object
 * within Awake, with no waiting for callbacks or frames. The object is kept across scene loads, so
 * the managers on it live on as well. The tables are loaded through ConfigLoader before the scene
 * manager, sound and script managers are added.
 */
#include "startup/CmraGameEnter.h"

#include "core/ConfigLoader.h"
#include "core/LuaManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "resource/ResourceManager.h"
#include "resource/RoleResManager.h"
#include "startup/StartupModule.h"
#include "startup/StartupPorts.h"
#include "ui/LanguageManager.h"
#include "ui/UIManager.h"

void CmraGameEnter::Awake() {
  // Not the player's start-up: the end-of-start-up panels and objects are not made.
  ResourceManager::IsInGame = false;
  StartupPorts::Settings().InitGame();
  engine::GameObject& go = *gameObject();
  engine::Object::DontDestroyOnLoad(&go);
  go.AddComponent<ResourceManager>();
  // Every table at once.
  ConfigLoader::bUpdateProgress = false;
  ConfigLoader* loader = go.AddComponent<ConfigLoader>();
  loader->ReInit();
  StartupPorts::SceneManagerHost().AddSceneManager(go, true);
  StartupPorts::Sound().Init();
  StartupPorts::Settings().InitPlatformSetting();
  RoleResManager::AddTo(go);
  go.AddComponent<LanguageManager>();
  go.AddComponent<LuaManager>();
  StartupPorts::HeadDisplayManager().AddHeadNameManager(go);
  // The panel manager lives on the scene's "UIRoot" object; a scene without one simply gets no
  // UIManager.
  if (engine::GameObject* root = engine::GameObject::Find("UIRoot")) root->AddComponent<UIManager>();
  engine::GC::Collect();
}

// No script-visible members; scenes name it.
void ReflectCmraGameEnter() {
  engine::Reflect<CmraGameEnter>();
}

/*
 * Lets a developer bring up resources, tables and Lua by separate buttons, each step adding its
 * components to this object and raising a flag. OnGUI starts the steps and Update polls the flags;
 * once tables and Lua are up and the resource manager is idle, Update runs the closing step a
 * single time.
 */
#include "startup/TesterStarter.h"

#include <exception>

#include "core/ConfigLoader.h"
#include "core/LogManager.h"
#include "core/LuaManager.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/gui/Gui.h"
#include "lua/State.h"
#include "resource/ResourceManager.h"
#include "startup/StartupModule.h"
#include "startup/StartupPorts.h"
#include "ui/LanguageManager.h"
#include "ui/UIManager.h"

namespace {

bool ButtonAt(float x, float y, const char* text) {
  return engine::GUI::Button(engine::Rect(x, y, TesterStarter::kButtonWidth, TesterStarter::kButtonHeight), text);
}

}  // namespace

// A set-up button disappears once its flag is set, which keeps its components from being added
// twice; the two memory buttons stay. Buttons are 150 wide and start 225 apart, leaving gaps of
// 75.
void TesterStarter::OnGUI() {
  if (!resourcesInitialised && ButtonAt(0, 0, "Init")) InitResource();
  if (!tablesBuilt && ButtonAt(225, 0, "InitConfig")) InitConfig();
  if (!luaStarted && ButtonAt(450, 0, "InitLua")) InitLua();
  if (ButtonAt(0, 90, "UnloadUnuse")) UnloadUnuse();
  if (ButtonAt(450, 90, "LogLuaMemory")) LogLuaMemory();
}

// resourcesInitialised is not tested here: the null check on the resource manager covers the time
// before one exists.
void TesterStarter::Update() {
  if (!tablesBuilt || !luaStarted || startFinished) return;
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm || rm->IsWorking()) return;
  // Set before the work below, so later frames return at the first test.
  startFinished = true;
  rm->IsLoadingLevel = false;
  StartupPorts::RoleObjsTester().AddRoleObjsTester(*gameObject());
  StartupPorts::SceneManagerHost().AddSceneManager(*gameObject(), false);
}

void TesterStarter::InitResource() {
  engine::GameObject& go = *gameObject();
  ResourceManager* rm = go.AddComponent<ResourceManager>();
  rm->IsLoadingLevel = true;
  go.AddComponent<LanguageManager>();
  // The preload may finish after this object is gone, so the callback holds a Ref and tests it
  // instead of using `this`.
  engine::Ref<TesterStarter> self(this);
  rm->PreLoadInPakckage(PreloadCallBack([self] {
    TesterStarter* t = self.get();
    if (!t) return;
    if (ResourceManager* m = ResourceManager::Instance.get()) m->PreLoadRes();
    StartupPorts::SceneManagerHost().AddSceneManager(*t->gameObject(), false);
    engine::GC::Collect();
  }));
  // Means that the preload was started, not that it finished; Update waits for the end through
  // IsWorking.
  resourcesInitialised = true;
}

void TesterStarter::InitConfig() {
  gameObject()->AddComponent<ConfigLoader>();
  engine::GC::Collect();
  tablesBuilt = true;
}

void TesterStarter::InitLua() {
  gameObject()->AddComponent<LuaManager>();
  gameObject()->AddComponent<UIManager>();
  // A failing Lua collection is logged and does not stop the step: luaStarted is still set, and
  // Update can go on.
  try {
    LuaClient::GetMainState().Collect();
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("TesterStarter InitLua: ") + e.what());
  }
  engine::GC::Collect();
  luaStarted = true;
}

void TesterStarter::UnloadUnuse() {
  engine::Resources::UnloadUnusedAssets();
  engine::GC::Collect();
}

void TesterStarter::LogLuaMemory() {
  try {
    LuaManager::LogMemory();
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("TesterStarter LogLuaMemory: ") + e.what());
  }
}

// No script-visible members; scenes name it.
void ReflectTesterStarter() {
  engine::Reflect<TesterStarter>();
}

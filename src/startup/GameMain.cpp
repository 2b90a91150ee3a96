/*
 * Sets up the services of the running game in Awake and then drives them from Update. Awake
 * initialises the network manager first, and its IsInit flag later decides whether Update steps
 * the services and whether OnDestroy closes the connection. Calls into the scripts pass through
 * CallLua, which logs a C++ exception instead of letting it leave the engine callback.
 */
#include "startup/GameMain.h"

#include <exception>
#include <string>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "core/ScheduleMgr.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "net/NetWorkManager.h"
#include "startup/StartupModule.h"
#include "startup/StartupPorts.h"

namespace {

// Calls a Lua function with one argument when the host exists; a failure inside is reported
// and the caller goes on.
template <class A>
void CallLua(const char* name, const A& arg) {
  LuaClient* host = LuaClient::Instance.get();
  if (!host) return;
  try {
    host->CallFunction(name, arg);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string(name) + ": " + e.what());
  }
}

}  // namespace

void GameMain::SetDeviceInfo() { CallLua("SetDeviceInfo", int32_t{1}); }

void GameMain::SetChannelInfo() { CallLua("SetChannelInfo", int32_t{4}); }

void GameMain::GameActive() { StartupPorts::Sleep().Reset(); }

void GameMain::Awake() {
  NetWorkManager::Instance()->Init();
  engine::QualitySettings::SetQualityLevel(kQualityLevel);
  engine::QualitySettings::set_antiAliasing(0);
  engine::QualitySettings::set_vSyncCount(0);
  engine::Screen::set_sleepTimeout(engine::Screen::NeverSleep);
  SetDeviceInfo();
  SetChannelInfo();
  LogManager::Start(false);
  StartupPorts::Immersive().AddTo(*gameObject());
}

void GameMain::Update() {
  // The flag gates the whole block: until the network manager is initialised, the area map, the
  // timers and the sound stand still too, while the idle handling below runs regardless.
  if (NetWorkManager& net = *NetWorkManager::Instance(); net.IsInit) {
    net.OnUpdate();
    StartupPorts::AreaMap().Update();
    ScheduleMgr::Instance()->Update();
    StartupPorts::Sound().Update();
  }
  // Only the idle handling is guarded; an exception from the steps above leaves Update before this
  // point is reached.
  try {
    if (engine::Input::anyKey() || engine::Input::touchCount() > 0)
      GameActive();
    else
      StartupPorts::Sleep().OnUpdate(engine::Time::deltaTime());
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
  }
}

void GameMain::OnApplicationPause(bool paused) {
  StartupPorts::Sleep().SetState(paused);
  CallLua("OnApplicationPause", paused);
}

void GameMain::OnApplicationQuit() { StartupPorts::Sleep().SetState(false); }

void GameMain::OnDestroy() {
  if (NetWorkManager& net = *NetWorkManager::Instance(); net.IsInit) net.Close();
}

void ReflectGameMain() {
  engine::Reflect<GameMain>()
      .Static("SetDeviceInfo", &GameMain::SetDeviceInfo)
      .Static("SetChannelInfo", &GameMain::SetChannelInfo);
}

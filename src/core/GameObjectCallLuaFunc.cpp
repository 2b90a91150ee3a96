/*
 * Forwards the disabling of a game object to a Lua function by name.
 */
#include "core/GameObjectCallLuaFunc.h"

#include "core/CoreModule.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

void GameObjectCallLuaFunc::OnDisable() {
  LuaClient* host = LuaClient::Instance.get();
  // Without a host there is nobody to tell, so the event is dropped.
  if (!host) return;
  try {
    host->CallFunction("OnGameObjectHide", gameObject()->name());
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("OnGameObjectHide: ") + e.what());
  }
}

void ReflectGameObjectCallLuaFunc() {
  engine::Reflect<GameObjectCallLuaFunc>();
}

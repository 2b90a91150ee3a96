#pragma once

// The scene manager's calls into the scripts: a failing call is logged and does not stop the
// frame; without a Lua host nothing is called.

#include <exception>
#include <string>

#include "core/LogManager.h"
#include "core/LuaClient.h"

namespace scene {

template <class... A>
void CallLua(const char* name, const A&... args) {
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  try {
    lua->CallFunction(name, args...);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("SceneManager: Lua ") + name + " failed: " + e.what());
  }
}

}  // namespace scene

#pragma once

#include <exception>
#include <string>

#include "core/LogManager.h"
#include "core/LuaClient.h"

namespace gameplay {

// A report to the scripts by function name: nothing without a Lua host or the function; a Lua
// error is logged under `who` and the caller goes on.
template <class... A>
void CallScripts(const char* who, const char* function, const A&... args) {
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  try {
    lua->CallFunction(function, args...);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string(who) + ": Lua " + function + " failed: " + e.what());
  }
}

}  // namespace gameplay

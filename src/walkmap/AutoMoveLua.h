#pragma once

#include <string_view>

#include "core/LuaClient.h"

namespace automove {

// Calls a global or dotted Lua function of the scripts; nothing without a Lua host or function.
template <class... A>
void CallLua(std::string_view name, const A&... args) {
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction(name, args...);
}

}  // namespace automove

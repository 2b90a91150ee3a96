#pragma once

#include <lua.hpp>

#include "lua/Core.h"

namespace lua::detail {

// The native half of the scripts' frame waits (the global table "RoutineNative"); the support
// chunk's Routine builds on it.
void OpenRoutineNatives(lua_State* L, Core& c);

}  // namespace lua::detail

#pragma once

#include <lua.hpp>

#include "lua/Core.h"

namespace lua::detail {

// Creates the shared metamethods and helper functions the class tables use.
void PrepareBinding(lua_State* L, Core& c);
// Binds every registry class not bound yet: class tables, instance metatables, statics, enums.
void BindRegistry(lua_State* L, Core& c);

}  // namespace lua::detail

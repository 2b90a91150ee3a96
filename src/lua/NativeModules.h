#pragma once

#include <lua.hpp>

namespace lua::detail {

// luaopen-style entry points of the project's own modules; each returns the module table.
int OpenStruct(lua_State* L);
int OpenPb(lua_State* L);

}  // namespace lua::detail

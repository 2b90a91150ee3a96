#pragma once

#include <lua.hpp>

namespace lua::detail {

// luaopen-style entry points of the project's own modules; each returns the module table.
int OpenStruct(lua_State* L);
int OpenPb(lua_State* L);
// os.time, os.date and os.clock on the engine's clocks; math.random seeded with the run's seed.
void RouteClocksThroughEngine(lua_State* L);

}  // namespace lua::detail

// The scripts' clocks and random numbers through the engine: os.time, os.date and os.clock read
// the run's wall clock and real time (virtual in a fixed-clock run), and math.random starts from
// the run's seed, so that a script sees the same run every time the run's inputs are the same.
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/sys/Threads.h"
#include "lua/NativeModules.h"

namespace lua::detail {
namespace {

double WallSeconds() { return std::floor(static_cast<double>(engine::DeviceClock::NowMs()) / 1000.0); }

// os.time(): the run's wall clock; os.time(t) converts a date table as the library does.
int OsTime(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushnumber(L, WallSeconds());
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// os.date(format [, time]): without a time, the run's wall clock.
int OsDate(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 1) lua_pushstring(L, "%c");
  if (n < 2 || lua_isnil(L, 2)) {
    lua_settop(L, 1);
    lua_pushnumber(L, WallSeconds());
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// os.clock(): in a fixed-clock run, the run's real time; the processor's otherwise.
int OsClock(lua_State* L) {
  const engine::Engine* e = engine::Engine::Current();
  if (e && e->virtualClock()) {
    lua_pushnumber(L, e->time.realtimeSinceStartup);
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_call(L, 0, 1);
  return 1;
}

void Wrap(lua_State* L, const char* name, lua_CFunction fn) {
  lua_getfield(L, -1, name);
  lua_pushcclosure(L, fn, 1);
  lua_setfield(L, -2, name);
}

}  // namespace

void RouteClocksThroughEngine(lua_State* L) {
  lua_getglobal(L, "os");
  if (lua_istable(L, -1)) {
    Wrap(L, "time", OsTime);
    Wrap(L, "date", OsDate);
    Wrap(L, "clock", OsClock);
  }
  lua_pop(L, 1);
  const engine::Engine* e = engine::Engine::Current();
  if (!e) return;
  lua_getglobal(L, "math");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "randomseed");
    if (lua_isfunction(L, -1)) {
      lua_pushnumber(L, e->seed());
      lua_call(L, 1, 0);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
}

}  // namespace lua::detail

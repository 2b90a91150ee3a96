#pragma once

#include <lua.hpp>

#include <cxxabi.h>

#include <exception>
#include <typeinfo>

namespace lua::detail {

// True while the exception being handled is not a C++ one (LuaJIT raises its errors as foreign
// exceptions on this platform; those must travel on untouched).
inline bool HandlingForeignException() { return abi::__cxa_current_exception_type() == nullptr; }

// Runs the body of a lua_CFunction so that no C++ exception unwinds through Lua frames: the
// exception's text is pushed, every C++ local of the body has died, then the Lua error is raised.
template <class F>
int Guarded(lua_State* L, F&& body) {
  {
    try {
      return body();
    } catch (const std::exception& e) {
      lua_pushstring(L, e.what());
    } catch (...) {
      if (HandlingForeignException()) throw;
      lua_pushliteral(L, "unknown native exception");
    }
  }
  return lua_error(L);
}

}  // namespace lua::detail

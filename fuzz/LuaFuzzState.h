#pragma once

#include <memory>
#include <string_view>

#include "lua/State.h"

namespace fuzz {

// One Lua state with the native modules for the whole process (a state per input would cost
// more than the input), collected after each input.
inline lua::State& LuaState() {
  static std::unique_ptr<lua::State> state = [] {
    auto s = lua::State::Create();
    s->OpenLibs();
    return s;
  }();
  return *state;
}

// Sets a global to a string of the input's bytes.
inline void SetGlobal(lua::State& s, const char* name, std::string_view bytes) {
  lua_pushlstring(s.L(), bytes.data(), bytes.size());
  lua_setglobal(s.L(), name);
}

// Runs trusted harness code; the harness itself never errors, so an error is a finding.
inline void Run(lua::State& s, std::string_view code) {
  try {
    s.DoString(code, "fuzz");
  } catch (const lua::LuaError&) {
    __builtin_trap();
  }
  s.Collect();
}

}  // namespace fuzz

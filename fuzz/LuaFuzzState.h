#pragma once

#include <memory>
#include <string_view>

#include "lua/State.h"

namespace fuzz {

// A Lua state with the native modules for one input. A state per input, closed at its end:
// LuaJIT's tagged values hide pointers from the leak checker, so memory a long-lived state
// holds would read as leaked.
class LuaSession {
 public:
  LuaSession() : state_(lua::State::Create()) { state_->OpenLibs(); }
  lua::State& state() { return *state_; }

  // Sets a global to a string of the input's bytes.
  void SetGlobal(const char* name, std::string_view bytes) {
    lua_pushlstring(state_->L(), bytes.data(), bytes.size());
    lua_setglobal(state_->L(), name);
  }
  // Runs the harness's own code, which never errors: an error is a finding.
  void Run(std::string_view code) {
    try {
      state_->DoString(code, "fuzz");
    } catch (const lua::LuaError&) {
      __builtin_trap();
    }
  }

 private:
  std::unique_ptr<lua::State> state_;
};

}  // namespace fuzz

#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "lua/State.h"

namespace widgets_test {

// A started Lua state with the binding layer's support chunk from the sample package, as the
// client's scripts see the widgets.
inline std::unique_ptr<lua::State> StartLua() {
  auto state = lua::State::Create();
  state->SetLoader([](const std::string& name) -> std::optional<std::string> {
    std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/ulua/lua/luasupport/" + name + ".bytes",
                     std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  });
  state->Bind();
  state->Start();
  return state;
}

}  // namespace widgets_test

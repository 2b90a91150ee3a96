#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/RegisterEngineTypes.h"
#include "engine/core/Player.h"
#include "lua/State.h"
#include "Probe.h"

namespace luatest {

// The package's three script folders in the host's search order.
inline std::optional<std::string> ReadSampleChunk(const std::string& name) {
  for (const char* folder : {"ulua/mulityconfig/", "ulua/lua/", "ulua/lua/luasupport/"}) {
    std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/" + folder + name + ".bytes", std::ios::binary);
    if (!in) continue;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  return std::nullopt;
}

// One engine and one started state per test; chunks come from `chunks`, then the sample folders.
class LuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterEngineTypes();
    RegisterProbe();
    state = lua::State::Create();
    state->SetLoader([this](const std::string& name) -> std::optional<std::string> {
      loads.push_back(name);
      auto it = chunks.find(name);
      if (it != chunks.end()) return it->second;
      return ReadSampleChunk(name);
    });
    state->OpenLibs();
    state->OpenCJson();
    state->Bind();
    state->Start();
  }
  void TearDown() override { state.reset(); }

  // Runs a chunk and returns its first result.
  engine::Variant Eval(const std::string& code) {
    lua::Results r = state->DoString(code);
    return r.empty() ? engine::Variant() : r[0];
  }
  bool True(const std::string& expr) { return Eval("return " + expr).ToBool(); }

  engine::Engine engine;
  engine::Player player{engine};
  std::unique_ptr<lua::State> state;
  std::map<std::string, std::string> chunks;
  std::vector<std::string> loads;
};

}  // namespace luatest

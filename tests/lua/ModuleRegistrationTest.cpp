#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Module.h"
#include "lua/LuaModule.h"
#include "lua/State.h"

namespace {

bool g_lateTypesDeclared = false;

const engine::Module& LateModule() {
  static const engine::Module m{"test.late", {&lua::LuaModule()}, [] { g_lateTypesDeclared = true; }};
  return m;
}

// A class a module declares after a state bound would be missing from that state's class
// tables; registration refuses it and says what to do.
TEST(ModuleRegistrationTest, AModuleRegisteredAfterAStateBoundFailsWithAClearError) {
  engine::Engine e;
  auto state = lua::State::Create();
  state->Bind();
  try {
    engine::RegisterModules({&LateModule()});
    FAIL() << "no error";
  } catch (const std::logic_error& err) {
    const std::string what = err.what();
    EXPECT_NE(what.find("'test.late'"), std::string::npos) << what;
    EXPECT_NE(what.find("after a Lua state bound"), std::string::npos) << what;
  }
  EXPECT_FALSE(engine::IsRegistered(LateModule()));
  EXPECT_FALSE(g_lateTypesDeclared);
  // A module registered before stays registered: listing it again is no error.
  EXPECT_NO_THROW(engine::RegisterModules({&lua::LuaModule()}));
}

}  // namespace

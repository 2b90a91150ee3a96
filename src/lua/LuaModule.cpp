#include "lua/LuaModule.h"

#include "engine/reflect/RegisterEngineTypes.h"

namespace lua {

const engine::Module& LuaModule() {
  static const engine::Module m{"lua", {&engine::EngineCoreModule()}};
  return m;
}

}  // namespace lua

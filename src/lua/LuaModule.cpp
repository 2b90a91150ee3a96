/*
 * Builds the module descriptor on the first call and returns it afterwards.
 */
#include "lua/LuaModule.h"

#include "engine/core/RegisterEngineTypes.h"

namespace lua {

const engine::Module& LuaModule() {
  static const engine::Module m{"lua", {&engine::EngineCoreModule()}};
  return m;
}

}  // namespace lua

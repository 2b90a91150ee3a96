#pragma once

#include "engine/core/Module.h"

namespace lua {

// The Lua binding layer: it declares no classes of its own and binds what the registry holds.
const engine::Module& LuaModule();

}  // namespace lua

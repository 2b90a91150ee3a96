// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "lua/LuaModule.h"
#include "toolkit/ToolkitModule.h"

MM_TEST_MODULES(&toolkit::ToolkitModule(), &lua::LuaModule());

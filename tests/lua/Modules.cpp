// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "engine/audio/Audio.h"
#include "engine/physics/PhysicsTypes.h"
#include "lua/LuaModule.h"

MM_TEST_MODULES(&lua::LuaModule(), &engine::AudioModule(), &engine::PhysicsModule());

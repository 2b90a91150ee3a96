#pragma once

#include "engine/core/Module.h"

// Compressed clips and the skeletal player, declared to the reflection registry (templates,
// messages, Lua).
const engine::Module& AnimationModule();

#pragma once

#include "engine/core/Module.h"

// Compressed clips and the skeletal player, declared to the reflection registry (templates,
// messages, Lua); installs the resource layer's clip preparation for loaded clips.
const engine::Module& AnimationModule();

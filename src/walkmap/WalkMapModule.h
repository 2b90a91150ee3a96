#pragma once

#include "engine/core/Module.h"

// The walk map (`SceneData`) and its facade (`BattleMapSupport`), declared to the reflection
// registry (and so to the scripts), and the terrain tile combiner that map scenes carry.
const engine::Module& WalkMapModule();

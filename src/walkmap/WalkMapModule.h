#pragma once

#include "engine/core/Module.h"

// The walk map (`SceneData`) and its facade (`BattleMapSupport`), declared to the reflection
// registry (and so to the scripts).
const engine::Module& WalkMapModule();

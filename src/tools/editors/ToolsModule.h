#pragma once

#include "engine/core/Module.h"

// The makers' editors: the obstacle and way-point editor and the terrain cut grid, declared to the
// reflection registry so a tool scene or runner can add them by name. Neither is bound for the
// game's scripts.
const engine::Module& ToolsModule();

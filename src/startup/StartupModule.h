#pragma once

#include "engine/core/Module.h"

// The start-up chain, the main loop and the loading screen.
const engine::Module& StartupModule();

#pragma once

#include "engine/core/Module.h"

// The core runtime: the Lua host, error reporting, timers and the configuration tables, with
// every engine area and the toolkit the scripts reach.
const engine::Module& CoreModule();

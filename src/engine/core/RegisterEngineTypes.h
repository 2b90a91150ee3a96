#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares the script-visible members of the engine core classes, the static facades and the
// engine enums. Safe to call more than once.
void RegisterEngineTypes();

// The library's module: its classes, asset loaders and enums.
const Module& EngineCoreModule();

}  // namespace engine

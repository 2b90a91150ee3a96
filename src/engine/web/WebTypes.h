#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares WebRequest and WebForm for scripts. Registers the render types first. Safe to call more than once.
void RegisterWebTypes();

// The library's module: its classes, asset loaders and enums.
const Module& WebModule();

// Each class's member declarations, defined next to the class.
void ReflectWebForm();
void ReflectWebRequest();

}  // namespace engine

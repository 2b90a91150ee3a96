#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares the render classes' members, registers the render asset loaders and the primitive
// builder. Safe to call more than once.
void RegisterRenderTypes();

// The library's module: its classes, asset loaders and enums.
const Module& RenderModule();

}  // namespace engine

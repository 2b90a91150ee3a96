#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares the collider classes' members and makes primitives carry their collider. Registers the
// render types first. Safe to call more than once.
void RegisterPhysicsTypes();

// The library's module: its classes, asset loaders and enums.
const Module& PhysicsModule();

}  // namespace engine

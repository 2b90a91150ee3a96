#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares the collider classes' members and makes primitives carry their collider. Registers the
// render types first. Safe to call more than once.
void RegisterPhysicsTypes();

// The library's module: its classes, asset loaders and enums.
const Module& PhysicsModule();

// Each class's member declarations, defined next to the class.
void ReflectColliders();  // Collider and its kinds
void ReflectRaycastHit();
void ReflectPhysics();     // the Physics facade
void ReflectTerrainData();
void ReflectTerrain();

}  // namespace engine

#pragma once

namespace engine {

// Declares the collider classes' members and makes primitives carry their collider. Registers the
// render types first. Safe to call more than once.
void RegisterPhysicsTypes();

}  // namespace engine

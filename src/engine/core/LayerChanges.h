#pragma once

#include <cstdint>

namespace engine {

// Counts the layer changes of every game object in one run (an entry of the engine's service
// table): caches of objects' layers, such as the physics tree's, compare it.
struct LayerChanges {
  uint64_t count = 0;
};

}  // namespace engine

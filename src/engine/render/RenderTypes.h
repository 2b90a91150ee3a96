#pragma once

namespace engine {

// Declares the render classes' members, registers the render asset loaders and the primitive
// builder. Safe to call more than once.
void RegisterRenderTypes();

}  // namespace engine

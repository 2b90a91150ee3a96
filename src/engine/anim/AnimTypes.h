#pragma once

namespace engine {

// Declares the animation classes' members and registers the .anim and .controller loaders.
// Safe to call more than once.
void RegisterAnimTypes();

}  // namespace engine

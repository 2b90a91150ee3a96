#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares the animation classes' members and registers the .anim and .controller loaders.
// Safe to call more than once.
void RegisterAnimTypes();

// The library's module: its classes, asset loaders and enums.
const Module& AnimModule();

// Each class's member declarations, defined next to the class.
void ReflectAnimationClip();
void ReflectAnimation();
void ReflectAnimator();

}  // namespace engine

#pragma once

#include "engine/core/Module.h"

// Compressed clips, the skeletal player and the role animation controllers, declared to the
// reflection registry (templates, messages, Lua); installs the resource layer's clip preparation
// for loaded clips and the configuration loader's animation-state table.
const engine::Module& AnimationModule();

// Each class's declarations to the reflection registry, at the end of its own .cpp.
void ReflectAnimationControllerBase();
void ReflectAnimationController();
void ReflectAnimationControllerMonster();
void ReflectCallLuaFunc();
void ReflectAnimationScripts();

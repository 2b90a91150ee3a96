#pragma once

#include "engine/core/Module.h"

// The role objects: the model base and its description records, declared to the reflection
// registry (templates, messages, Lua).
const engine::Module& RolesModule();

// Each class's declarations to the reflection registry, at the end of its own .cpp.
void ReflectMonsterConfig();
void ReflectPetObject();
void ReflectCMultiplayerHorse();

#pragma once

#include "engine/core/Module.h"

// The scene manager (`SceneManager`), declared to the reflection registry (and so to the
// scripts); it serves the lower layers' scene ports: the loading screen's end, the scene state
// the connection's watchdog reads, the walk map's main player and the start-up's scene manager.
const engine::Module& SceneModule();

// The map dressing's classes: the sky cross-fade, the scene particle culling with the light-map
// data, and the area map with its rows.
void ReflectSkyBoxLerp();
void ReflectSceneParticle();
void ReflectAreaMapManager();

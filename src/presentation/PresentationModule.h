#pragma once

#include "engine/core/Module.h"

// The presentation: the follow camera with its shakes, scripted flights and per-layer view
// distances.
const engine::Module& PresentationModule();

void ReflectCameraManager();
void ReflectCameraShake();
void ReflectCameraTrans();
void ReflectCameraLayer();

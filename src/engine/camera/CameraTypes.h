#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares the camera members for templates and scripts. Safe to call more than once.
void RegisterCameraTypes();

// The library's module: its classes, asset loaders and enums.
const Module& CameraModule();

}  // namespace engine

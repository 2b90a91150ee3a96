#pragma once

namespace engine {

// Declares the camera members for templates and scripts. Safe to call more than once.
void RegisterCameraTypes();

}  // namespace engine

#pragma once

#include <cstdint>

// Ports of the scene manager: what it asks of the layers above it. Each engine holds one slot per
// port; the module that implements it installs it, null puts the default back.

// The follow camera, built again after every map scene load. The default has no camera and
// counts the requests.
class ISceneCamera {
 public:
  virtual ~ISceneCamera() = default;
  virtual void InitCamera() { ++Inits; }
  int32_t Inits = 0;
};

class ScenePorts {
 public:
  static ISceneCamera& Camera();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetCamera(ISceneCamera* s);
};

#pragma once

#include <cstdint>
#include <string>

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

// The sound manager as the scene manager drives it: the scene's ambient volume after each scene
// load and the map's music. The presentation installs it; the default plays nothing.
class ISceneSound {
 public:
  virtual ~ISceneSound() = default;
  virtual void OnChangeScene() {}
  virtual void PlayMusic(const std::string& path) { (void)path; }
};

class ScenePorts {
 public:
  static ISceneSound& Sound();
  static void SetSound(ISceneSound* s);
  static ISceneCamera& Camera();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetCamera(ISceneCamera* s);
};

#pragma once

#include <cstdint>

namespace engine {
class GameObject;
}

// Ports of the start-up chain and the loading screen: small interfaces the start-up owns and the
// layers above it implement. Each engine holds one slot per port; the implementation installs
// itself with the setter, tests install fakes, null puts the default back.

// The scene manager as the start-up, the developer entries and the loading screen reach it: the
// component added to the start-up object (with its simulation flag) and the main player's level.
// The scene module installs it. Without it the start-up adds the one part of the scene manager's
// object that lives below it, the role resource scheduler, and the level is 0.
class ISceneManagerHost {
 public:
  virtual ~ISceneManagerHost() = default;
  virtual void AddSceneManager(engine::GameObject& go, bool bSimulate);
  // SceneManager.Instance.MainPlayerLevel: 0 before a player exists.
  virtual int32_t MainPlayerLevel() { return 0; }
};

class StartupPorts {
 public:
  static ISceneManagerHost& SceneManagerHost();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSceneManagerHost(ISceneManagerHost* s);
};

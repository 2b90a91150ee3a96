#pragma once

#include <optional>

#include "engine/math/Vector3.h"

// Ports of the walk map: small interfaces the walk map owns and the layers above it implement.
// Each engine holds one slot per port; the implementation installs itself with the setter, tests
// install fakes, null puts the default back.

// The main player of the scene manager (SceneManager.Instance.MainPlayer; a destroyed role counts
// as none). The scene manager installs it; the default has no main player.
class IMainPlayerLookup {
 public:
  virtual ~IMainPlayerLookup() = default;
  // The main player's world position, or none without a scene manager or main player.
  virtual std::optional<engine::Vector3> MainPlayerPosition() { return std::nullopt; }
};

class WalkMapPorts {
 public:
  static IMainPlayerLookup& MainPlayer();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetMainPlayer(IMainPlayerLookup* s);
};

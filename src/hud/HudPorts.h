#pragma once

#include <cstdint>

namespace engine {
class GameObject;
}  // namespace engine

// Ports of the head-up display: small interfaces it owns and the layers above implement. Each
// engine holds one slot per port; the implementation installs itself with the setter, tests
// install fakes, null puts the default back.

// The gather-flag component on a role's gather-flag effect, which reports clicks with the role's
// unique id. The gameplay installs it; the default adds nothing.
class IGatherFlags {
 public:
  virtual ~IGatherFlags() = default;
  virtual void Add(engine::GameObject& effect, uint32_t uniqueId) {
    (void)effect;
    (void)uniqueId;
  }
};

class HudPorts {
 public:
  static IGatherFlags& GatherFlags();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetGatherFlags(IGatherFlags* s);
};

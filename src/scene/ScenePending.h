#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/math/Color.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

class RoleObject;

// Pending stand-ins of the scene manager: services of subsystems not built yet. Each names what
// it waits for ("Pending <subsystem> (<Class>, ...):") and goes when those classes land in
// src/<subsystem>, which then installs the real service. Until then each stand-in does nothing and notes the call by name in the engine's
// call record (`ScenePending::Calls()`), so a run and its tests see what the scene manager asked
// for. Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in back.

class ScenePending {
 public:
  // The calls the stand-ins received, in order ("EffectManager.ClearEffect", ...).
  static std::vector<std::string>& Calls();
  static void Note(std::string_view call);
};

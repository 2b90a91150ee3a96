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

// The scene manager's call record. Where no higher module has installed the real service of a
// scene port, the port's default does nothing and notes the call by name here
// (`ScenePending::Calls()`), so a run and its tests see what the scene manager asked for.
class ScenePending {
 public:
  // The calls the stand-ins received, in order ("EffectManager.ClearEffect", ...).
  static std::vector<std::string>& Calls();
  static void Note(std::string_view call);
};

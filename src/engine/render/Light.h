/*
 * Holds a light's parameters as public fields with their defaults, and gives access to the shared
 * fog, ambient and skybox state. The fields have no setters, so a written value is stored without
 * a range check.
 */
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/RenderState.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Behaviour {
  MM_OBJECT(Light, Behaviour)
 public:
  Light() = default;

  LightType type = LightType::Point;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1;
  // -1 has all 32 bits set, so the default masks nothing out.
  int cullingMask = -1;
  Ref<Object> flare;
};

// The scene's fog, ambient light and skybox, per engine run.
class RenderSettings {
 public:
  static RenderSettingsState& state() { return RenderState::Get().settings; }
};

}  // namespace engine

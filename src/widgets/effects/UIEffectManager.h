#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Services.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class GameObject;
}

// Places effect objects at a screen position in front of the camera on its object, 500 units
// out. Kept across scene loads; the single instance of the run.
class UIEffectManager : public engine::Behaviour {
  MM_OBJECT(UIEffectManager, engine::Behaviour)
 public:
  UIEffectManager() = default;

  static inline engine::PerEngine<engine::Ref<UIEffectManager>> Instance;
  float Asp = 1;
  float height = 0;

  // Takes the screen's aspect and, with a camera on the object, its height in pixels.
  void SetCamera();
  // Makes `obj` a child at screen position `p` (pixels from the bottom-left).
  void SetScreenPosition(engine::GameObject* obj, engine::Vector2 p);

  void Awake() override;
};

void ReflectUIEffectManager();

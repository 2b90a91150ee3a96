#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}
namespace toolkit {
class UISprite;
}

// A UI arrow that points at a UI target. Hidden until the target is first at least disLimit
// pixels away on screen; from the next frame on it shows and stays shown (`show` latches until
// the scripts reset it).
class DirArrow : public engine::Behaviour {
  MM_OBJECT(DirArrow, engine::Behaviour)
 public:
  DirArrow() = default;

  engine::Ref<engine::GameObject> TargetObject;
  float disLimit = 0;
  bool show = false;
  engine::Ref<toolkit::UISprite> spriteCom;

  void Start() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  bool started_ = false;
};

void ReflectDirArrow();

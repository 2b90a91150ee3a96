#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

// Keeps its UI element at the screen position of a world point, or of a moving transform plus
// an offset, as the main camera sees it: local position = screen pixel − half the screen (whole
// numbers). A point behind the camera is used as it projects.
class UITracker : public engine::Behaviour {
  MM_OBJECT(UITracker, engine::Behaviour)
 public:
  UITracker() = default;

  engine::Ref<engine::Transform> trackedTrans;
  engine::Vector3 trackedPos{0, 0, 0};
  engine::Vector3 offset{0, 0, 0};  // world space, added to the followed transform's position
  bool track = true;

  void SetTrackedTrans(engine::Transform* trans, engine::Vector3 _offset) {
    trackedTrans = trans;
    offset = _offset;
  }
  void SetTrackedPos(engine::Vector3 pos) { trackedPos = pos; }

  void Update() override;
};

void ReflectUITracker();

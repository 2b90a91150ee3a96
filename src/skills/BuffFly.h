#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

// A buff icon that waits, flies to a point of the screen in the main camera's space, lingers and
// destroys its own object. Late in each frame exactly one phase runs. When the wait ends (with a
// wait-end callback) the icon moves under the main camera and the end point, given as a viewport
// point, becomes a point in the camera's space at the icon's distance; while flying the icon
// grows with its distance to the camera.
class BuffFly : public engine::Behaviour {
  MM_OBJECT(BuffFly, engine::Behaviour)
 public:
  using OnTransEnd = engine::Delegate<void(engine::GameObject*)>;
  using OnWaitEnd = engine::Delegate<void(engine::GameObject*)>;

  float mMoveTime = 3;
  float mWaitTime = 0;
  float mDeleteTime = 2;
  engine::Vector3 mEndPos{0, 0, 0};
  float mObjToCam = 0;
  float mSpeed = 5;
  engine::Vector3 mBaseScale{1, 1, 1};
  OnTransEnd mTransEndCb;
  OnWaitEnd mWaitEndCb;

  void InitMsg(float waitTime, float moveTime, float deleteTime, engine::Vector3 endPos, OnWaitEnd waitEnd,
               OnTransEnd cb);
  void LateUpdate() override;
  void OnPositionFinish();
  void UpdateScale();

 private:
  void EndWait();
};

void ReflectBuffFly();

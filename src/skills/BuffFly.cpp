/*
 * Spends each frame on the first of three countdowns still above zero: waiting, moving, then
 * lingering. InitMsg stores the times, the callbacks and the scale to grow from; EndWait then
 * works out the flight that LateUpdate steps through. EndWait is reached only from a wait above 0,
 * so without one the flight uses mSpeed and mEndPos as they stand.
 */
#include "skills/BuffFly.h"

#include <algorithm>
#include <utility>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/CallbackType.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

// Nearer than this the icon keeps its base scale; every further 20 units add the base once more.
constexpr float kScaleNear = 10;
constexpr float kScaleSpan = 20;

}  // namespace

void BuffFly::InitMsg(float waitTime, float moveTime, float deleteTime, engine::Vector3 endPos, OnWaitEnd waitEnd,
                      OnTransEnd cb) {
  mWaitTime = waitTime;
  mMoveTime = moveTime;
  mDeleteTime = deleteTime;
  mEndPos = endPos;
  mWaitEndCb = std::move(waitEnd);
  mTransEndCb = std::move(cb);
  mBaseScale = transform()->localScale();
}

void BuffFly::EndWait() {
  mWaitEndCb(gameObject());
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  engine::Transform* self = transform();
  engine::Transform* cam = camera->transform();
  // Parented before the distances are taken, because the speed below compares localPosition with
  // an end point in the camera's space.
  self->SetParent(cam, true);
  mObjToCam = engine::Vector3::Distance(self->position(), cam->position());
  const engine::Vector3 world = camera->ViewportToWorldPoint(engine::Vector3(mEndPos.x, mEndPos.y, mObjToCam));
  mEndPos = cam->InverseTransformPoint(world);
  mSpeed = engine::Vector3::Distance(self->localPosition(), mEndPos) / mMoveTime;
}

void BuffFly::LateUpdate() {
  const float dt = engine::Time::deltaTime();
  if (mWaitTime > 0) {
    mWaitTime -= dt;
    if (mWaitTime <= 0 && mWaitEndCb) EndWait();
    return;
  }
  if (mMoveTime > 0) {
    engine::Transform* self = transform();
    const engine::Vector3 here = self->localPosition();
    const engine::Vector3 direction = (mEndPos - here).normalized();
    // The step is cut to the time left: with 0.01 s remaining and a frame of 0.03 s the icon moves
    // for 0.01 s and does not overshoot.
    self->set_localPosition(here + direction * (mSpeed * std::min(mMoveTime, dt)));
    mMoveTime -= dt;
    if (mMoveTime <= 0) OnPositionFinish();
    UpdateScale();
    return;
  }
  if (mDeleteTime > 0) {
    mDeleteTime -= dt;
    return;
  }
  engine::Object::DestroyImmediate(gameObject());
}

void BuffFly::OnPositionFinish() {
  if (mTransEndCb) mTransEndCb(gameObject());
}

void BuffFly::UpdateScale() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const float d = engine::Vector3::Distance(transform()->position(), camera->transform()->position());
  // Scaled from the stored base, not the current scale, so frames do not compound. At 30 units the
  // factor is (30 - 10) / 20 + 1 = 2; at 10 it is 1, so the border shows no jump.
  transform()->set_localScale(d < kScaleNear ? mBaseScale : mBaseScale * ((d - kScaleNear) / kScaleSpan + 1));
}

void ReflectBuffFly() {
  using engine::Reflect;
  Reflect<BuffFly> cls;
  cls.Field("mMoveTime", &BuffFly::mMoveTime)
      .Field("mWaitTime", &BuffFly::mWaitTime)
      .Field("mDeleteTime", &BuffFly::mDeleteTime)
      .Method("InitMsg", &BuffFly::InitMsg);
  engine::DeclareCallback<BuffFly::OnWaitEnd>(cls, "OnWaitEnd");
  engine::DeclareCallback<BuffFly::OnTransEnd>(cls, "OnTransEnd");
}

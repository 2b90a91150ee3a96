/*
 * Flies the camera pivot out, holds it and brings it back, with Update choosing the phase from
 * mTransing, mStayTime and mReverting in that order. SetMoveMsg saves the starting pose and
 * prepares the outbound leg. Once nothing is left to fly or hold, Update prepares the way back
 * itself, and at its end sets the camera manager to Follow. Both legs run through Turn and
 * MoveToward and share the target angles, speeds and remaining angles, which are set anew for each
 * leg.
 */
#include "presentation/CameraTrans.h"
#include "presentation/PresentationModule.h"
#include "engine/core/Reflect.h"

#include <cmath>

#include "control/MainPlayerController.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "presentation/CameraManager.h"
#include "presentation/PresentationPending.h"
#include "roles/RoleObject.h"

using engine::Vector3;

namespace {

// An angle difference brought into [−180, 180] by one turn at most.
float OneTurn(float delta) {
  if (delta > 180) return delta - 360;
  if (delta < -180) return delta + 360;
  return delta;
}

}  // namespace

void CameraTrans::Awake() { Instance = this; }

void CameraTrans::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void CameraTrans::CallLua(const char* name) {
  if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction(name);
}

void CameraTrans::SetMoveMsg(Vector3 moveTarget, float moveTime, Vector3 lookAt, float lookTime, float stayTime,
                             float revertTime) {
  (void)moveTime;
  (void)revertTime;
  mTransing = true;
  mReverting = false;
  mStay = false;
  mMoveTarget = moveTarget;
  mLookTarget = lookAt;
  mLookTime = lookTime;
  // So short a time makes the way back practically a jump: the turning speed becomes 1000 times
  // the angle per second, more than the whole angle in any frame longer than 1 ms.
  mRevertTime = 0.001f;
  mStayTime = stayTime;
  engine::Transform* pivot = transform();
  mSavedPos = pivot->position();
  mSavedAngles = pivot->eulerAngles();
  mMoveVelocity = Vector3::zero();
  flown_ = true;

  const Vector3 target = engine::Quaternion::LookRotation(lookAt).eulerAngles();
  mTargetAngleX = target.x;
  mTargetAngleY = target.y;
  // With no pitch left to turn, the first Turn sets the target pitch at once; only the yaw is
  // spread over lookTime.
  mDeltaX = 0;
  mAngleXSpeed = 0;
  // Takes the short way round: from yaw 350 to 10 the raw difference of −340 becomes +20, which
  // over 2 s is 10 degrees per second.
  const float deltaY = OneTurn(target.y - pivot->eulerAngles().y);
  mAngleYSpeed = lookTime != 0 ? deltaY / lookTime : deltaY;
  mDeltaY = std::fabs(deltaY);

  if (CameraManager* cam = CameraManager::Instance.get();
      cam && cam->CurCameraState != CameraManager::CameraState::CodeControl) {
    cam->CurCameraState = CameraManager::CameraState::CodeControl;
    cam->StopYawTurn();
  }
  MainPlayerController* control = MainPlayerController::Instance.get();
  if (RoleObject* role = control ? control->RoleObject.get() : nullptr) role->SetShowHide(true);
  CallLua("CameraTransStartMove");
}

void CameraTrans::StopMove() {
  if (!mTransing && mStayTime <= 0 && !mReverting) return;
  // With the flags and the stay time cleared, the next Update under code control falls through to
  // the start of the way back. Stopping during the way back therefore starts it again, script call
  // included.
  mTransing = mReverting = false;
  mStayTime = 0;
  mRevertTime = 0.001f;
  flown_ = true;
}

void CameraTrans::Turn(float dt) {
  engine::Transform* pivot = transform();
  const Vector3 now = pivot->eulerAngles();
  float x = mTargetAngleX, y = mTargetAngleY;
  // The remaining angle is a magnitude while the speed carries the sign. Once a step would reach
  // or pass the remainder, the target angle is used as it is, so the turn cannot overshoot.
  if (mDeltaX > std::fabs(mAngleXSpeed * dt)) {
    mDeltaX -= std::fabs(mAngleXSpeed * dt);
    x = now.x + mAngleXSpeed * dt;
  }
  if (mDeltaY > std::fabs(mAngleYSpeed * dt)) {
    mDeltaY -= std::fabs(mAngleYSpeed * dt);
    y = now.y + mAngleYSpeed * dt;
  }
  pivot->set_eulerAngles(Vector3(x, y, 0));
}

bool CameraTrans::MoveToward(Vector3 target, float smoothTime, float dt) {
  engine::Transform* pivot = transform();
  pivot->set_position(
      Vector3::SmoothDamp(pivot->position(), target, mMoveVelocity, smoothTime, engine::Mathf::Infinity, dt));
  // Compares squares, so 0.01 stands for a distance of 0.1. The pivot is not snapped onto the
  // target.
  return (pivot->position() - target).sqrMagnitude() < 0.01f;
}

void CameraTrans::Update() {
  CameraManager* cam = CameraManager::Instance.get();
  if (cam && cam->CurCameraState != CameraManager::CameraState::CodeControl) return;
  const float dt = engine::Time::deltaTime();
  if (mTransing) {
    Turn(dt);
    // Position alone decides the arrival; the outbound turn stops here too, even if some yaw is
    // left. The velocity is cleared so that the way back does not inherit it.
    if (MoveToward(mMoveTarget, mLookTime, dt)) {
      mTransing = false;
      mMoveVelocity = Vector3::zero();
    }
    return;
  }
  if (mStayTime > 0) {
    if (!mStay) {
      mStay = true;
      CallLua("CameraTransStartStay");
    }
    mStayTime -= dt;
    return;
  }
  if (!mReverting) {
    // Without a flight the saved pose still holds its zero defaults, hence the world origin in the
    // message. SetMoveMsg and StopMove set flown_ and nothing clears it.
    if (!flown_ && !warnedNoFlight_) {
      warnedNoFlight_ = true;
      LogManager::LogWarning("CameraTrans: the camera is code-controlled with no flight; it flies back to the world "
                             "origin and returns to the follow camera");
    }
    // Set before the speeds are worked out, so this block runs once per way back and later frames
    // only turn and move.
    mReverting = true;
    const Vector3 now = transform()->eulerAngles();
    mTargetAngleX = mSavedAngles.x;
    mTargetAngleY = mSavedAngles.y;
    const float dx = OneTurn(mSavedAngles.x - now.x);
    const float dy = OneTurn(mSavedAngles.y - now.y);
    mAngleXSpeed = dx / mRevertTime;
    mAngleYSpeed = dy / mRevertTime;
    mDeltaX = std::fabs(dx);
    mDeltaY = std::fabs(dy);
    CallLua("CameraTransStartRevert");
  }
  Turn(dt);
  if (MoveToward(mSavedPos, mRevertTime, dt)) {
    mTransing = mReverting = false;
    mMoveVelocity = Vector3::zero();
    // Leaving the code-controlled state also makes the next Update return early, so the way back
    // does not start over.
    if (cam) cam->CurCameraState = CameraManager::CameraState::Follow;
    CallLua("CameraTransEndRevert");
  }
}

void ReflectCameraTrans() {
  using C = CameraTrans;
  engine::Reflect<C>()
      .StaticProp("Instance", [] { return C::Instance.get(); })
      .Method("SetMoveMsg", &C::SetMoveMsg)
      .Method("StopMove", &C::StopMove)
      .Method("IsCamOnTrans", [](C& c) { return c.IsCamOnTrans(); });
}

#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector3.h"

// A scripted flight of the follow pivot: it flies to a point while turning to a direction, holds
// there, flies back to where it started and gives the pivot back to the follow camera, telling the
// scripts at each phase ("CameraTransStartMove", "CameraTransStartStay", "CameraTransStartRevert",
// "CameraTransEndRevert"). It works while the follow camera is in its code-controlled state.
class CameraTrans : public engine::Behaviour {
  MM_OBJECT(CameraTrans, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<CameraTrans>> Instance;


  // Starts a flight to `moveTarget`, turning within `lookTime` to look along `lookAt`, holding
  // `stayTime` seconds. `moveTime` and `revertTime` have no effect.
  void SetMoveMsg(engine::Vector3 moveTarget, float moveTime, engine::Vector3 lookAt, float lookTime, float stayTime,
                  float revertTime);
  // Cuts an outbound flight or a stay short: the flight back lands in about one frame.
  void StopMove();
  // True during the outbound flight only.
  bool IsCamOnTrans() const { return mTransing; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  bool mTransing = false, mReverting = false, mStay = false;
  engine::Vector3 mMoveTarget{0, 0, 0}, mLookTarget{0, 0, 0};
  float mTargetAngleX = 0, mTargetAngleY = 0;
  float mAngleXSpeed = 1, mAngleYSpeed = 1;
  float mDeltaX = 0, mDeltaY = 0;
  float mLookTime = 1;
  float mRevertTime = 0.1f;
  float mStayTime = 0;
  engine::Vector3 mSavedPos{0, 0, 0}, mSavedAngles{0, 0, 0};
  engine::Vector3 mMoveVelocity{0, 0, 0};

 private:
  void Turn(float dt);
  // Smooths the pivot toward `target`; true once it is within 0.1.
  bool MoveToward(engine::Vector3 target, float smoothTime, float dt);
  static void CallLua(const char* name);
  bool warnedNoFlight_ = false;
  bool flown_ = false;
};

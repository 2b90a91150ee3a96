#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "control/PlayerController.h"
#include "control/RingQueue.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "roles/RolesPorts.h"

class BusTab;
class RoleObject;
namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace lua {
class Function;
}

// The int sent with a vehicle speed report and received with a vehicle speed message: the speed
// state in the low 16 bits, the yaw in tenths of a degree (truncated toward zero) in the high 16.
struct BusSpeedWord {
  static int32_t Make(int32_t state, float yaw);
  static int32_t State(int32_t word) { return word & 0xFFFF; }
  static float Yaw(int32_t word) { return static_cast<float>(word >> 16) * 0.1f; }
};

// The driving and replay state of one role on a multi-seat vehicle, made with the role and kept
// for its life. It works only while the role rides a vehicle whose type allows free operation:
// the main player driving it reads the stick as a 3 x 3 field of direction zones, speeds up,
// brakes, reverses and turns, tilts the body and pulls the camera while starting and braking,
// swings the camera behind and reports speed and heading to the scripts every 0.3 s of server
// time; any other rider replays the server's points 0.3 s late and turns toward the heading of
// its speed messages. The driver moves the rider role itself; the vehicle follows it in the
// role's own vehicle step.
class CBusMove : public RoleBusMove {
 public:
  enum class EMoveDirection : int32_t {
    TypeNone = 0,
    TypeMoveForward = 1,
    TypeMoveBack = 2,
    TypeRotateRight = 3,
    TypeRotateLeft = 4,
    TypeMoveForwardAndRotateRight = 5,
    TypeMoveBackAndRotateRight = 6,
    TypeMoveForwardAndRotateLeft = 7,
    TypeMoveBackAndRotateLeft = 8,
    TypeSpeedcut = 9,
    TypeCenterZone = 10,
    TypeCount = 10,
  };
  enum class ESpeedState : int32_t {
    TypeNone = 0,
    TypeSpeedup = 1,
    TypeSpeedcut = 2,
    TypeConstSpeedForword = 3,
    TypeConstSpeedBack = 4,
    TypeSpeedStop = 5,
  };
  static constexpr int32_t kZoneSlots = 10;
  static constexpr std::size_t kHitCount = 32;

  explicit CBusMove(RoleObject& currentObject);
  ~CBusMove() override;
  CBusMove(const CBusMove&) = delete;
  CBusMove& operator=(const CBusMove&) = delete;

  // --- fields (declaration order) ---
  engine::Ref<RoleObject> m_RoleObject;
  engine::Vector3 m_vecMoveDir{0, 0, 0};
  float m_fAngle = 0;
  bool m_bUpdateAngle = false;
  engine::Ref<engine::Transform> m_ObjectCurrentPlayer;
  float m_fCurrentSpeed = 0;
  float m_fRotateTime = 0;
  float m_fRotateAllTime = 0;
  std::vector<float> m_fRotateArgument;
  float m_fCDSpeedup = 0;
  float m_fCDSpeedcut = 0;
  bool m_bRotateDirection = false;
  float m_fRotateAngleChangeTime = 0;
  float m_fRotateRatio = 0;
  bool m_bForceSpeedcut = false;
  EMoveDirection m_ESpeedChangeState = EMoveDirection::TypeNone;
  // Camera distance (x) and pitch (y) when the running effect started.
  engine::Vector2 m_vecCameraStartValue{0, 0};
  std::array<engine::Rect, kZoneSlots> m_AllDiretionRect{};
  std::array<engine::Vector3, kZoneSlots> m_DirectionPoint{};
  float m_fCurrentSpeedRatio = 0;
  std::shared_ptr<lua::Function> m_MoveReqFunction;
  bool m_bSendMove = false;
  double m_fLastSendTime = -3.4028234663852886e38;
  ESpeedState m_ESpeedState = ESpeedState::TypeNone;
  float m_fMaxMoveSpeedForword = 10;
  float m_fMinMoveSpeedBack = 0;
  engine::Vector3 m_vecTargetEuler{0, 0, 0};
  // The queue and the targets keep their room: a steady replay allocates nothing.
  RingQueue<PlayerController::ActionData> m_ActionDatas;
  RingQueue<int32_t> m_MoveTypeList;
  RingQueue<engine::Vector3> m_MoveEndPositionList;
  RingQueue<float> m_ListSpeed;
  float m_fAddSpeed = 1;
  float m_fDirectionSize = 10;
  float m_fCameraRotateRotio = 2;
  float m_fSpeedOffsetMaxDistance = 40;
  float m_fRadius = 70;
  double m_fLastPositonServerTime = -1;
  engine::Vector3 m_vecLastPosition{0, 0, 0};
  ESpeedState m_EAudioSpeedState = ESpeedState::TypeNone;
  std::vector<engine::Ref<engine::GameObject>> m_ListAllSpeedupEffect;
  std::vector<engine::Ref<engine::GameObject>> m_ListAllSpeedcutEffect;
  std::array<engine::RaycastHit, kHitCount> m_HitArray{};

  // --- the mover as the role and the controllers use it ---
  bool IsOpenOperationMode() override;
  void AddMove(engine::Vector3 pos, int32_t type, double time) override;
  void DealWithMoveSpeed(float speed, double time, int32_t iType, float fMaxMoveSpeedForword) override;
  void UpdateBusMove() override;
  void UpdateCurrentSpeed(engine::Component& controller) override;
  bool GetMovePosition(engine::Vector3 vecMoveDirection, engine::Vector3 worldDir, engine::Vector3& vecPos,
                       bool& bNormalMove) override;

  // --- boarding ---
  void GetOnBus(uint32_t userID);
  void GetOffBus(uint32_t userID);

  // --- driving ---
  void UpdateSpeedcutState();
  void SetMovePosition(engine::Vector3 mPressDir, engine::Vector3& pos, bool& bMove);
  // The zone of the stick, from the knob's offset from the base; a diagonal zone replaces the
  // angle (y of `CurrentEuler`) with its own.
  EMoveDirection GetMoveDirection(engine::GameObject* CurrentBackgroundObject, engine::GameObject* CurrentDirectionObject,
                                  engine::Vector3& CurrentEuler);
  // The zone of a stick angle (y, degrees clockwise from up).
  EMoveDirection GetMoveDirection(engine::Vector3 euler);
  engine::Vector3 GetCurrentEuler(EMoveDirection eType, engine::Vector3 CurrentPosition) const;
  void SetCurrentSpeed(EMoveDirection zone);
  void SetStandardSpeed(EMoveDirection zone);
  void SetMoveEffect(EMoveDirection zone);
  void SetRotateChange(EMoveDirection zone);
  void SetCameraRotateY();
  void ClearSpeedChangeData(EMoveDirection zone, bool forward);
  // Starts an effect with `args` (scaled once by `m_fRotateRatio`), or with null advances the
  // running one.
  void UpdateRotate(const std::vector<float>* args, bool forward);
  void SetObjectPosition(float angle, bool forward);
  void SetCameraChange(float distance, float pitch, bool forward);
  void UpdateMove(engine::Vector3& pos);
  void UpdateRotateMove(EMoveDirection zone, float angle, engine::Vector3& pos);
  void UpdateAgnle(EMoveDirection zone, float angle);
  bool CheckMoveForword();
  void SendMoveSpeed();
  void SetPlayAudio(const std::string& name);
  void LoadEffectObject();
  void SetPlayEffect(std::vector<engine::Ref<engine::GameObject>>& listEffect, bool bState);
  void ClosePlayEffect();
  void ClearEffectObject();

  // --- replay ---
  void UpdateInput();
  void UpdateMove();
  void UpdatePosition();
  void OnMoveToPosition(engine::Vector3 pos);
  void UpdateRotate();
  void SetActionData(const PlayerController::ActionData& data);
  void OnMove(engine::Vector3 pos, int32_t type, float fSpeed);
  void UpdateSpeed();

  // The seconds a speed change over the frame covers: the unscaled frame time, none while the
  // game is paused.
  static float SpeedStep();

 private:
  const BusTab* Tab() const;
  RoleObject* Role() const { return m_RoleObject.get(); }
  engine::Transform* Rider() const { return m_ObjectCurrentPlayer.get(); }
  float RiderYaw() const;
  // The rider's Euler angles, worked out once for each rotation it takes: a driver's step reads
  // them several times before it turns the rider.
  engine::Vector3 RiderEuler() const;
  void ApplyHeading();
  void ResetDriving();
  void OnLoadEffect(const std::vector<std::string>& list, engine::GameObject* templ, bool speedup);

  engine::Delegate<void(uint32_t)> onGetOn_;
  engine::Delegate<void(uint32_t)> onGetOff_;
  // Effect loads still to arrive carry the boarding they were made for.
  int32_t boarding_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The rotation `euler_` was worked out from (none at first).
  mutable engine::Quaternion eulerOf_{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};
  mutable engine::Vector3 euler_{0, 0, 0};
};

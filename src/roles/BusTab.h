#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/TabBase.h"
#include "engine/math/Vector3.h"

// One multi-seat vehicle type, a row of "Config/bus.txt": how it moves, whether its driver steers
// it freely with direction zones, speed-up and speed-cut, the effects of those, the stick's zone
// sizes and whether its riders queue. The row is read-only once loaded.
class BusTab : public TabBase {
  MM_SHARED_DERIVED(BusTab, TabBase)

 public:
  // `RoleObject::BusMode`: Ground 0, Fly 1, FlyClientAuto 2, Server 3; a cell that is no byte
  // fails the row.
  uint8_t m_iBusMode = 0;
  // 1: free operation, the driver steers by direction zones and the speed effects load.
  int32_t m_IsOpenOperationPattern = 0;
  // Degrees per second with the stick straight to the side.
  int32_t m_RotateMaxSpeed = 0;
  // The least absolute speed at which a pure turn zone moves the vehicle while it turns.
  int32_t m_OpenRotateMinMoveSpeed = 0;
  // The reverse speed limit, percent of the move speed.
  int32_t m_BackOffSpeedcutRatio = 0;
  // Seconds for a change of one full move speed while speeding up (or toward a forward speed),
  // and while braking or reversing; 0 or less changes the speed at once.
  float m_SpeedupTime = 0;
  float m_SpeedcutTime = 0;
  // [camera pitch change, camera distance change, body tilt in degrees, ramp-in, hold, ramp-out,
  // optional cooldown], seconds; fewer than six values: no tilt, no camera pull, no cooldown.
  std::optional<std::vector<float>> m_SpeedupCameraArgument;
  std::optional<std::vector<float>> m_SpeedcutCameraArgument;
  // Not read from the table: the speed sounds are fixed role sounds.
  std::string m_SpeedupAudio;
  std::string m_SpeedcutAudio;
  // [direction size, speed-offset distance, camera turn ratio], used with more than two values.
  std::optional<std::vector<float>> m_TouchAgru;
  // [effect path, bone, further bones ...]: one copy on each named bone; needs a bone.
  std::optional<std::vector<std::string>> m_SpeedupEffect;
  std::optional<std::vector<std::string>> m_SpeedcutEffect;
  // Only the first seated rider is drawn; in Server mode the riders walk while the vehicle moves.
  bool m_IsQueue = false;

  int32_t BusMode() const { return m_iBusMode; }
  bool IsQueue() const { return m_IsQueue; }
  bool IsOpenOperationMode() const { return m_IsOpenOperationPattern == 1; }
  // The reverse speed limit for a move speed.
  float GetCurrentSpeedCutRatio(float fSpeed) const { return m_BackOffSpeedcutRatio * 0.01f * fSpeed; }
  // Speed change per second; infinite (at once) when the row's time is 0 or less.
  float GetSpeedupChangeValue(float fMaxSpeed) const { return ChangeValue(fMaxSpeed, m_SpeedupTime); }
  float GetSpeedcutChangeValue(float fMaxSpeed) const { return ChangeValue(fMaxSpeed, m_SpeedcutTime); }

  void LoadText() override;

 private:
  static float ChangeValue(float fMaxSpeed, float seconds);
};

// One vehicle seat, a row of "Config/bus_seat.txt": the camera kind and its limits, the bones the
// rider and the camera attach to, the riding animation, the bombing circle, its water rule and
// whether boarding plays the jump onto the seat.
class BusSeatTab : public TabBase {
  MM_SHARED_DERIVED(BusSeatTab, TabBase)

 public:
  // A camera type outside these reads as None.
  enum class CameraType : int32_t { None = 0, FirstPerson = 1, TypeBomb = 2 };
  // The aimed point of the bombing circle must be water (TypeWater) or must not (TypeOther).
  enum class ECheckWater : int32_t { TypeDefault = 0, TypeWater = 1, TypeOther = 2 };

  CameraType ViewType = CameraType::None;
  float BombRadius = 0;
  float BombRange = 0;
  float YawMax = 0;
  float PitchMax = 0;
  std::string CameraBone;
  std::string SeatBone;
  std::string Anim;
  std::string CameraModel;
  // Set only from at least three '|'-separated numbers, else the local origin.
  engine::Vector3 CameraModelPosition{0, 0, 0};
  bool m_IsLockCamera = false;
  ECheckWater m_ECheckWarter = ECheckWater::TypeDefault;
  // The inverse of "is_getonbus_soon": boarding plays the jump.
  bool m_IsPlayJumpAnimation = true;

  bool IsLockCamera() const { return m_IsLockCamera; }
  ECheckWater ECheckWarter() const { return m_ECheckWarter; }
  bool IsPlayJumpAnimation() const { return m_IsPlayJumpAnimation; }

  void LoadText() override;
};

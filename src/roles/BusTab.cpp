/*
 * Fills vehicle and seat rows from their named columns and turns a speed-change time into a rate.
 * Unknown camera and water kinds fall back to a default, while a freely driven vehicle without a
 * usable time is logged and still loads.
 */
#include "roles/BusTab.h"

#include <limits>

#include "core/LogManager.h"

// The negated test also catches NaN, which `seconds <= 0` would let through to the division. A
// speed of 10 over 2 seconds gives 5 per second.
float BusTab::ChangeValue(float fMaxSpeed, float seconds) {
  if (!(seconds > 0)) return std::numeric_limits<float>::infinity();
  return fMaxSpeed / seconds;
}

void BusTab::LoadText() {
  m_iBusMode = ReadByte("control_type");
  m_IsOpenOperationPattern = ReadInt("is_open_operation_pattern");
  m_RotateMaxSpeed = ReadInt("rotate_max_speed");
  m_OpenRotateMinMoveSpeed = ReadInt("open_rotate_min_move_speed");
  m_BackOffSpeedcutRatio = ReadInt("back_off_speed_cut_ratio");
  m_SpeedupTime = ReadFloat("speedup_time");
  m_SpeedcutTime = ReadFloat("speedcut_time");
  m_SpeedupCameraArgument = ReadFloatList("speedup_camera_argument", '|');
  m_SpeedcutCameraArgument = ReadFloatList("speedcut_camera_argument", '|');
  m_TouchAgru = ReadFloatList("argu", '|');
  m_SpeedupEffect = ReadStringList("speedup_effect", '|');
  m_SpeedcutEffect = ReadStringList("speedcut_effect", '|');
  m_IsQueue = ReadBool("is_queue");
  // A freely driven vehicle without a time has no rate to change its speed by: it changes at once.
  if (IsOpenOperationMode() && (!(m_SpeedupTime > 0) || !(m_SpeedcutTime > 0)))
    LogManager::LogError("Config/bus.txt row " + std::to_string(Id) +
                         ": speedup_time and speedcut_time must be above 0; a time of 0 or less changes the speed at once");
}

void BusSeatTab::LoadText() {
  const int32_t camera = ReadInt("camera_type");
  // The range is tested before the cast, so the enum holds only its named values.
  ViewType = camera >= 0 && camera <= 2 ? static_cast<CameraType>(camera) : CameraType::None;
  BombRadius = ReadFloat("bomb_radius");
  BombRange = ReadFloat("bomb_range");
  YawMax = ReadFloat("camera_yaw");
  PitchMax = ReadFloat("camera_pitch");
  CameraBone = ReadString("camera_bone");
  SeatBone = ReadString("seat_bone");
  Anim = ReadString("anim");
  CameraModel = ReadString("camera_model");
  CameraModelPosition = engine::Vector3(0, 0, 0);
  // Values beyond the third are ignored.
  if (std::optional<std::vector<float>> at = ReadFloatList("camera_model_position", '|'); at && at->size() >= 3)
    CameraModelPosition = engine::Vector3((*at)[0], (*at)[1], (*at)[2]);
  m_IsLockCamera = ReadBool("IsLockCamera");
  const int32_t water = ReadInt("CheckWater");
  // Only 1 and 2 name a rule; 0 and everything else mean no special one.
  m_ECheckWarter = water == 1 || water == 2 ? static_cast<ECheckWater>(water) : ECheckWater::TypeDefault;
  m_IsPlayJumpAnimation = !ReadBool("is_getonbus_soon");
}

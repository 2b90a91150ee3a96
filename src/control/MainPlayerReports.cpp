/*
 * Sends the main player's movement to the scripts, either as plain moves or as moves under a
 * force. Both senders stay silent during a teleport or while the scene loads, limit timed reports
 * to one per interval, and record position, time and counters before calling the script.
 * SendJumpReport picks the sender by HasMoveForce.
 */
#include <cmath>
#include <stdexcept>

#include "control/MainPlayerController.h"
#include "lua/Function.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

using engine::Vector3;

namespace {

bool Suppressed(const RoleObject& role) {
  const SceneManager* scene = SceneManager::Instance.get();
  return role.IsTeleport() || (scene && scene->IsLoading);
}

float SpaceTime() {
  const SceneManager* scene = SceneManager::Instance.get();
  return scene ? scene->SendMoveDataSpaceTime : 0.3f;
}

// These types report a change of state, so they go out even if the role has not moved.
bool UnmovedAllowed(int32_t type) {
  return type == static_cast<int32_t>(MoveReportType::Landed) ||
         type == static_cast<int32_t>(MoveReportType::LandMountAirborne) ||
         type == static_cast<int32_t>(MoveReportType::LandMountGrounded);
}

}  // namespace

void MainPlayerController::SendMove(Vector3 pos, int32_t type, bool time) {
  if (!RoleObject || Suppressed(*RoleObject)) return;
  // Closer than 0.01 units to the last reported position counts as unmoved.
  if ((lastSendPostion - pos).sqrMagnitude() < 0.0001f && !UnmovedAllowed(type)) return;
  const double now = ServerFrameTime();
  if (time) {
    if (!(now > lastSendTime + SpaceTime())) return;
    if (type == static_cast<int32_t>(MoveReportType::Walk)) {
      // The first timed walk only arms the flag and is not sent. It leaves lastSendTime alone, so
      // the next one need not wait another interval.
      const bool armed = isSendMove;
      isSendMove = true;
      if (!armed) return;
    }
  }
  lastSendPostion = pos;
  lastSendTime = now;
  counts.lastReported = pos;
  switch (static_cast<MoveReportType>(type)) {
    case MoveReportType::Walk: ++counts.walk; break;
    case MoveReportType::Fly: ++counts.fly; break;
    case MoveReportType::Falling: ++counts.fall; break;
    case MoveReportType::Landed: ++counts.landed; break;
    default: break;
  }
  // Checked after the bookkeeping, so a throw here leaves the report counted as sent.
  if (!MoveReqFunction) throw std::runtime_error("the scripts define no GameData.MoveReq");
  MoveReqFunction->CallR<void>(type, now, pos.x, pos.y, pos.z);
}

void MainPlayerController::SendForceMove(Vector3 pos, int32_t type, bool istime, float dir, bool ismove) {
  if (!RoleObject || Suppressed(*RoleObject)) return;
  const double now = ServerFrameTime();
  if (istime && !(now > lastForceSendTime + SpaceTime())) return;
  Vector3 delta = lastForceSendPosition - pos;
  // Speed is measured on the ground plane: 1.5 units in 0.3 seconds report as 5, whatever the
  // height change.
  delta.y = 0;
  float speed = RoleObject->MoveSpeed();
  const double interval = now - lastForceSendTime;
  // Two force reports in one frame (or a clock set back) have no interval to divide by: they
  // carry the role's own speed.
  if (delta.magnitude() > 0.0001f && interval >= 1e-6) {
    const float average = static_cast<float>(delta.magnitude() / interval);
    if (std::isfinite(average)) speed = average;
  }
  lastForceSendPosition = pos;
  lastForceSendTime = now;
  counts.lastReported = pos;
  ++counts.force;
  if (!ForceMoveReqFunction) throw std::runtime_error("the scripts define no GameData.ForceMoveReq");
  ForceMoveReqFunction->CallR<void>(type, now, speed, pos.x, pos.y, pos.z, dir, ismove);
}

void MainPlayerController::SendJumpReport(Vector3 pos, int32_t type, bool time, bool ismove) {
  if (HasMoveForce) SendForceMove(pos, type, time, Yaw(), ismove);
  else SendMove(pos, type, time);
}

float MainPlayerController::Yaw() const {
  // fmod keeps the sign, hence the correction: -90 becomes 270 and 450 becomes 90.
  float yaw = myTransform->eulerAngles().y;
  yaw = std::fmod(yaw, 360.0f);
  return yaw < 0 ? yaw + 360 : yaw;
}

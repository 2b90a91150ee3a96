// The vehicle mover's replay side: other riders of a freely driven vehicle walk the server's
// points 0.3 s late at the speed the points' spacing gives, with the catch-up factor and the snap
// of a point more than a second late, and turn toward the heading of the speed messages.

#include <cmath>
#include <limits>
#include <utility>

#include "control/CBusMove.h"
#include "control/ReplaySupport.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "roles/BusTab.h"
#include "roles/RoleObject.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using State = CBusMove::ESpeedState;

namespace {

// The least replay speed, units per second.
constexpr float kLeastSpeed = 0.5f;
// Stamps closer than this (seconds) give no speed: the point is reached at once.
constexpr double kLeastGap = 1e-6;
// Each replayed frame turns the rider this part of the way toward the heading target.
constexpr float kTurnShare = 0.1f;

// The speed that covers the distance in the time between two stamps. With 3 units in 0.5 s it is
// 6; 0.1 units in 0.5 s gives 0.2, raised to 0.5 so the rider can't stall short of a point. The
// negated test also sends a NaN gap to infinity, which UpdatePosition treats as arrival.
float ReplaySpeed(float distance, double gap) {
  if (!(gap >= kLeastGap)) return std::numeric_limits<float>::infinity();
  const float speed = static_cast<float>(distance / gap);
  return speed > kLeastSpeed ? speed : kLeastSpeed;
}

}  // namespace

// The first point has no predecessor, so its speed comes from the rider's own place and the
// current server time; later ones use the spacing to the point before.
void CBusMove::AddMove(Vector3 pos, int32_t type, double time) {
  RoleObject* role = Role();
  if (!role) return;
  const double now = replay::ServerNow();
  const Vector3 here = role->transform()->position();
  PlayerController::ActionData action;
  action.StartTime = time;
  action.Type = type;
  action.Position = pos;
  action.param_float = m_fLastPositonServerTime >= 0
                           ? ReplaySpeed((pos - m_vecLastPosition).magnitude(), std::fabs(m_fLastPositonServerTime - time))
                           : ReplaySpeed((here - pos).magnitude(), std::fabs(now - time));
  m_vecLastPosition = pos;
  m_fLastPositonServerTime = time;
  m_ActionDatas.push_back(action);
  // One factor serves the whole queue: each new point changes the pace of the points already
  // waiting.
  m_fAddSpeed = replay::CatchUpFactor(here, pos, time, role->MoveSpeed());
  // The flush drops this point too, but its place and stamp stay recorded, so the next point's
  // speed is still measured from it.
  if (now > time + replay::kLateFlush) {
    role->transform()->set_position(replay::GroundFrom(pos));
    m_ActionDatas.clear();
    m_MoveTypeList.clear();
    m_MoveEndPositionList.clear();
    m_ListSpeed.clear();
  }
}

void CBusMove::UpdateBusMove() {
  RoleObject* role = Role();
  if (!role || !role->BusRole || !IsOpenOperationMode()) return;
  if (role->IsMainPlayer && role->BusMainControll) return;
  UpdateInput();
  UpdateMove();
}

// Releases at most one point per call, in arrival order, once its stamp is older than the replay
// delay.
void CBusMove::UpdateInput() {
  if (m_ActionDatas.empty() || !(replay::ServerNow() > m_ActionDatas.front().StartTime + replay::ReplayDelay())) return;
  // Taken out before the pop, which ends the life of the front element.
  const PlayerController::ActionData head = std::move(m_ActionDatas.front());
  m_ActionDatas.pop_front();
  SetActionData(head);
}

void CBusMove::SetActionData(const PlayerController::ActionData& data) { OnMove(data.Position, data.Type, data.param_float); }

// The three lists run in step: entry n of each describes the same point, so they must be pushed,
// popped and cleared together.
void CBusMove::OnMove(Vector3 pos, int32_t type, float fSpeed) {
  m_MoveEndPositionList.push_back(pos);
  m_MoveTypeList.push_back(type);
  m_ListSpeed.push_back(fSpeed);
}

void CBusMove::UpdateMove() {
  if (m_MoveEndPositionList.empty()) return;
  UpdatePosition();
  // The rider turns while it has somewhere to go: a walk toward the heading would undo the stop
  // at the last point.
  if (!m_MoveEndPositionList.empty()) UpdateRotate();
}

void CBusMove::UpdatePosition() {
  RoleObject* role = Role();
  if (!role || m_MoveEndPositionList.empty()) return;
  // A dead rider stays put while its points drain, one per call.
  if (role->Dead) {
    m_MoveEndPositionList.pop_front();
    m_MoveTypeList.pop_front();
    m_ListSpeed.pop_front();
    return;
  }
  const Vector3 here = role->transform()->position();
  const Vector3 head = m_MoveEndPositionList.front();
  // Height is left out, so a slope neither slows the walk nor delays arrival.
  const Vector3 d(head.x - here.x, 0, head.z - here.z);
  const float speed = std::fabs(m_ListSpeed.front());
  const float step = speed * m_fAddSpeed * engine::Time::deltaTime();
  // The finite test must come first: infinite speed times a zero frame time is NaN, and the
  // distance test would then fail.
  if (!std::isfinite(speed) || d.magnitude() <= step) {
    OnMoveToPosition(head);
    return;
  }
  role->transform()->set_position(replay::GroundFrom(here + d.normalized() * step));
  if (engine::Transform* rider = Rider()) role->Move(rider->forward());
}

void CBusMove::OnMoveToPosition(Vector3 pos) {
  RoleObject* role = Role();
  if (!role) return;
  role->transform()->set_position(pos);
  role->transform()->set_position(replay::GroundedStep(pos));
  if (!m_MoveEndPositionList.empty()) {
    m_MoveEndPositionList.pop_front();
    m_MoveTypeList.pop_front();
    m_ListSpeed.pop_front();
  }
  if (!m_MoveEndPositionList.empty()) return;
  // A point of type below 5 still waiting out the delay means the walk goes on, so the role isn't
  // stopped between points.
  for (const PlayerController::ActionData& waiting : m_ActionDatas)
    if (waiting.Type < 5) return;
  role->StopMove();
}

void CBusMove::UpdateRotate() {
  RoleObject* role = Role();
  engine::Transform* rider = Rider();
  if (!role || !rider) return;
  const Vector3 e = RiderEuler();
  // Only the yaw is pulled toward the target; pitch and roll keep their current values. The share
  // is per call, not per second, so the turn slows as it nears the heading.
  const Quaternion q = Quaternion::Lerp(rider->rotation(), Quaternion::Euler(e.x, m_vecTargetEuler.y, e.z), kTurnShare);
  rider->set_rotation(q);
  role->set_TargetRotation(q);
  role->Move(rider->forward());
}

void CBusMove::DealWithMoveSpeed(float speed, double time, int32_t iType, float fMaxMoveSpeedForword) {
  (void)speed, (void)time;
  // State and top speed are stored for every role, before the checks that limit the rest to other
  // players on a vehicle.
  m_ESpeedState = static_cast<State>(BusSpeedWord::State(iType));
  m_fMaxMoveSpeedForword = fMaxMoveSpeedForword;
  RoleObject* role = Role();
  const BusTab* tab = Tab();
  if (!role || !tab || role->IsMainPlayer || !role->BusRole) return;
  // The ratio is a percentage and the result is negative for reverse: top speed 10 with ratio 30
  // gives -3.
  m_fMinMoveSpeedBack = fMaxMoveSpeedForword * static_cast<float>(tab->m_BackOffSpeedcutRatio) * -0.01f;
  const Vector3 e = RiderEuler();
  // For example, the word 0x03840001 holds state 1 and 900 tenths, a yaw of 90 degrees.
  m_vecTargetEuler = Vector3(e.x, BusSpeedWord::Yaw(iType), e.z);
}

void CBusMove::UpdateSpeed() {
  RoleObject* role = Role();
  RoleObject* bus = role ? role->BusRole.get() : nullptr;
  const BusTab* tab = Tab();
  if (!bus || !tab) return;
  const float F = m_fMaxMoveSpeedForword, step = SpeedStep();
  float& v = bus->RoleSpeed;
  // A non-finite rate skips the multiplication, since infinity times a paused step of 0 is NaN;
  // the clamps below then jump straight to the limit.
  const auto by = [step](float rate) { return std::isfinite(rate) ? rate * step : rate; };
  switch (m_ESpeedState) {
    case State::TypeSpeedup:
      if (v < F) v = std::min(F, v + by(tab->GetSpeedupChangeValue(F)));
      break;
    case State::TypeSpeedcut:
      if (v > m_fMinMoveSpeedBack) v = std::max(m_fMinMoveSpeedBack, v - by(tab->GetSpeedcutChangeValue(F)));
      break;
    case State::TypeConstSpeedForword: v = F; break;
    case State::TypeConstSpeedBack: v = m_fMinMoveSpeedBack; break;
    case State::TypeSpeedStop: {
      const float delta = by(tab->GetSpeedcutChangeValue(F));
      const float next = v > 0 ? v - delta : v + delta;
      // Braking works from either direction, and a changed sign means zero was crossed: 0.3 less
      // 0.5 is -0.2, so the speed becomes 0. Clearing the state then ends the braking.
      if (!std::isfinite(next) || (next > 0) != (v > 0) || next == 0) {
        v = 0;
        m_ESpeedState = State::TypeNone;
      } else {
        v = next;
      }
      break;
    }
    default: break;
  }
}

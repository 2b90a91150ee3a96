// The scene role's movement: move-step presentation, stopping, flying poses, jumps, drops and
// landings, teleports timed on the server clock, bound-bone moves and facing.

#include <cmath>
#include <set>
#include <string>

#include "animation/AnimationControllerBase.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/sys/Random.h"
#include "net/NetWorkManager.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "walkmap/BattleMapSupport.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using Kind = AnimationNameEnum;
using Stage = IRoleSkillActions::ChargeStage;

namespace {

constexpr int32_t kStand = static_cast<int32_t>(RoleObjectAnimationLayer::Stand);
// The mount's jump clip lasts this long whatever its own length.
constexpr float kHorseJumpSeconds = 0.46666667f;

float Now() { return engine::Time::time(); }

double ServerNow() {
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  // Without a network manager the clock reads 0.
  return net ? net->SeverTime() : 0.0;
}

float Yaw(Quaternion q) { return q.eulerAngles().y; }

Vector3 Flat(Vector3 v) { return Vector3(v.x, 0, v.z); }

// Teleport kinds by what they do before arrival.
bool ArrivesAtStart(int32_t type) { return type == 2 || type == 8; }
// UpdateTeleport interpolates these kinds. A new gliding kind needs an entry both here and in
// Teleport's switch; with neither list naming it, UpdateTeleport logs it as unknown. Kinds 4, 5
// and 13 are absent because Teleport finishes them at once.
bool Glides(int32_t type) { return type == 3 || type == 6 || type == 7 || type == 9 || type == 11; }

}  // namespace

std::string RoleObject::AnimName(int32_t kind) const {
  if (AnimationControllerBase* controller = AnimController()) return controller->GetAnimationName(static_cast<Kind>(kind));
  // Without a controller the kind indexes the default names directly, so it has to be a valid
  // AnimationNameEnum value.
  return AnimationControllerBase::AnimationNames[static_cast<std::size_t>(kind)];
}

bool RoleObject::MountedOnHorse() const { return IsRideHorse && Horse; }
bool RoleObject::SeatedOnBus() const { return CurBusState == BusState::Sit && BusRole; }

Vector3 RoleObject::GroundAt(Vector3 p) const {
  const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance();
  // Without scene data the point comes back unchanged, so callers treat the role as already
  // standing on the ground.
  if (!map || !map->CurSceneData) return p;
  if (map->GetIsMultiLayer(p)) {
    float h = 0;
    Vector3 normal;
    // The point's own height goes in, so where layers overlap it has a say in the result; the
    // single-layer lookup below uses only x and z.
    map->GetHeightAndNormalMultiLayer(p, BodyHeight(), h, normal);
    return Vector3(p.x, h, p.z);
  }
  return map->GetHeight(Vector2(p.x, p.z));
}

// --- Moving ----------------------------------------------------------------------------------

void RoleObject::Move(Vector3 dir) {
  // Returns before anything changes, so a length under 0.01 neither starts a move nor reaches
  // LookRotation without a direction.
  if (dir.sqrMagnitude() < 0.0001f) return;
  IsMove = true;
  MoveDir = dir.normalized();
  const bool busFlies = CurBusMode == BusMode::Fly || CurBusMode == BusMode::FlyClientAuto;
  const bool skyMove = m_eHorseLandFly == ELandHorseFlyState::TypeSkyMove;
  if (MountedOnHorse()) {
    const bool flying = isHorseFly || (CurBusState == BusState::Sit && busFlies);
    // A mount with a land-fly state does not use the flying poses; its sky movement has a looping
    // clip of its own in the other branch.
    if (flying && m_eHorseLandFly == ELandHorseFlyState::TypeNone) {
      UpdateFlyMove(*Horse, dir);
    } else {
      const float scale = RoleScale() > 0 ? RoleScale() : 1;
      // Bigger roles step more slowly: scale 2 plays the clip at half speed. A scale of 0 or less
      // counts as 1, which avoids dividing by zero.
      Horse->PlayAnim(AnimName(static_cast<int32_t>(skyMove ? Kind::FlyLandHorseMove : Kind::NormalMove)), 1 / scale,
                      kStand, engine::WrapMode::Loop);
      PlayMoveLoopAudio();
    }
  } else if (SeatedOnBus()) {
    if (isHorseFly || skyMove || busFlies) {
      UpdateFlyMove(*BusRole, dir);
    } else {
      BusRole->PlayAnim("normalrun", 1, kStand, engine::WrapMode::Loop);
      PlayMoveLoopAudio();
    }
  }
  StopRoleAudio("stand");

  AnimationControllerBase* controller = AnimController();
  const bool locked = controller && controller->IsMoveLock();
  // The facing is left alone during a move lock and until 0.2 s after UseSkillLockTime, so moving
  // does not turn a role out of its skill.
  if (!locked && Now() > UseSkillLockTime + 0.2f && RoleTab && !RoleTab->NoRotation) {
    const Quaternion facing = Quaternion::LookRotation(MoveDir);
    // Players follow each change of direction. Others ignore small ones: from 90 degrees a move
    // towards 97 keeps the target and one towards 101 replaces it.
    if (IsPlayer || std::fabs(Yaw(facing) - Yaw(m_TargetRotation)) > 10) m_TargetRotation = facing;
  }
  RaiseMove(dir);
}

void RoleObject::RaiseMove(Vector3 dir) {
  if (AnimationControllerBase* controller = AnimController()) controller->Move(dir);
}

void RoleObject::StopMove(bool stopanim) {
  // With false, the move flag, the controller and the stand audio stay as they are; only the mount
  // or bus goes to its standing pose.
  if (stopanim) {
    IsMove = false;
    RaiseAnimation(&AnimationControllerBase::StopMove);
    PlayStandLoopAudio();
  }
  const bool skyMove = m_eHorseLandFly == ELandHorseFlyState::TypeSkyMove;
  if (MountedOnHorse()) {
    Horse->PlayAnim(AnimName(static_cast<int32_t>(skyMove ? Kind::FlyLandHorseIdle : Kind::NormalStand)), 1, kStand,
                    engine::WrapMode::Loop);
    if (IsFly()) {
      MoveDir.y = 0;
      UpdateHorse(true);
      // Leaving the flight state makes the next level move in UpdateFlyMove start its clip and
      // timers afresh.
      mFlyState = FlyMode::FlyNone;
    }
  } else if (BusRole) {
    BusRole->PlayAnim("normalstand", 1, kStand, engine::WrapMode::Loop);
    if (IsFly()) {
      MoveDir.y = 0;
      mFlyState = FlyMode::FlyNone;
    }
  }
}

// Runs once per move step as a small state machine on mFlyState: steep descent, climb, level
// flight and an occasional glide between stretches of level flight.
void RoleObject::UpdateFlyMove(BaseObject& obj, Vector3 dir) {
  const Vector3 d = dir.normalized();
  // The direction is normalized, so the limits are slopes: below -0.5 is steeper than 30 degrees
  // down, above 0.1 about 6 degrees up. A direction of (3, -4, 0) gives -0.8 and dives.
  if (d.y < -0.5f) {
    obj.PlayAnim("fuchong", 1, kStand, engine::WrapMode::Loop);
    mFlyState = FlyMode::FlyDown;
    mFlyTime = 0;
    PlayRoleAudio("fuchong", true);
    return;
  }
  if (d.y > 0.1f) {
    obj.PlayAnim("normalrun", 1, kStand, engine::WrapMode::Loop, true, 0.4f);
    mFlyState = FlyMode::FlyUp;
    return;
  }
  // Entered from a descent, a climb or a stop. The timer starts with the clip, which the phase
  // calculation further down relies on.
  if (mFlyState != FlyMode::FlyNormal && mFlyState != FlyMode::FlyRelax) {
    mFlyState = FlyMode::FlyNormal;
    mFlyTime = 0;
    obj.PlayAnim("normalrun", 1, kStand, engine::WrapMode::Loop);
    mFlyContinueTime = static_cast<float>(engine::Random::Range(6, 12));
    StopRoleAudio();
    PlayMoveLoopAudio();
  }
  const float dt = engine::Time::deltaTime();
  mFlyTime += dt;
  if (mFlyState == FlyMode::FlyRelax) {
    // The glide ends only when its clip would run out within this frame, so it is not cut short.
    // With length 2.0, time 1.99 and a frame of 0.02 the sum is 2.01, and level flight resumes.
    if (mFlyTime >= mFlyContinueTime && obj.GetAnimLength("huaxiang") < obj.GetAnimTime("huaxiang") + dt) {
      obj.PlayAnim("normalrun", 1, kStand, engine::WrapMode::Loop);
      mFlyState = FlyMode::FlyNormal;
      mFlyTime = 0;
      mFlyContinueTime = static_cast<float>(engine::Random::Range(8, 12));
      StopRoleAudio();
      PlayMoveLoopAudio();
    }
    return;
  }
  if (mFlyTime < mFlyContinueTime) return;
  const float cycle = obj.GetAnimLength("normalrun");
  // A missing or empty clip has no phase, and dividing by its length would fail.
  if (cycle <= 0) return;
  const float p = std::fmod(mFlyTime, cycle) / cycle;
  // The glide starts only from the middle of the run cycle, between 0.4 and 0.8. With a cycle of 2
  // s, 7.0 s gives 0.5 and may start; 7.8 s gives 0.9 and waits for the next cycle.
  if (p < 0.4f || p > 0.8f || !IsPlayerRelaxAnimation()) return;
  obj.PlayAnim("huaxiang", 1, kStand, engine::WrapMode::Loop, true, 0.4f);
  mFlyState = FlyMode::FlyRelax;
  mFlyTime = 0;
  // While gliding, the wait is the glide clip's own length instead of a random time.
  mFlyContinueTime = obj.GetAnimLength("huaxiang");
  PlayRoleAudio("huaxiang", true);
}

void RoleObject::OnMoveSpeedChange(float speed) {
  // Stored before the controller is told, because the call passes no speed.
  RoleSpeed = speed;
  if (AnimationControllerBase* controller = AnimController()) controller->OnMoveSpeedChange();
}

void RoleObject::SetRoleScale(float fscale, float fTime) {
  // The mount keeps its own base scale: HorseScale 1.2 with a factor of 1.5 gives 1.8.
  if (Horse) Horse->SetRoleScaleBase(HorseScale * fscale, fTime);
  SetRoleScaleBase(fscale, fTime);
}

// --- Jumps, drops and landings ---------------------------------------------------------------

void RoleObject::OnBeginJump() {
  IsJump = true;
  IsDrop = false;
  if (MountedOnHorse()) {
    IsHorseDown = false;
    const std::string jump = AnimName(static_cast<int32_t>(Kind::Jump));
    // The playback speed stretches or squeezes the clip to the fixed time: a clip of 0.9333 s
    // plays at speed 2.
    Horse->PlayAnim(jump, Horse->GetAnimLength(jump) / kHorseJumpSeconds, kStand, engine::WrapMode::ClampForever);
    Horse->PlayAudio("jump", false);
  }
  RaiseAnimation(&AnimationControllerBase::BeginJump);
  begindropheight = transform()->position().y;
  StopRoleAudio("stand");
}

void RoleObject::OnBeginDrop() {
  IsJump = false;
  IsDrop = true;
  // SetLandHorseFlyState measures its 0.25 s wait from this moment.
  m_fDropStartTime = Now();
  if (MountedOnHorse()) {
    Horse->PlayAnim(AnimName(static_cast<int32_t>(Kind::Drop)), 1, kStand, engine::WrapMode::Loop);
    Horse->PlayAudio("drop", false);
  }
  RaiseAnimation(&AnimationControllerBase::BeginDrop);
  // Replaces the height noted at the jump, so the fall reported on landing is measured from where
  // the drop began.
  begindropheight = transform()->position().y;
}

void RoleObject::OnEndDrop() {
  if (MountedOnHorse()) {
    IsHorseDown = true;
    // A standing mount drops its other clips so that the landing shows by itself; a moving one
    // keeps them.
    if (!IsMove) Horse->StopAllAnim();
    Horse->PlayAnim(AnimName(static_cast<int32_t>(Kind::Down)), 1, kStand, engine::WrapMode::Once);
    Horse->PlayAudio("down", false);
  }
  LuaClient* lua = LuaClient::Instance.get();
  // Has to run before IsDropFromHorse is cleared below, since the script is told whether the drop
  // came from a mount.
  if (lua) lua->CallFunction("PlayerEndDrop", UserId, IsDropFromHorse);
  PlayStandLoopAudio();
  IsJump = IsDrop = false;
  m_fDropStartTime = 0;
  IsDownUpdateHorse = true;
  IsDropFromHorse = false;
  RaiseAnimation(&AnimationControllerBase::EndDrop);
  // Positive when the role ends lower than it started: from 12 down to 4 reports 8.
  if (IsMainPlayer && lua) lua->CallFunction("GameData.OnDropEnd", begindropheight - transform()->position().y);
}

void RoleObject::ForcePlayerDrop() {
  if (!m_bForceFreedomDrop) return;
  // The request is used up even when the next line turns it down, so it cannot fire later in
  // another situation.
  m_bForceFreedomDrop = false;
  if (IsFly() || BusRole || !IsPlayer) return;
  // OnBeginDrop does not touch this flag; it lasts until OnEndDrop has reported it.
  IsDropFromHorse = true;
  OnBeginDrop();
}

// --- Teleports -------------------------------------------------------------------------------

void RoleObject::OnTeleport(Vector2 pos, int32_t type, int32_t action, RoleObject* target, double time) {
  begindropheight = transform()->position().y;
  // The main player, the dead and messages over 1 s old skip the replay queue. For time 100, a
  // server clock of 100.8 queues the teleport and 101.5 starts it now.
  if (IsMainPlayer || Dead || ServerNow() > time + 1.0) {
    Teleport(pos, type, action, target);
    return;
  }
  RolesPorts::Replay().AddBlink(*this, pos, type, action, target, time);
}

void RoleObject::FaceAtOnce(Vector3 dir) {
  if (dir.sqrMagnitude() <= 0.0001f) return;
  // The target is set with the rotation; otherwise UpdateRotation would start turning the role
  // back to its old target.
  m_TargetRotation = Quaternion::LookRotation(dir);
  transform()->set_rotation(m_TargetRotation);
}

void RoleObject::Teleport(Vector2 pos, int32_t type, int32_t action, RoleObject* roletarget) {
  const Vector3 here = transform()->position();
  const Vector3 dest = GroundAt(Vector3(pos.x, here.y, pos.y));
  // These kinds only place the role. They return before the teleport fields are touched, so a
  // teleport already running is not replaced.
  if (type == 4 || type == 5 || type == 13) {
    transform()->set_position(dest);
    return;
  }
  const Vector3 offset = Flat(dest - here);
  const float distance = offset.magnitude();
  const Vector3 n = offset.normalized();
  IRoleSkillActions& skills = RolesPorts::SkillActions();
  // The previous charge is stopped while teleportAction still names it; after the reset it could
  // no longer be found.
  if (teleportAction > 0) skills.StopCharge(*this, teleportAction, Stage::ChargeBegin);
  teleportAction = 0;
  teleportTarget = roletarget;

  float speed = 30;
  double delay = 0;
  if (std::optional<IRoleSkillActions::BlinkEvent> blink = skills.FindBlink(action)) {
    speed = blink->speed.value_or(30.0f);
    if (blink->time && *blink->time > 0.0001f) {
      // The event's time serves twice, as the delay before the start and as the glide's length for
      // kinds using the speed. With distance 10 and time 0.5, the speed is 20 and the glide lasts
      // 0.5 s after a 0.5 s delay.
      speed = distance / *blink->time;
      delay = *blink->time;
    }
    teleportAction = action;
    skills.PlayCharge(*this, action, Stage::ChargeBegin);
  }
  teleportType = type;
  teleportStartPos = here;
  teleportTargetPos = dest;
  teleportStartTime = ServerNow() + delay;
  // A speed near zero gives no glide instead of a division by zero, and UpdateTeleport then
  // arrives at the start time.
  const float glide = speed < 0.001f ? 0.0f : distance / speed;
  const double replayDelay = IsMainPlayer ? RolesPorts::SceneQueries().MoveDataSpaceTime() : 0.0;
  switch (type) {
    case 3:
    case 11: FaceAtOnce(n); teleportTime = glide; break;
    // Kinds 6 and 9 use fixed speeds and ignore the blink speed: 40 units take kind 6 2 s. For the
    // main player both also start later by the move data interval.
    case 6: FaceAtOnce(n); teleportTime = distance / 20; teleportStartTime += replayDelay; break;
    // Faces away from the destination, so the role travels backwards.
    case 7: FaceAtOnce(-n); teleportTime = glide; break;
    case 9: teleportTime = distance / 30; teleportStartTime += replayDelay; break;
    default: teleportTime = 0; break;
  }
}

void RoleObject::FinishCharge(bool hit) {
  // The action is cleared at the end, so a second call does nothing.
  if (teleportAction <= 0) return;
  IRoleSkillActions& skills = RolesPorts::SkillActions();
  skills.StopCharge(*this, teleportAction, Stage::ChargeBegin);
  skills.PlayCharge(*this, teleportAction, Stage::ChargeEnd);
  if (hit && teleportTarget && skills.HasActionRow(teleportAction))
    skills.PlayCharge(*teleportTarget, teleportAction, Stage::ChargeHit);
  teleportAction = 0;
}

void RoleObject::ArriveTeleport() {
  const int32_t type = teleportType;
  // Cleared before the calls below, so that they see no teleport running and one started from
  // within them is not wiped out.
  teleportType = 0;
  // The ground is looked up again on arrival, since the glide itself is a straight line that does
  // not follow it.
  transform()->set_position(GroundAt(teleportTargetPos));
  // Kinds 3 and 8 also play the hit on the target. Kinds 6 and 9 leave the charge and
  // teleportAction alone, and the next full Teleport stops it.
  if (type == 3 || type == 8) FinishCharge(true);
  else if (type != 6 && type != 9) FinishCharge(false);
  if (IsMainPlayer && MainPlayerController) RolesPorts::MainPlayer().StopTeleport(*MainPlayerController);
}

// A kind this client does not know arrives at its start time as the plain kind 2 does, so a
// stray kind never leaves the role teleporting (and unable to move) for good.
void RoleObject::UpdateTeleport() {
  if (teleportType == 0) return;
  const double now = ServerNow();
  if (now < teleportStartTime) return;
  if (Glides(teleportType) && teleportTime > 0 && now < teleportStartTime + teleportTime) {
    // A start at 100 with a glide of 0.5 s gives t = 0.4 at 100.2.
    const float t = static_cast<float>((now - teleportStartTime) / teleportTime);
    transform()->set_position(Vector3::Lerp(teleportStartPos, teleportTargetPos, t));
    return;
  }
  if (!Glides(teleportType) && !ArrivesAtStart(teleportType)) {
    static engine::PerEngine<std::set<int32_t>> logged;
    // The insert succeeds only the first time, so each unknown kind is logged once.
    if (logged.value().insert(teleportType).second)
      LogManager::LogError("RoleObject: teleport type " + std::to_string(teleportType) +
                             " is unknown; the role arrives at its start time");
    teleportType = 2;
  }
  ArriveTeleport();
}

// --- Bound-bone moves ------------------------------------------------------------------------

void RoleObject::SetBindBoneMove(bool bState, Vector3 vecEnd, float fTime) {
  m_bBindBoneMoveState = bState;
  m_vecBindBoneMoveStartPosition = transform()->position();
  m_vecBindBoneMoveTargetPosition = vecEnd;
  m_fBindBoneMoveCostTime = fTime;
  // Runs on the local game clock, unlike the teleports.
  m_fBindBoneMoveEndTime = Now() + fTime;
}

void RoleObject::UpdateBindBoneMove() {
  if (!m_bBindBoneMoveState) return;
  const float now = Now();
  // A cost of 0 or less jumps straight to the target, which also protects the division below.
  if (now > m_fBindBoneMoveEndTime || m_fBindBoneMoveCostTime <= 0) {
    transform()->set_position(m_vecBindBoneMoveTargetPosition);
    m_bBindBoneMoveState = false;
    return;
  }
  // With a cost of 2 and an end time of 12, now at 10.5 gives 1 - 1.5 / 2 = 0.25.
  const float t = 1 - (m_fBindBoneMoveEndTime - now) / m_fBindBoneMoveCostTime;
  transform()->set_position(Vector3::Lerp(m_vecBindBoneMoveStartPosition, m_vecBindBoneMoveTargetPosition, t));
}

// --- Facing ----------------------------------------------------------------------------------

void RoleObject::UpdateRotation() {
  if (!RoleTab || RoleTab->NoRotation || Dead || IsShowModel) return;
  engine::Transform* root = transform();
  const Quaternion current = root->rotation();
  const float dt = engine::Time::deltaTime();
  float maxDegrees = 0;
  if (IsFighter) {
    const bool drivesTank = BusMainControll && BusRole && BusRole->RoleTab && BusRole->RoleTab->IsTank;
    if (IsRideHorse || drivesTank || RoleTab->IsTank) {
      // The step grows with the remaining angle, so the turn eases out: 90 degrees at a frame of
      // 0.02 s moves 14.4 degrees. The other cases turn at a constant rate.
      maxDegrees = 8 * Quaternion::Angle(current, m_TargetRotation) * dt;
    } else if (BusMainControll && CurBusState == BusState::Sit && CurBusMode == BusMode::FlyClientAuto) {
      maxDegrees = 50 * dt;
    } else {
      AnimationControllerBase* controller = AnimController();
      // A move-locked player turns at a quarter of the usual rate.
      maxDegrees = (IsPlayer && controller && controller->IsMoveLock() ? 150 : 600) * dt;
    }
  } else if (NpcType == ConstDefine::NpcType::Npc || NpcType == ConstDefine::NpcType::Object) {
    maxDegrees = 300 * dt;
  } else {
    return;
  }
  // The step is an upper limit, so the rotation stops at the target without overshooting.
  root->set_rotation(Quaternion::RotateTowards(current, m_TargetRotation, maxDegrees));
}

void RoleObject::UpdateCastRotation() {
  if (!IsCast || !CastLockTarget || !RoleTab || RoleTab->NoRotation) return;
  // Height is dropped so the role does not tilt towards a higher or lower target. Only the wanted
  // facing changes here; UpdateRotation does the turning.
  const Vector3 offset = Flat(CastLockTarget->transform()->position() - transform()->position());
  if (offset.sqrMagnitude() > 0.0001f) m_TargetRotation = Quaternion::LookRotation(offset);
}

void RoleObject::ClickNpcRotation() {
  // A repeated click must not overwrite LastNpcRotation with the already turned facing, or closing
  // the panel could not restore the original.
  if (IsNpcRotation) return;
  IsNpcRotation = true;
  LastNpcRotation = transform()->rotation();
  if (std::optional<Vector3> main = RolesPorts::SceneQueries().MainPlayerPosition()) {
    const Vector3 offset = Flat(*main - transform()->position());
    if (offset.sqrMagnitude() > 0.0001f) m_TargetRotation = Quaternion::LookRotation(offset);
  }
}

void RoleObject::CloseNpcPanelRotation() {
  if (!IsNpcRotation) return;
  // Sets only the target, so UpdateRotation turns the NPC back gradually.
  m_TargetRotation = LastNpcRotation;
  IsNpcRotation = false;
}

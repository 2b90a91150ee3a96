/*
 * Runs a camera that orbits the player's role. The camera hangs below a pivot object; drags,
 * pinches and automatic motions change a pitch, a yaw and a distance, and LateUpdate turns these
 * into the pivot's pose around the look point, pulled in where the world is in the way. The
 * distance, the axis locks and the view type sit in the class-wide Shared and so do not belong to
 * one pivot. InitCamera builds the pivot and restores the stored view; SavePerfs and OnDestroy
 * each store a part of it. The last function exposes the class to Lua.
 */
#include "presentation/CameraManager.h"
#include "presentation/PresentationModule.h"
#include "engine/core/Reflect.h"

#include <cmath>
#include <string>

#include "control/MainPlayerController.h"
#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "presentation/CameraShake.h"
#include "presentation/CameraTrans.h"
#include "presentation/PresentationPending.h"
#include "presentation/PresentationPorts.h"
#include "roles/BaseObjectTab.h"
#include "roles/BusTab.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

using engine::Vector3;

namespace {

// fmod keeps the sign of its input, so negative results are lifted by a full turn: 370 gives 10
// and −30 gives 330.
float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

// A stored angle or distance, or nothing (with a warning) when the key is absent or not finite.
bool StoredFinite(const char* key, float& out) {
  // An absent key reads as the default 0, which passes as finite; callers that must tell the two
  // apart test HasKey first. On failure the caller's value is left as it was.
  const float v = engine::Prefs::GetFloat(key, 0);
  if (!std::isfinite(v)) {
    LogManager::LogWarning(std::string("CameraManager: the stored \"") + key + "\" is not a finite number; ignored");
    return false;
  }
  out = v;
  return true;
}

// SetCameraAngleLen's three values from the store; one that is not finite is left alone (−1).
void RestoreAngleLen(CameraManager& cam) {
  float x = -1, y = -1, len = -1;
  if (!StoredFinite("XAngle", x)) x = -1;
  if (!StoredFinite("YAngle", y)) y = -1;
  if (!engine::Prefs::HasKey("ViewLen")) len = CameraManager::NEEDRECORDCAMERADIS;
  else if (!StoredFinite("ViewLen", len)) len = -1;
  // Locked axes are skipped by this call, so the caller has to clear both locks before restoring
  // and set them afterwards.
  cam.SetCameraAngleLen(x, y, len);
}

}  // namespace

void CameraManager::Awake() { Instance = this; }

void CameraManager::Update() { BitPlaneTick(); }

void CameraManager::InitCamera() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  ClassWide& shared = Shared;
  shared.m_CurrentCamera = camera;
  engine::Transform* camT = camera->transform();
  engine::GameObject* pivot = engine::GameObject::Create("CameraPivot");
  // The pivot takes over the camera's world pose before the camera is hung below it with a zero
  // local pose. The picture therefore does not jump, and from then on moving the pivot moves the
  // camera.
  pivot->transform()->set_position(camT->position());
  pivot->transform()->set_rotation(camT->rotation());
  camT->SetParent(pivot->transform(), false);
  camT->set_localPosition(Vector3::zero());
  camT->set_localRotation(engine::Quaternion::identity());

  CameraManager* cam = pivot->AddComponent<CameraManager>();
  pivot->AddComponent<CameraTrans>();
  camera->gameObject()->AddComponent<CameraShake>();

  if (RoleObject* role = MainPlayerController::InstanceRole()) cam->mLookTarget = role;

  float viewLen = NEEDRECORDCAMERADIS;
  // An absent or unusable length falls back to the default here; the horse distance below keeps
  // its present value instead.
  if (engine::Prefs::HasKey("ViewLen") && !StoredFinite("ViewLen", viewLen)) viewLen = NEEDRECORDCAMERADIS;
  shared.mSaveCameraDistance = viewLen;
  float horse = 0;
  if (engine::Prefs::HasKey("HorseCameraDistance") && StoredFinite("HorseCameraDistance", horse))
    shared.mLastHorseCameraDistance = horse;

  // An absent key reads as 0 and is handled like type 1, with both axes free. Type 2 restores the
  // angles and then locks the pitch; type 3 restores them together with its two stored locks.
  // Other values leave the locks as they are.
  const int32_t stored = engine::Prefs::GetInt("ViewType", 0);
  switch (stored) {
    case 0:
    case 1:
      shared.bLockHorizontal = shared.bLockVertical = false;
      break;
    case 2:
      shared.bLockHorizontal = shared.bLockVertical = false;
      // Must stand between the two lock assignments: with the pitch already locked, the stored
      // pitch would be ignored.
      RestoreAngleLen(*cam);
      shared.bLockHorizontal = false;
      shared.bLockVertical = true;
      break;
    case 3:
      shared.bLockHorizontal = shared.bLockVertical = false;
      RestoreAngleLen(*cam);
      shared.bLockHorizontal = engine::Prefs::GetInt("LockH", 0) != 0;
      shared.bLockVertical = engine::Prefs::GetInt("LockV", 0) != 0;
      break;
    default:
      break;
  }
  shared.viewType = stored == 0 ? 1 : stored;
  PresentationPorts::HeadNameFov().SetFovScale(1);
  CreateQuestBlurCamera(*camera);
}

void CameraManager::OnDestroy() {
  // The two distances are stored here; the angles, locks and view type are stored by SavePerfs.
  engine::Prefs::SetFloat("ViewLen", Shared.value().mSaveCameraDistance);
  engine::Prefs::SetFloat("HorseCameraDistance", Shared.value().mLastHorseCameraDistance);
  // The slot is emptied just when it still points here, so a manager that has replaced this one
  // stays registered.
  if (Instance.get() == this) Instance = nullptr;
}

void CameraManager::CallLua(const char* name) {
  if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction(name);
}

RoleObject* CameraManager::MainPlayer() {
  // The role is looked up again whenever the kept reference is empty, for instance after the old
  // role has gone.
  if (!m_CurrentMainPlayer)
    if (SceneManager* scene = SceneManager::Instance.get()) m_CurrentMainPlayer = scene->MainPlayer.get();
  return m_CurrentMainPlayer.get();
}

RoleObject* CameraManager::GetLookTarget() const {
  if (RoleObject* target = mLookTarget.get()) return target;
  return MainPlayerController::InstanceRole();
}

void CameraManager::StopYawTurn() {
  IsAutoRotation = false;
  // With the target moved to the present yaw, no remaining angle is left over from the broken-off
  // turn.
  CameraAngleTargetY = CameraAngleY;
}

void CameraManager::SetCameraState(CameraState state, bool force) {
  // Code control can be left with force alone; ordinary requests, even for the same state, are
  // ignored meanwhile.
  if (CurCameraState == CameraState::CodeControl && !force) return;
  CurCameraState = state;
  if (state != CameraState::Follow) StopYawTurn();
  // LateUpdate blends from this rotation towards the followed object, so it has to start from the
  // present pose.
  if (state == CameraState::TypeSpecialFollow) CurrentStartRot = transform()->rotation();
}

// −1 means "leave alone", so an angle of exactly −1 has to be given as 359. Angles keep their
// sign: 725 becomes 5 and −370 becomes −10. The length is stored unchecked; LateUpdate brings it
// into the limits.
void CameraManager::SetCameraAngleLen(float fX, float fY, float fLen) {
  ClassWide& shared = Shared;
  if (fX != -1 && !shared.bLockVertical) CameraAngleX = std::fmod(fX, 360.0f);
  if (fY != -1 && !shared.bLockHorizontal) CameraAngleY = std::fmod(fY, 360.0f);
  if (fLen != -1) shared.CameraDistance = fLen;
  shared.bTempDistance = false;
}

void CameraManager::SetCameraAngleLenTemp(float fX, float fY, float fLen) {
  SetCameraAngleLen(fX, fY, fLen);
  // Raised after the call, because SetCameraAngleLen clears the flag.
  Shared.value().bTempDistance = true;
}

void CameraManager::SavePerfs() {
  const ClassWide& shared = Shared;
  engine::Prefs::SetInt("ViewType", shared.viewType);
  engine::Prefs::SetFloat("XAngle", CameraAngleX);
  engine::Prefs::SetFloat("YAngle", CameraAngleY);
  engine::Prefs::SetInt("LockH", shared.bLockHorizontal ? 1 : 0);
  engine::Prefs::SetInt("LockV", shared.bLockVertical ? 1 : 0);
}

// Overwrites both axis locks, so unlocking also frees a pitch that the view type had locked.
// isCameraLock on its own keeps LateUpdate from treating a touch as a drag.
void CameraManager::LockCamera(bool lockCam) {
  isCameraLock = lockCam;
  Shared.value().bLockHorizontal = lockCam;
  Shared.value().bLockVertical = lockCam;
}

// Mounting and dismounting swap the distance in use with the one kept for the other case. The
// calls must alternate: a second mount in a row would store the horse distance as the one for
// walking.
void CameraManager::OnRideHorse(bool state) {
  ClassWide& shared = Shared;
  if (state) {
    shared.mSaveCameraDistance = shared.CameraDistance;
    shared.CameraDistance = shared.mLastHorseCameraDistance;
    return;
  }
  // The kept horse distance does not fall below the default, however near the camera was at the
  // dismount.
  shared.mLastHorseCameraDistance = std::max(shared.CameraDistance, NEEDRECORDCAMERADIS);
  SetCameraAngleLen(-1, -1, shared.mSaveCameraDistance);
}

void CameraManager::UseSaveDistance() {
  ClassWide& shared = Shared;
  const RoleObject* role = MainPlayerController::InstanceRole();
  shared.CameraDistance = role && role->IsRideHorse ? shared.mLastHorseCameraDistance : shared.mSaveCameraDistance;
  shared.bTempDistance = false;
}

// AutoMotions carries this out at fSpeed units per second: a speed of 4 in a frame of 0.05 s moves
// 0.2. A speed of 0 jumps straight to the target. Until it ends, LateUpdate accepts neither drags
// nor pinches.
void CameraManager::SetCameraLen(float flen, float fSpeed) {
  IsAutoChangeLen = true;
  CameraLenChangeSpeed = fSpeed;
  CameraLenTarget = engine::Mathf::Clamp(flen, DistanceMin, DistanceMax);
}

// The speed has to be above 0, since AutoMotions uses it as an unsigned step towards the target; 0
// would leave the turn running without moving.
void CameraManager::SetTopAngle(float dir, float fSpeed) {
  IsAutoRotationX = true;
  CameraAngleTargetX = dir;
  CameraAutoAngleSpeedX = fSpeed;
}

// A running length change is not stopped by this.
void CameraManager::StopAutoRotation() {
  IsAutoRotation = false;
  IsAutoRotationX = false;
  m_bAutoPathRotate = false;
}

void CameraManager::CameraPressMove() {
  // Lua hears of a move once for each time the flag is set. The flag is cleared after the call, so
  // setting it from inside that callback has no lasting effect.
  if (needListenerMove) {
    CallLua("SystemCallBackFunction.OnMoveUICamera");
    needListenerMove = false;
  }
  bCanAutoFightRotate = false;
}

void CameraManager::SetBusLockCameraState(bool bState) {
  RoleObject* main = MainPlayer();
  RoleObject* bus = main ? main->BusRole.get() : nullptr;
  const auto seat = main ? std::dynamic_pointer_cast<BusSeatTab>(main->BusSeatTab) : nullptr;
  // Without a bus, or on a seat that does not lock the camera, the flag keeps its old value.
  if (bus && seat && seat->IsLockCamera()) m_IsLockCamera = bState;
}

void CameraManager::Set3DCameraAngle(bool bForce3DAngle) {
  ClassWide& shared = Shared;
  if (bForce3DAngle) {
    // A second boarding while freed keeps the locks saved by the first.
    if (!m_bForce3DAngle) {
      m_bLockHorizontalState = shared.bLockHorizontal;
      m_bLockVerticalState = shared.bLockVertical;
    }
    shared.bLockHorizontal = false;
    shared.bLockVertical = false;
    m_bForce3DAngle = true;
    return;
  }
  // A release without an earlier boarding must not write back locks that were not saved.
  if (!m_bForce3DAngle) return;
  m_bForce3DAngle = false;
  if (m_bLockVerticalState) {
    // The pitch is freed for a moment because SetCameraAngleLen skips locked axes. It is set back
    // to the stored angle since the player cannot drag a locked pitch back; the saved locks have
    // to follow last.
    shared.bLockVertical = false;
    float pitch = 0;
    if (StoredFinite("XAngle", pitch)) SetCameraAngleLen(pitch, -1, -1);
  }
  shared.bLockHorizontal = m_bLockHorizontalState;
  shared.bLockVertical = m_bLockVerticalState;
}

// Turns the camera behind a role seated in a bus, unless the bus is in its operation mode.
void CameraManager::VehicleReAim() {
  const float now = engine::Time::time();
  if (now <= m_fUpdateTime || !m_IsLockCamera) return;
  RoleObject* main = MainPlayer();
  if (!main || !main->BusRole || main->CurBusState != RoleObject::BusState::Sit || !main->BusTab()) return;
  if (const auto type = std::dynamic_pointer_cast<BusTab>(main->BusTab()); type && type->IsOpenOperationMode()) return;
  SetCameraLockPlayerDirect(false, main->transform()->eulerAngles().y, 0.2f);
  // The next turn waits for this one to end plus a pause: at time 10, with a turn of 0.2 s and a
  // check time of 1 s, nothing happens until after 11.2.
  m_fUpdateTime = now + std::fabs(CameraAutoTime) + m_fCameraRotateCheckTime;
}

void CameraManager::AutoPathTurn(float dt) {
  if (!m_bAutoPathRotate) return;
  RoleObject* main = MainPlayer();
  if (!main || main->Dead) return;
  engine::Transform* reference = main->transform();
  // The heading comes from whatever carries the player: the server-driven bus first, then a shared
  // horse, else the role itself.
  if (main->CurBusMode == RoleObject::BusMode::Server && main->BusRole) reference = main->BusRole->transform();
  else if (main->Horse && main->MultiplayerHorse()) reference = main->Horse->transform();
  const float r = reference->eulerAngles().y;
  const float c = transform()->eulerAngles().y;
  const float a = std::fabs(r - c);
  // Above 180 the shorter way leads across 0. For a heading of 10 and a camera at 350, r − c is
  // −340 and the gap 20, so the yaw rises through 360 to 10. The step is a share of the gap, so
  // the turn slows down as it closes.
  if (a > 180) {
    const float step = (360 - a) * dt * m_fCameraRotateRotio;
    CameraAngleY += r - c < 0 ? step : -step;
  } else {
    const float step = a * dt * m_fCameraRotateRotio;
    CameraAngleY += r - c > 0 ? step : -step;
  }
  CameraAngleY = Wrap360(CameraAngleY);
}

void CameraManager::Drag(float& pitch, float& yaw) {
  const IPresentationInput::SceneTouch touch = PresentationPending::Input().SceneData();
  SetBusLockCameraState(false);
  // The finger takes over from every automatic motion; LateUpdate does not run AutoMotions in a
  // frame that drags.
  m_bAutoPathRotate = IsAutoRotation = IsAutoRotationX = IsAutoChangeLen = false;
  const engine::Vector2 d = touch.Position - touch.ClickPosition;
  const ClassWide& shared = Shared;
  // Measured from the yaw at the press and not added up frame by frame: a start of 350 with 100
  // pixels at 0.2 degrees each gives 370, wrapped to 10.
  if (!shared.bLockHorizontal) yaw = Wrap360(CameraAngleStartY + AngleSpeedY * d.x);
  // With the pitch locked, vertical dragging steers flight instead. Each direction switches the
  // other off, and LateUpdate clears both when the finger lifts.
  if (shared.bLockVertical) {
    if (MainPlayerController* control = MainPlayerController::Instance.get()) {
      if (d.y > 0) {
        control->FlyUp(true);
        control->FlyDown(false);
      } else if (d.y < 0) {
        control->FlyDown(true);
        control->FlyUp(false);
      }
    }
  } else {
    pitch = CameraAngleStartX - AngleSpeedX * d.y;
  }
  pitch = engine::Mathf::Clamp(pitch, AngleMinX, AngleMaxX);
  if (std::fabs(pitch - CameraAngleStartX) > 15 || std::fabs(yaw - CameraAngleStartY) > 15) CameraPressMove();
}

void CameraManager::AutoMotions(float dt) {
  if (IsAutoRotation) {
    const float delta = CameraAngleTargetY - CameraAngleY;
    float& v = CameraAutoAngleSpeed;
    float& a = CameraAutoAngleAcceleration;
    // The next step would pass the target, so the yaw lands on it exactly.
    if (std::fabs(v * dt) > std::fabs(delta)) {
      CameraAngleY = CameraAngleTargetY;
      IsAutoRotation = false;
    } else {
      CameraAngleY += v * dt;
      v += a * dt;
      // CameraAngleTargetY2 is where braking begins, and span is the way back to it from the
      // target. With a target of 90 and braking from 60, span is −30; once past 60 at a speed of
      // 30, the acceleration becomes 900 / −60 = −15, which brings the turn to rest after 30
      // degrees.
      const float span = CameraAngleTargetY2 - CameraAngleTargetY;
      if (a * v >= 0 && (CameraAngleTargetY2 - CameraAngleY) * span > 0) a = v * v / (2 * span);
      if (a * v <= 0 && std::fabs(v) <= 0.001f) StopYawTurn();
      const float after = CameraAngleTargetY - CameraAngleY;
      // Every step must bring the target nearer without passing it; a turn that reverses or
      // overshoots through rounding is ended here.
      if (IsAutoRotation && !(delta * after > 0 && std::fabs(after) <= std::fabs(delta))) StopYawTurn();
    }
  }
  if (IsAutoRotationX) {
    const float step = CameraAutoAngleSpeedX * dt;
    if (std::fabs(CameraAngleTargetX - CameraAngleX) < step) {
      CameraAngleX = CameraAngleTargetX;
      IsAutoRotationX = false;
    } else {
      // Reaches the target without passing it; the test above then ends the motion in the
      // following frame.
      CameraAngleX = engine::Mathf::MoveTowards(CameraAngleX, CameraAngleTargetX, step);
    }
  }
  if (IsAutoChangeLen) {
    float& distance = Shared.value().CameraDistance;
    const float step = CameraLenChangeSpeed * dt;
    // The speed of 0 is tested apart, as its step of 0 would leave the distance where it is for
    // good.
    if (std::fabs(CameraLenTarget - distance) <= step || CameraLenChangeSpeed == 0) {
      distance = CameraLenTarget;
      IsAutoChangeLen = false;
    } else {
      distance = engine::Mathf::MoveTowards(distance, CameraLenTarget, step);
    }
  }
}

void CameraManager::WatchModeCheck(float p) {
  ClassWide& shared = Shared;
  if (p > 0) {
    const RoleObject* target = GetLookTarget();
    // Zooming in asks the scripts to enter the watch mode once the camera is near enough, but not
    // while riding or during an automatic length change. Zooming out leaves it, with the script
    // told before the mode is ended here.
    if (shared.CameraDistance <= WatchModelLen && !IsAutoChangeLen && !shared.mbWatchModel &&
        !(target && target->IsRideHorse))
      if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction("SystemCallBackFunction.EnterWatchModel", true);
  } else if (p < 0 && shared.mbWatchModel) {
    if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction("SystemCallBackFunction.EnterWatchModel", false);
    LeaveWatchModel();
  }
}

void CameraManager::Pinch(RoleObject* target) {
  (void)target;
  const float delta = PresentationPending::Input().DeltaScale();
  // Tiny changes are ignored, and an automatic length change is not disturbed.
  if (std::fabs(delta) <= 0.0001f || IsAutoChangeLen) return;
  ClassWide& shared = Shared;
  const float p = delta * ScaleDistanceSpeed;
  // In watch mode a pinch leaves the distance alone, but WatchModeCheck still sees it, so zooming
  // out can end the mode.
  if (!shared.mbWatchModel) {
    shared.CameraDistance -= p;
    SaveDistance();
  }
  // Follows at once; otherwise the collision recovery in LateUpdate would let a zoom out lag
  // behind the fingers.
  CameraColliderDistance = shared.CameraDistance;
  WatchModeCheck(p);
}

// A rider gets the horse's limits and a walker the role's own, read from the same two table
// fields. Without a table the class limits stay in force.
void CameraManager::DistanceLimits(const RoleObject& role, float& min, float& max) {
  min = DistanceMin;
  max = DistanceMax;
  const BaseObjectTab* tab = nullptr;
  if (role.IsRideHorse) {
    if (const BaseObject* horse = role.Horse.get()) tab = horse->RoleTab.get();
  } else {
    tab = role.RoleTab.get();
  }
  if (tab) {
    min = tab->HorseCameraDistanceMin;
    max = tab->HorseCameraDistance;
  }
}

float CameraManager::LookPointLift(const RoleObject& role, float min, float max) const {
  float h = 0;
  const BaseObject* horse = role.IsRideHorse ? role.Horse.get() : nullptr;
  if (horse && horse->RoleTab) h = horse->RoleTab->CamPointHeight * role.actionScale;
  else if (!role.IsRideHorse && role.RoleTab) h = role.RoleTab->CamPointHeight * role.actionScale;
  const float k = role.Qmode != 0 ? DisTanceParam : DisTanceParam2;
  // Equal limits leave no range to spread the lift over: the lift then stays at its base.
  const float fraction = max - min <= 1e-6f ? 0 : (Shared.value().CameraDistance - min) / (max - min);
  // The lift grows with the distance: a height of 1.5, k = 0.4, limits 2 and 10 and a distance of
  // 6 give 1.5 + 0.4 × 0.5 + 0.1 = 1.8. LateUpdate brings the distance into the limits first,
  // which keeps the fraction within 0 to 1.
  return h + k * fraction + 0.1f;
}

void CameraManager::LateUpdate() {
  // Under code control the pose belongs to the code that set it, so nothing here may touch it.
  if (CurCameraState == CameraState::CodeControl) return;
  if (CurCameraState == CameraState::FirstPerson) return FirstPersonStep();
  if (IsPlayAnim || !MainPlayerController::InstanceRole()) return;
  const float dt = engine::Time::deltaTime();
  ClassWide& shared = Shared;
  engine::Transform* pivot = transform();

  AimingStep();
  // These two run before the touch is handled, so a drag in the same frame can still cancel the
  // motions they started.
  VehicleReAim();
  AutoPathTurn(dt);

  const IPresentationInput::SceneTouch touch = PresentationPending::Input().SceneData();
  // Has to come before Drag, which measures from these two angles.
  if (touch.IsClick) {
    CameraAngleStartX = CameraAngleX;
    CameraAngleStartY = CameraAngleY;
  }
  if (touch.IsPressed && !isCameraLock && !IsCameraMove && !IsPlayAnim && !IsCameraAdJustPos && !IsCameraAdJustRot &&
      !IsAutoChangeLen)
    Drag(CameraAngleX, CameraAngleY);
  else
    AutoMotions(dt);
  // Ends the flight that a vertical drag began; without this the role would keep climbing or
  // sinking after the finger has left.
  if (touch.IsRaise) {
    if (MainPlayerController* control = MainPlayerController::Instance.get()) {
      control->FlyUp(false);
      control->FlyDown(false);
    }
  }

  RoleObject* target = GetLookTarget();
  if (!target) return;
  float min = DistanceMin, max = DistanceMax;
  DistanceLimits(*target, min, max);
  // Pinching comes before the limits are applied, so a zoom beyond them is corrected within the
  // same frame.
  Pinch(target);
  // Watch mode and automatic length changes may go nearer than the role's minimum: with a minimum
  // of 4 and a distance of 2, the limit for this frame is 2.
  if ((shared.mbWatchModel || IsAutoChangeLen) && shared.CameraDistance < min) min = shared.CameraDistance;
  if (shared.CameraDistance > max) {
    shared.CameraDistance = max;
  } else if (shared.CameraDistance < min) {
    shared.CameraDistance = min;
    // Set along with the distance, so the camera takes the minimum at once and does not creep out
    // to it.
    CameraColliderDistance = min;
  }

  // At this point the pivot's forward is the arm from the look point out to the camera, not the
  // view direction; the end of the method turns the pivot round to face the look point.
  pivot->set_eulerAngles(Vector3(-CameraAngleX, CameraAngleY, 0));
  Vector3 look;
  if (CurCameraState == CameraState::TypeSpecialFollow && SpecialTranform)
    look = SpecialTranform->position();
  else
    look = target->transform()->position() + Vector3(0, LookPointLift(*target, min, max), 0);

  const Vector3 f = pivot->forward();
  const float D = shared.CameraDistance;
  const int32_t mask =
      ConstDefine::LayerMask::Collider | ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding;
  engine::RaycastHit hit;
  // The thin ray is tried when the sphere finds nothing; hit then belongs to whichever cast
  // succeeded.
  const bool hitSomething = engine::Physics::SphereCast(look, kCastRadius, f, hit, D, mask) ||
                            engine::Physics::Raycast(look, f, hit, D, mask);
  Vector3 P;
  if (!hitSomething) {
    target->SetShowHide(true);
    // With a free view the camera moves back out gradually: from 2 at a speed of 5, a frame of
    // 0.02 s gives 2.1. A shorter D takes effect at once through the min.
    CameraColliderDistance = std::min(CameraColliderDistance + ColliderDistanceSpeed * dt, D);
    P = look + f * CameraColliderDistance;
  } else {
    ++PulledInFrames;
    CameraColliderDistance = (hit.point - look).magnitude();
    // The camera is held off the surface by the cast radius. When the hit is nearer than that
    // radius, such an offset could pass the look point, so it stays just in front of the hit.
    P = CameraColliderDistance > kCastRadius ? hit.point + hit.normal * kCastRadius : hit.point - f * 0.01f;
    // At 1.5 or nearer the target is hidden, as it would fill the picture; the free-view branch
    // shows it again.
    target->SetShowHide(CameraColliderDistance > 1.5f);
  }

  const Vector3 before = pivot->position();
  if (IsCameraMove) {
    const Vector3 toP = P - before;
    const float glide = CameraMoveSpeed * dt;
    // Replaces P by a point one step along the way, and the glide ends once the rest fits into one
    // step.
    if (toP.magnitude() > glide) P = before + toP.normalized() * glide;
    else IsCameraMove = false;
  }
  const Vector3 s = (P - before).normalized() * adjustLen * dt;
  // When the camera is already at P the step is zero too, the comparison fails and the adjustment
  // ends.
  if (IsCameraAdJustPos && (P - before).magnitude() > s.magnitude()) {
    pivot->set_position(before + s);
  } else {
    pivot->set_position(P);
    IsCameraAdJustPos = false;
  }

  const engine::Quaternion lookRot = engine::Quaternion::LookRotation(look - pivot->position());
  const float alpha = engine::Quaternion::Angle(lookRot, CurrentStartRot);
  // A turning speed of 0 asks for one that lets rotation and position arrive together: 10 units at
  // 5 per second take 2 s, so an angle of 60 degrees gives 30 per second. With no way to go it
  // stays 0.
  if (adjustAngle == 0) {
    const float travel = (P - before).magnitude() / adjustLen;
    if (travel > 0) adjustAngle = alpha / travel;
  }
  if (IsCameraAdJustRot && alpha > adjustAngle * dt) {
    // The fraction makes this frame's share about adjustAngle × dt degrees: 30 per second over 0.1
    // s is 3 of 60 degrees, or 0.05.
    CurrentStartRot = engine::Quaternion::Lerp(CurrentStartRot, lookRot, adjustAngle * dt / alpha);
    pivot->set_rotation(CurrentStartRot);
  } else {
    pivot->LookAt(look);
    IsCameraAdJustRot = false;
  }
}

void ReflectCameraManager() {
  using C = CameraManager;
  using S = C::CameraState;
  constexpr auto RW = engine::LuaRead | engine::LuaWrite;
  // The strings are the names scripts use, so renaming one breaks its callers. The static
  // properties read and write Shared directly: a CameraDistance set from Lua skips the limits
  // until the next LateUpdate and leaves bTempDistance as it is.
  engine::Reflect<C>()
      .Enum<S>("CameraState", {{"Follow", S::Follow},
                               {"CodeControl", S::CodeControl},
                               {"FirstPerson", S::FirstPerson},
                               {"TypeSpecialFollow", S::TypeSpecialFollow}})
      .StaticProp("Instance", [] { return C::Instance.get(); }, [](C* c) { C::Instance = c; })
      .StaticProp("CameraDistance", [] { return C::Shared.value().CameraDistance; }, [](float v) { C::Shared.value().CameraDistance = v; })
      .StaticProp("bTempDistance", [] { return C::Shared.value().bTempDistance; }, [](bool v) { C::Shared.value().bTempDistance = v; })
      .StaticProp("ViewType", [] { return C::Shared.value().viewType; }, [](int32_t v) { C::Shared.value().viewType = v; })
      .StaticProp("LockHorizontal", [] { return C::Shared.value().bLockHorizontal; },
                  [](bool v) { C::Shared.value().bLockHorizontal = v; })
      .StaticProp("LockVertical", [] { return C::Shared.value().bLockVertical; }, [](bool v) { C::Shared.value().bLockVertical = v; })
      .Static("InitCamera", &C::InitCamera)
      .Field("needListenerMove", &C::needListenerMove, RW)
      .Field("CameraAngleX", &C::CameraAngleX, RW)
      .Field("CameraAngleY", &C::CameraAngleY, RW)
      .Field("bCanAutoFightRotate", &C::bCanAutoFightRotate, RW)
      .Field("IsCameraMove", &C::IsCameraMove, RW)
      .Field("bPlayCutScene", &C::bPlayCutScene, RW)
      .Method("LateUpdate", [](C& c) { c.LateUpdate(); })
      .Method("SetCameraState", [](C& c, S state, bool force) { c.SetCameraState(state, force); })
      .Method("GetCameraState", [](C& c) { return c.GetCameraState(); })
      .Method("SetLookTarget", [](C& c, RoleObject* obj) { c.SetLookTarget(obj); })
      .Method("GetLookTarget", [](C& c) { return c.GetLookTarget(); })
      .Method("SetCameraAngleLen", &C::SetCameraAngleLen)
      .Method("SetCameraAngleLenTemp", &C::SetCameraAngleLenTemp)
      .Method("SavePerfs", &C::SavePerfs)
      .Method("LockCamera", &C::LockCamera)
      .Method("LockCameraRotation", &C::LockCameraRotation)
      .Method("OnRideHorse", &C::OnRideHorse)
      .Method("SaveDistance", &C::SaveDistance)
      .Method("GetSaveDistance", [](C& c) { return c.GetSaveDistance(); })
      .Method("UseSaveDistance", &C::UseSaveDistance)
      .Method("SetCameraLen", &C::SetCameraLen)
      .Method("SetTopAngle", &C::SetTopAngle)
      .Method("IsInRotate", [](C& c) { return c.IsInRotate(); })
      .Method("StopAutoRotation", &C::StopAutoRotation)
      .Method("SetAutoPathRotate", &C::SetAutoPathRotate)
      .Method("Set3DCameraAngle", &C::Set3DCameraAngle)
      .Method("CameraPressMove", &C::CameraPressMove)
      .Method("isInWatchModel", [](C& c) { return c.isInWatchModel(); })
      .Prop("FirstPersonCameraModel", [](C& c) { return c.FirstPersonCameraModel.get(); },
            [](C& c, RoleObject* model) { c.FirstPersonCameraModel = model; })
      .Field("FirstPersonAngleX", &C::FirstPersonAngleX, RW)
      .Field("FirstPersonAngleY", &C::FirstPersonAngleY, RW)
      .Field("BombPosition", &C::BombPosition, RW)
      .Field("FireBullet", &C::FireBullet, RW)
      .Method("SetFirstPerson", &C::SetFirstPerson)
      .Method("LoadFirstPersonModel", &C::LoadFirstPersonModel)
      .Method("DeleteFirstPersonModel", &C::DeleteFirstPersonModel)
      .Method("SetSpecialFollowObject", &C::SetSpecialFollowObject)
      .Method("SetBombCircle", &C::SetBombCircle)
      .Method("SetBombCircleState", &C::SetBombCircleState)
      .Method("SetQuestBlur", &C::SetQuestBlur)
      .Method("EnterWatchModel", &C::EnterWatchModel)
      .Method("LeaveWatchModel", &C::LeaveWatchModel)
      .Method("WatchModelDis", &C::WatchModelDis)
      .Method("SetCameraLockPlayerDirect", &C::SetCameraLockPlayerDirect)
      .Method("SetDirection", &C::SetDirection)
      .Method("SetDirectionExp", &C::SetDirectionExp)
      .Method("GetDirection", [](C& c, Vector3 press, bool isOnGround) { return c.GetDirection(press, isOnGround); })
      .Method("GetAngleWithCurrent", [](C& c, engine::Vector2 dir) { return c.GetAngleWithCurrent(dir); })
      .Method("GetPosition", [](C& c) { return c.GetPosition(); })
      .Method("SetCameraRotation", &C::SetCameraRotation)
      .Method("SaveCurrentData", &C::SaveCurrentData)
      .Method("UseSaveData", &C::UseSaveData)
      .Method("PlayAnim", &C::PlayAnim)
      .Method("CameraEventFunc", &C::CameraEventFunc)
      .Method("StopPlayAnim", &C::StopPlayAnim)
      .Method("IsPlayAni", [](C& c) { return c.IsPlayAni(); })
      .Method("SetAdjustParam", &C::SetAdjustParam)
      .Method("PlayBitPlaneEffect", &C::PlayBitPlaneEffect)
      .Method("SetFovAngleAdapter", &C::SetFovAngleAdapter);
}

// The scene role's land-fly mount: which of ground and sky it is in, the ground test, take-off
// with its delayed switch to the flight idle, landing, the ledge take-off, other players' changes
// and the main player's foot effect. The callers decide when; these keep the state and its clips.

#include <cmath>
#include <string>

#include "animation/AnimationControllerBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::Vector3;
using Kind = AnimationNameEnum;
using State = RoleObject::ELandHorseFlyState;

namespace {

constexpr int32_t kStand = static_cast<int32_t>(RoleObjectAnimationLayer::Stand);
// Only the take-off clip plays on this layer. The flight idle and the landing loop go on kStand,
// so starting them does not stand in for stopping the take-off clip by name.
constexpr int32_t kChangeState = static_cast<int32_t>(RoleObjectAnimationLayer::ChangeState);
// Invoke and CancelInvoke both get this string, so a cancel reaches the call scheduled earlier. It
// has to stay equal to the name of the method that ends the take-off.
constexpr const char* kFlyJumpStep = "UpdateLandHorseFlyJumpAnimation";
// The main player's land-mount foot effect puts its feet this far apart.
constexpr float kFootDistance = 0.3f;
// A ground height carries the rounding of its ray cast; a role exactly 1 above stays in the air.
constexpr float kCastRounding = 1e-4f;

}  // namespace

void RoleObject::InitLandHorseState(ELandHorseFlyState eState, const std::string& strEffectPath) {
  // The state goes first, so for the main player the foot effect listeners run while
  // m_strLandHorseEffectPath still holds its previous value.
  SetLandHorseState(eState);
  m_strLandHorseEffectPath = strEffectPath;
}

void RoleObject::SetLandHorseState(ELandHorseFlyState eState) {
  m_eHorseLandFly = eState;
  // Only this setter and SetLandHorseEffectObject raise the show event; the transitions below
  // assign m_eHorseLandFly directly.
  if (IsMainPlayer) OnFootLandHorseEffectState(eState == State::TypeSkyMove);
}

bool RoleObject::IsLandFlyHorseGroundState() const {
  const Vector3 here = transform()->position();
  // The distance counts both above and below the ground. With ground at 10, a role at 10.9 is on
  // the ground (0.9 < 0.9999) and one at 11 is not. Without map data GroundAt returns the role's
  // own position, so the difference is 0 and the role counts as grounded.
  return std::fabs(GroundAt(here).y - here.y) < 1 - kCastRounding;
}

bool RoleObject::GetLandFlyHorseCurrentMoveState() const {
  // A role without a land-fly state counts as grounded at any height, and the height lookup is
  // then skipped.
  return m_eHorseLandFly == State::TypeNone || IsLandFlyHorseGroundState();
}

void RoleObject::SetLandHorseUpFlyState(bool bState) {
  if (m_eHorseLandFly != State::TypeNone) m_bLandHorseUpFlyState = bState;
}

bool RoleObject::GetLandHorseUpState() const { return m_eHorseLandFly != State::TypeNone && m_bLandHorseUpFlyState; }

// --- Take-off --------------------------------------------------------------------------------

void RoleObject::OnLandHorseJump() {
  m_bLandHorseFlyJump = true;
  m_bLandHorseFlyDown = false;
  // Stays 0 without a mount; the delayed step is still scheduled, but then has no mount clip to
  // wait for.
  float jumpLength = 0;
  if (MountedOnHorse()) {
    const std::string jump = AnimName(static_cast<int32_t>(Kind::FlyLandHorseJump));
    // ClampForever holds the last frame, so the mount keeps its take-off pose until the delayed
    // step stops the clip.
    Horse->PlayAnim(jump, 1, kChangeState, engine::WrapMode::ClampForever);
    Horse->PlayAudio("jump", false);
    jumpLength = Horse->GetAnimLength(jump);
  }
  // A second take-off restarts the wait from now.
  CancelInvoke(kFlyJumpStep);
  Invoke(kFlyJumpStep, jumpLength);
  RaiseAnimation(&AnimationControllerBase::LandHorseJump);
  StopRoleAudio("stand");
  m_eHorseLandFly = State::TypeSkyMove;
  IsMove = true;
}

void RoleObject::UpdateLandHorseFlyJumpAnimation() {
  if (!Horse) return;
  // Stopped before the state check, so a clamped take-off clip also goes when the role landed or
  // dismounted during the wait.
  Horse->StopAnim(AnimName(static_cast<int32_t>(Kind::FlyLandHorseJump)));
  // A landing does not cancel the pending step. This check keeps a late step from putting the
  // flight idle over the landing loop on the same layer.
  if (!MountedOnHorse() || m_eHorseLandFly != State::TypeSkyMove) return;
  m_bLandHorseFlyJump = false;
  Horse->PlayAnim(AnimName(static_cast<int32_t>(Kind::FlyLandHorseIdle)), 1, kStand, engine::WrapMode::Loop);
  PlayAnim(HorseAnim.empty() ? std::string("ridestand") : HorseAnim, 1, kStand, engine::WrapMode::Loop, false, 0.2f);
}

// --- Landing ---------------------------------------------------------------------------------

bool RoleObject::SetLandHorseGroundState() {
  // The state is known to be TypeSkyMove by the second test, so that test comes down to the height
  // check alone.
  if (m_eHorseLandFly != State::TypeSkyMove || !GetLandFlyHorseCurrentMoveState()) return false;
  const MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  // A fly path may pass close to the ground; while one is running the role stays in the sky state.
  if (paths && paths->state() == MainPlayerFindPathController::FindPathType::FlyFindPath) return false;
  m_eHorseLandFly = State::TypeGroundMove;
  OnLandHorseDown();
  return true;
}

// Plays the landing only. Both callers set TypeGroundMove first, which is also what makes a
// pending take-off step give up.
void RoleObject::OnLandHorseDown() {
  m_bLandHorseFlyJump = false;
  m_bLandHorseFlyDown = true;
  if (MountedOnHorse()) {
    Horse->PlayAnim(AnimName(static_cast<int32_t>(Kind::FlyLandHorseDown)), 1, kStand, engine::WrapMode::Loop);
    Horse->PlayAudio("drop", false);
  }
  RaiseAnimation(&AnimationControllerBase::LandHorseDown);
}

bool RoleObject::SetLandHorseFlyState() {
  if (Dead || m_eHorseLandFly != State::TypeGroundMove) return false;
  // OnBeginDrop stamps the start time, so a drop begun at 10.0 refuses at 10.2 and allows at 10.3.
  // OnEndDrop resets the stamp to 0, which lifts the wait after a finished drop.
  if (!(engine::Time::time() - m_fDropStartTime > 0.25f)) return false;
  m_eHorseLandFly = State::TypeSkyMove;
  IsDrop = false;
  return true;
}

// --- Other players ---------------------------------------------------------------------------

void RoleObject::SynLandFlyHorseState() {
  if (Dead || m_eHorseLandFly != State::TypeGroundMove) return;
  m_eHorseLandFly = State::TypeSkyMove;
  IsDrop = false;
  // The step returns unless the state is already TypeSkyMove, so the assignment has to come first.
  // Called directly, it goes to the flight idle with no take-off clip or wait.
  UpdateLandHorseFlyJumpAnimation();
}

void RoleObject::SynLandHorseGroundState() {
  if (m_eHorseLandFly != State::TypeSkyMove) return;
  m_eHorseLandFly = State::TypeGroundMove;
  OnLandHorseDown();
}

// --- The main player's foot effect -----------------------------------------------------------

void RoleObject::RemoveLandHorseFootEffect() {
  if (!landFootEffect_) return;
  // The handlers are taken off while the members still hold them, since the same handler is needed
  // to unsubscribe.
  OnFootLandHorseStep -= landFootStep_;
  OnFootLandHorseEffectState -= landFootShow_;
  landFootStep_ = nullptr;
  landFootShow_ = nullptr;
  engine::Object::DestroyImmediate(landFootEffect_.get());
  landFootEffect_ = nullptr;
}

// Removing always takes the effect away, also when the mount that asked for it has gone.
void RoleObject::SetLandHorseEffectObject(bool bState) {
  if (bState) {
    const BaseObjectTab* mount = Horse ? Horse->RoleTab.get() : nullptr;
    if (!IsMainPlayer || !mount || !(mount->bOpenFootCloudEffect || mount->bOpenFootPrintEffect)) return;
    // Clears an earlier effect first, so a repeated request does not leave two sets of handlers
    // subscribed.
    RemoveLandHorseFootEffect();
    engine::Component* effect = RolesPorts::Footprints().AddLandHorseFootEffect(*this, *mount, kFootDistance);
    if (effect) {
      landFootEffect_ = effect;
      engine::Ref<engine::Component> ref(effect);
      // Kept in a member so that RemoveLandHorseFootEffect can unsubscribe exactly this handler
      // and leave other listeners alone.
      landFootStep_ = FootStepCallback::Handler([ref](bool left) {
        if (engine::Component* c = ref.get()) RolesPorts::Footprints().OnLandHorseStep(*c, left);
      });
      landFootShow_ = FootStepCallback::Handler([ref](bool show) {
        if (engine::Component* c = ref.get()) RolesPorts::Footprints().SetShowFootEffectState(*c, show);
      });
      OnFootLandHorseStep += landFootStep_;
      OnFootLandHorseEffectState += landFootShow_;
    }
  } else {
    RemoveLandHorseFootEffect();
  }
  // Raised after subscribing, so a new effect gets its first visible state at once instead of
  // waiting for the next change.
  OnFootLandHorseEffectState(m_eHorseLandFly == State::TypeSkyMove);
}

void RoleObject::SetLandHorseEffectState(bool bState) {
  // The flag reaches the footprint handler as its left-foot argument; it does not switch the
  // effect on or off.
  if (IsMainPlayer && m_eHorseLandFly == State::TypeSkyMove) OnFootLandHorseStep(bState);
}

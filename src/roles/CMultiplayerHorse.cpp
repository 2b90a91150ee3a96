/*
 * Carries a role through jumping onto a shared mount, sitting on it and jumping off. Each rider
 * has a component of its own, but passengers are listed in the component of the mount's master,
 * reached through `MasterComponent`. After `Init`, `GetOnHorse` starts the jump, repeated calls of
 * `UpdateJumpHorse` advance it, and `OnJumpUpEnd` switches to sitting, where
 * `UpdateSeaterPosition` holds the skeleton on the seat bone. `GetOffHorse` runs the way back and
 * ends in `ClearData`, which drops master, role and mount, so the next ride needs `Init` again.
 */
#include "roles/CMultiplayerHorse.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animation/AnimationControllerBase.h"
#include "animation/RoleObjectAnimationLayer.h"
#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "roles/RolesModule.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr int32_t kStand = static_cast<int32_t>(RoleObjectAnimationLayer::Stand);
constexpr int32_t kAnim = static_cast<int32_t>(RoleObjectAnimationLayer::Anim);
constexpr const char* kDrop = "drop";
constexpr const char* kDown = "down";
// One constant serves `Invoke`, `CancelInvoke` and the reflected method name, which must agree.
constexpr const char* kUpdateAnimation = "UpdateAnimation";

float Now() { return engine::Time::time(); }

const std::string& StandardName(AnimationNameEnum kind) {
  return AnimationControllerBase::AnimationNames[static_cast<std::size_t>(kind)];
}

}  // namespace

// Gives scripts a set, as pairs of role and true. Seaters whose object is gone are left out.
engine::Variant CMultiplayerHorse::DicHorseSeater() const {
  engine::VariantPairs out;
  out.reserve(m_DicHorseSeater.size());
  for (const engine::Ref<RoleObject>& seater : m_DicHorseSeater)
    if (RoleObject* role = seater.get()) out.emplace_back(engine::Variant(static_cast<engine::Object*>(role)), true);
  return engine::Variant(std::move(out));
}

// The mount may still be missing here; `SetMasterHorse` picks it up later. The riding state and
// the seater list are not touched.
void CMultiplayerHorse::Init(RoleObject* master, RoleObject* currentRole, const std::string& strSeatName,
                             bool bSingleToDouble) {
  m_HorseMasterRoleObject = master;
  m_HorseObject = master ? master->Horse.get() : nullptr;
  m_CurrentRoleObject = currentRole;
  m_CurretSeatName = strSeatName;
  m_bSingleToDouble = bSingleToDouble;
}

// The role is released from its mount first, while the reference to it still exists.
// `m_bSingleToDouble` stays until the next `Init`.
void CMultiplayerHorse::ClearData() {
  if (RoleObject* role = m_CurrentRoleObject.get()) {
    role->Horse = nullptr;
    role->IsRideHorse = false;
  }
  m_eCurrentHorseState = EHorseState::TypeNone;
  m_HorseMasterRoleObject = nullptr;
  m_CurrentRoleObject = nullptr;
  m_HorseObject = nullptr;
  m_CurretSeatName.clear();
  m_DicHorseSeater.clear();
}

// Looks at this component's own list, so it tells single from double only on the component that
// passengers were added to. Seaters that no longer exist do not count.
CMultiplayerHorse::EHorseType CMultiplayerHorse::GetCurrentHorseType() const {
  if (!m_bSingleToDouble) return EHorseType::TypeNone;
  const bool any = std::any_of(m_DicHorseSeater.begin(), m_DicHorseSeater.end(),
                               [](const engine::Ref<RoleObject>& r) { return r.get() != nullptr; });
  return any ? EHorseType::TypeDouble : EHorseType::TypeSingle;
}

// The component keeps a mount it already has, but the role's `Horse` is replaced either way.
void CMultiplayerHorse::SetPassengerHorse(BaseObject* horse) {
  if (!m_HorseObject) m_HorseObject = horse;
  if (RoleObject* role = m_CurrentRoleObject.get()) role->Horse = horse;
}

void CMultiplayerHorse::SetMasterHorse() {
  if (m_HorseObject) return;
  if (RoleObject* master = m_HorseMasterRoleObject.get(); master && master->Horse) m_HorseObject = master->Horse.get();
}

// The null test matters: the reference to a vanished seater also yields null and would otherwise
// match.
bool CMultiplayerHorse::HasSeater(const RoleObject* seater) const {
  return seater && std::any_of(m_DicHorseSeater.begin(), m_DicHorseSeater.end(),
                               [seater](const engine::Ref<RoleObject>& r) { return r.get() == seater; });
}

// Refusing a second entry keeps each role in the list once, so a single `RemoveSeater` takes it
// out.
void CMultiplayerHorse::AddSeater(RoleObject* seater) {
  if (!seater) return;
  if (HasSeater(seater)) {
    LogManager::LogError("ERROR::AddSeater::repeat::UserId::" + std::to_string(seater->UserId));
    return;
  }
  m_DicHorseSeater.emplace_back(seater);
}

void CMultiplayerHorse::RemoveSeater(RoleObject* seater) {
  if (!seater) return;
  auto it = std::find_if(m_DicHorseSeater.begin(), m_DicHorseSeater.end(),
                         [seater](const engine::Ref<RoleObject>& r) { return r.get() == seater; });
  if (it == m_DicHorseSeater.end()) {
    LogManager::LogError("ERROR::RemoveSeater:::repeat::UserId::" + std::to_string(seater->UserId));
    return;
  }
  m_DicHorseSeater.erase(it);
}

// Null without a master, or when the master's component is of another class; callers take that as
// "no shared mount to update".
CMultiplayerHorse* CMultiplayerHorse::MasterComponent() const {
  RoleObject* master = m_HorseMasterRoleObject.get();
  return master ? dynamic_cast<CMultiplayerHorse*>(master->MultiplayerHorse()) : nullptr;
}

// Compares user ids, not objects. Without both roles there is no identity.
CMultiplayerHorse::EHorseIdentity CMultiplayerHorse::GetPlayerIdentity() const {
  RoleObject* master = m_HorseMasterRoleObject.get();
  RoleObject* role = m_CurrentRoleObject.get();
  if (!master || !role) return EHorseIdentity::TypeNone;
  return master->UserId == role->UserId ? EHorseIdentity::TypeMaster : EHorseIdentity::TypePassenger;
}

// When the role has a clone skeleton, that is the one to move; the ordinary bone root is the
// fallback.
engine::Transform* CMultiplayerHorse::SkeletonRoot() const {
  RoleObject* role = m_CurrentRoleObject.get();
  if (!role) return nullptr;
  if (engine::Transform* clone = role->GetCloneBoneTransform()) return clone;
  return role->BoneRootTransform.get();
}

// --- Getting on ------------------------------------------------------------------------------

void CMultiplayerHorse::GetOnHorse(RoleObject* passenger, const std::string& strBone, bool playanim,
                                   const std::string& strAnimName) {
  RoleObject* role = m_CurrentRoleObject.get();
  if (role && role->IsMainPlayer) role->set_HideJoystick(true);
  m_strRideStandAnimationName = strAnimName;
  m_eCurrentHorseState = EHorseState::TypeJump;
  if (CMultiplayerHorse* master = MasterComponent()) {
    // The change clip comes before `AddSeater`, because `OnSingleToDouble` plays only while its
    // seater list is empty. If this is the master's own component, that is the very list about to
    // grow.
    OnSingleToDouble();
    master->AddSeater(passenger);
    if (role) {
      role->Horse = m_HorseMasterRoleObject->Horse;
      role->IsRideHorse = true;
    }
  }
  m_CurretSeatName = strBone;
  // Other players jump only where the main player can see them.
  const bool animate = !role || role->IsMainPlayer ? playanim : playanim && role->IsInScreen;
  // Three outcomes: with a role and animation the jump starts here; without animation the role is
  // seated at once; with animation but no role the state stays TypeJump, and the next
  // `UpdateJumpUp` ends it.
  if (animate && role) {
    m_eCurrentHorseState = EHorseState::TypeJump;
    m_fJumpStartTime = Now();
    m_vecJumpUpStartPosition = role->transform()->position();
    m_vecJumpUpStartDir = role->transform()->forward();
    role->PlayAnim(kDrop, 1, kAnim, engine::WrapMode::Loop);
  } else if (!animate) {
    OnJumpUpEnd();
  }
  // If the main player has the boarding role selected, the selection is cleared. An id of 0 never
  // counts as a match.
  if (role && !role->IsMainPlayer && role->UserId != 0 && RolesPorts::SceneQueries().MainPlayerSelectId() == role->UserId)
    if (RoleObject* main = RolesPorts::SceneQueries().MainPlayer(); main && main->MainPlayerController)
      RolesPorts::MainPlayer().ClearSelect(*main->MainPlayerController);
}

// Reached at the end of the jump, or straight from `GetOnHorse` when nothing is animated. The
// role's transform goes to the mount's own origin, not to the seat; `UpdateSeaterPosition` then
// places the skeleton on the seat bone.
void CMultiplayerHorse::OnJumpUpEnd() {
  m_eCurrentHorseState = EHorseState::TypeSit;
  PlayRideAnimation();
  RoleObject* role = m_CurrentRoleObject.get();
  if (!role) return;
  ++SeatedCount;
  if (BaseObject* horse = m_HorseObject.get()) {
    role->transform()->set_position(horse->transform()->position());
    role->transform()->set_rotation(horse->transform()->rotation());
  }
  // The target follows the rotation just set, so the two agree from the start of the ride.
  role->set_TargetRotation(role->transform()->rotation());
  if (role->IsMainPlayer) RolesPorts::SceneQueries().StopMainPlayerMove();
}

// The skeleton arcs from where the passenger stood onto the seat bone in 1 s: the height follows
// P0.y + t((H - L) + tL), which starts at P0.y, passes P0.y + f at t = l and ends on the seat.
void CMultiplayerHorse::UpdateJumpUp() {
  const float e = Now() - m_fJumpStartTime;
  BaseObject* horse = m_HorseObject.get();
  RoleObject* role = m_CurrentRoleObject.get();
  engine::Transform* seat = horse ? horse->FindBone(m_CurretSeatName) : nullptr;
  // A missing mount, role or seat bone ends the jump as running out of time does, so the rider
  // cannot stay stuck in TypeJump.
  if (e > kJumpUpSeconds || !horse || !role || !seat) {
    OnJumpUpEnd();
    return;
  }
  const Vector3 b = seat->position();
  if (horse->IsLoading != BaseObject::LoadingType::Finish || b.y < 0) {
    // The horse is not ready: the jump waits, and its limit counts from when it can start.
    m_fJumpStartTime = Now();
    return;
  }
  // Starts the clip again if something else stopped it during the jump.
  if (!role->IsPlaying(kDrop)) role->PlayAnim(kDrop, 1, kAnim, engine::WrapMode::Loop);
  const float t = std::min(e, 1.0f);
  const Vector3 p0 = m_vecJumpUpStartPosition;
  const Vector3 ground = Vector3::LerpUnclamped(p0, b, t);
  // With P0.y = 0 and a seat at 2: h = 2, f = 3, l = 3 / 4 and big = -8, so the height is 10t -
  // 8t². That is 0 at the start, 3 at t = 0.75 and 2 on the seat. Since f is at least 1 and
  // greater than |h|, 2f - h stays positive and l lies strictly between 0 and 1, so neither
  // division meets a zero.
  const float h = b.y - p0.y;
  const float f = std::fabs(h) + 1;
  const float l = f / (2 * f - h);
  const float big = (h * l - f) / (l - l * l);
  if (engine::Transform* root = SkeletonRoot()) {
    // The role moves first and the skeleton root last, so the root's world position on the arc is
    // the one that remains. Only x and z come from the straight line; its height is replaced.
    role->transform()->set_position(horse->transform()->position());
    root->set_position(Vector3(ground.x, p0.y + t * ((h - big) + t * big), ground.z));
  }
  const Vector3 dir = Vector3::Slerp(m_vecJumpUpStartDir, horse->transform()->forward(), t).normalized();
  role->set_TargetRotation(Quaternion::LookRotation(dir));
}

// --- Getting off -----------------------------------------------------------------------------

void CMultiplayerHorse::GetOffHorse(Vector3 pos, bool playanim) {
  // The seat is given up before any animation: list, change clip and the role's mount are settled
  // here, while the master is still known. The jump that follows only moves the role.
  m_vecJumpDownEndPosition = pos;
  RoleObject* role = m_CurrentRoleObject.get();
  if (CMultiplayerHorse* master = MasterComponent()) {
    // Removal comes first, because `OnDoubleToSingle` plays only with an empty seater list. This
    // mirrors the order in `GetOnHorse`.
    master->RemoveSeater(role);
    OnDoubleToSingle();
  }
  if (role) {
    role->Horse = nullptr;
    role->IsRideHorse = false;
  }
  if (!playanim) {
    OnJumpDownEnd(false);
    m_eCurrentHorseState = EHorseState::TypeNone;
    return;
  }
  m_eCurrentHorseState = EHorseState::TypeDown;
  m_fJumpStartTime = Now();
  // Without a role the state is already TypeDown, so the next `UpdateJumpDown` finishes and clears
  // the data.
  if (!role) return;
  role->PlayAnim(kDrop, 1, kAnim, engine::WrapMode::Loop);
  // The start must be read before the loop below resets the skeleton, which until now was held at
  // the seat in world space.
  if (engine::Transform* root = SkeletonRoot()) {
    m_vecJumpDownStartPosition = root->position();
    m_fJumpDownStartPositionY = m_vecJumpDownStartPosition.y;
  }
  // While riding, the skeleton was moved; during the drop the role's own transform moves instead.
  // Both skeletons therefore return to their rest place under the role, or the seat offset would
  // be added to the arc.
  for (engine::Transform* root : {role->BoneRootTransform.get(), role->GetCloneBoneTransform()}) {
    if (!root) continue;
    root->set_localPosition(Vector3(0, 0, 0));
    root->set_localRotation(Quaternion::identity());
  }
}

// The role drops from the seat to the ground point in 1 s: its height is Y0 + u(e + ua) with
// u = 1 - t, from Y0 + h at the start over a peak of Y0 + d down to Y0 (Y0 the seat height). The
// frame that ends the jump puts the role on the arc's end, whatever time the last frame left it at.
void CMultiplayerHorse::UpdateJumpDown() {
  const float t = Now() - m_fJumpStartTime;
  RoleObject* role = m_CurrentRoleObject.get();
  const Vector3 start = m_vecJumpDownStartPosition;
  if (t > kJumpDownSeconds || !role) {
    if (role)
      role->transform()->set_position(Vector3(m_vecJumpDownEndPosition.x, start.y, m_vecJumpDownEndPosition.z));
    OnJumpDownEnd(true);
    return;
  }
  const Vector3 ground = Vector3::LerpUnclamped(start, m_vecJumpDownEndPosition, t);
  // For a body height of 2, h = -1 and d = 3, so e is about 12.93 and a about -13.93. At u = 1 the
  // offset is e + a = -1, half a body below the seat; it peaks at 3 near u = 0.46 and is 0 at u =
  // 0.
  const float h = m_fJumpDownStartPositionY - 0.5f * role->BodyHeight() - start.y;
  const float d = h + 4;
  // `d - h` is 4, so the root is real whenever d is positive. For d of 0 or less e is 0, the arc
  // vanishes and the role slides along at seat height.
  const float e = d > 0 ? 2 * (d + std::sqrt(d * (d - h))) : 0;
  const float a = std::fabs(d) > std::numeric_limits<float>::denorm_min() ? e * e / (-4 * d) : 0;
  const float u = 1 - t;
  role->transform()->set_position(Vector3(ground.x, start.y + u * (e + u * a), ground.z));
}

// Shared by both ways of getting off. Without animation the role is put exactly on the end
// position; after a jump that position's height has not been used, and the main player goes on to
// `BeginDropHorse`.
void CMultiplayerHorse::OnJumpDownEnd(bool isPlayAnimation) {
  if (RoleObject* role = m_CurrentRoleObject.get()) {
    ++OffCount;
    // Keeps only the turn about the vertical axis, so a role that was tilted with the seat stands
    // upright.
    const Quaternion upright = Quaternion::Euler(0, role->TargetRotation().eulerAngles().y, 0);
    role->set_TargetRotation(upright);
    role->transform()->set_rotation(upright);
    if (!isPlayAnimation) {
      if (role->IsMainPlayer) role->set_HideJoystick(false);
      role->transform()->set_position(m_vecJumpDownEndPosition);
    } else if (role->IsMainPlayer) {
      // Other roles stay where the jump left them; the server's next position corrects them.
      role->BeginDropHorse();
      role->set_HideJoystick(false);
    }
    role->StopMove(true);
    // Everything is stopped before the landing clip starts, otherwise this call would end that
    // clip too.
    role->StopAllAnim();
    if (AnimationControllerBase* controller = role->AnimController()) controller->DownHorse();
    role->PlayAnim(kDown, 1, kAnim, engine::WrapMode::Once);
  }
  // Must stay last: it drops the role reference the block above works with.
  ClearData();
}

// TypeNone and TypeSit need no work here, so calling this outside a jump does nothing.
void CMultiplayerHorse::UpdateJumpHorse() {
  if (m_eCurrentHorseState == EHorseState::TypeJump) UpdateJumpUp();
  else if (m_eCurrentHorseState == EHorseState::TypeDown) UpdateJumpDown();
}

// --- Seats -----------------------------------------------------------------------------------

void CMultiplayerHorse::UpdateSeaterPosition() {
  // Works in two parts: first the transforms of all seated passengers in the master's list are
  // moved to the mount, then only this component's own skeleton is put on its seat bone.
  SetMasterHorse();
  BaseObject* horse = m_HorseObject.get();
  if (!horse) return;
  if (CMultiplayerHorse* master = MasterComponent()) {
    BaseObject* masterHorse = m_HorseMasterRoleObject->Horse.get();
    for (const engine::Ref<RoleObject>& seater : master->m_DicHorseSeater) {
      RoleObject* passenger = seater.get();
      auto* seat = passenger ? dynamic_cast<CMultiplayerHorse*>(passenger->MultiplayerHorse()) : nullptr;
      // Passengers still jumping are skipped, since their jump sets their position and both would
      // fight over it.
      if (!seat || seat->m_eCurrentHorseState != EHorseState::TypeSit) continue;
      passenger->transform()->set_position(horse->transform()->position());
      seat->SetPassengerHorse(masterHorse);
      if (passenger->IsMainPlayer && RolesPorts::Settings().CameraAutoFollow())
        RolesPorts::Camera().SetAutoPathRotate(true);
    }
  }
  engine::Transform* bone = horse->FindBone(m_CurretSeatName);
  // The skeleton is held only while sitting; in the other states the jumps place it.
  if (!bone || m_eCurrentHorseState != EHorseState::TypeSit) return;
  if (engine::Transform* root = SkeletonRoot()) {
    root->set_position(bone->position());
    root->set_rotation(bone->rotation());
  }
}

void CMultiplayerHorse::PlayRideAnimation() {
  RoleObject* role = m_CurrentRoleObject.get();
  if (!role) return;
  role->StopAllAnim();
  if (AnimationControllerBase* controller = role->AnimController()) controller->RideHorse(m_strRideStandAnimationName);
}

// --- Change clips ----------------------------------------------------------------------------

void CMultiplayerHorse::OnSingleToDouble() {
  // Plays only for mounts that have the single and double forms, and only while this component's
  // own list is empty. ClampForever holds the last pose until the delayed `UpdateAnimation`
  // replaces it with an idle clip.
  BaseObject* horse = m_HorseObject.get();
  if (!horse || !m_bSingleToDouble || !m_DicHorseSeater.empty()) return;
  const std::string& clip = StandardName(AnimationNameEnum::MultiplayerSingleToDouble);
  horse->PlayAnim(clip, 1, kStand, engine::WrapMode::ClampForever);
  // A call still waiting from an earlier change would cut the new clip short.
  CancelInvoke(kUpdateAnimation);
  Invoke(kUpdateAnimation, horse->GetAnimLength(clip));
}

void CMultiplayerHorse::OnDoubleToSingle() {
  // Plays on the master's current mount, even if this component never received one; its own mount,
  // when there is one, supplies the clip length.
  RoleObject* master = m_HorseMasterRoleObject.get();
  BaseObject* masterHorse = master ? master->Horse.get() : nullptr;
  if (!masterHorse || !m_bSingleToDouble || !m_DicHorseSeater.empty()) return;
  const std::string& clip = StandardName(AnimationNameEnum::MultiplayerDoubleToSingle);
  masterHorse->PlayAnim(clip, 1, kStand, engine::WrapMode::ClampForever);
  CancelInvoke(kUpdateAnimation);
  BaseObject* horse = m_HorseObject.get();
  Invoke(kUpdateAnimation, (horse ? horse : masterHorse)->GetAnimLength(clip));
}

// Runs when a change clip has had its full length. If the master is moving, it leaves the mount's
// animation alone; otherwise it stops both change clips and loops the idle that fits ground or
// sky.
void CMultiplayerHorse::UpdateAnimation() {
  RoleObject* master = m_HorseMasterRoleObject.get();
  if (!master || master->IsMove) return;
  if (BaseObject* horse = m_HorseObject.get()) {
    horse->StopAnim(StandardName(AnimationNameEnum::MultiplayerSingleToDouble));
    horse->StopAnim(StandardName(AnimationNameEnum::MultiplayerDoubleToSingle));
  }
  BaseObject* masterHorse = master->Horse.get();
  if (!masterHorse) return;
  const AnimationNameEnum kind = master->GetLandHorseState() == RoleObject::ELandHorseFlyState::TypeSkyMove
                                     ? AnimationNameEnum::FlyLandHorseIdle
                                     : AnimationNameEnum::NormalStand;
  // The master's controller knows the right clip name. Without one the name is built here: the
  // standard name, with "_m" added when the master's own component reports a double ride.
  std::string clip;
  if (AnimationControllerBase* controller = master->AnimController()) {
    clip = controller->GetAnimationName(kind);
  } else {
    auto* own = dynamic_cast<CMultiplayerHorse*>(master->MultiplayerHorse());
    clip = StandardName(kind) + (own && own->GetCurrentHorseType() == EHorseType::TypeDouble ? "_m" : "");
  }
  masterHorse->PlayAnim(clip, 1, kStand, engine::WrapMode::Loop, false, 0);
}

// Registers the names that scripts use. They are plain strings, so renaming a C++ member does not
// change them, while changing a string breaks the scripts that use it. The seater set has no
// setter, and both counters are exposed for reading only.
void ReflectCMultiplayerHorse() {
  using H = CMultiplayerHorse;
  using S = H::EHorseState;
  using I = H::EHorseIdentity;
  using T = H::EHorseType;
  engine::Reflect<H>()
      .Enum<S>("EHorseState", {{"TypeNone", S::TypeNone}, {"TypeJump", S::TypeJump}, {"TypeDown", S::TypeDown},
                               {"TypeSit", S::TypeSit}})
      .Enum<I>("EHorseIdentity", {{"TypeNone", I::TypeNone}, {"TypePassenger", I::TypePassenger},
                                  {"TypeMaster", I::TypeMaster}})
      .Enum<T>("EHorseType", {{"TypeNone", T::TypeNone}, {"TypeSingle", T::TypeSingle}, {"TypeDouble", T::TypeDouble}})
      .Prop("CurretSeatName", &H::CurretSeatName, &H::set_CurretSeatName)
      .Prop("CurrentHorseState", &H::CurrentHorseState, &H::set_CurrentHorseState)
      .Prop("DicHorseSeater", &H::DicHorseSeater)
      .Field("SeatedCount", &H::SeatedCount, engine::LuaRead)
      .Field("OffCount", &H::OffCount, engine::LuaRead)
      .Method("Init", &H::Init)
      .Method("ClearData", &H::ClearData)
      .Method("GetCurrentHorseType", &H::GetCurrentHorseType)
      .Method("SetPassengerHorse", &H::SetPassengerHorse)
      .Method("GetMasterHorse", &H::GetMasterHorse)
      .Method("SetMasterHorse", &H::SetMasterHorse)
      .Method("AddSeater", &H::AddSeater)
      .Method("RemoveSeater", &H::RemoveSeater)
      .Method("GetOnHorse", &H::GetOnHorse)
      .Method("GetOffHorse", &H::GetOffHorse)
      .Method("GetMultiplayerHorseMaster", &H::GetMultiplayerHorseMaster)
      .Method("GetPlayerIdentity", &H::GetPlayerIdentity)
      .Method("UpdateSeaterPosition", &H::UpdateSeaterPosition)
      .Method("UpdateJumpHorse", &H::UpdateJumpHorse)
      .Method("PlayRideAnimation", &H::PlayRideAnimation)
      .Method(kUpdateAnimation, &H::UpdateAnimation);
}

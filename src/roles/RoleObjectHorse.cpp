// The scene role's mounts: the mount model under the rider's root, its load-finish handling,
// getting on and off, the late step that seats the rider and recovers the stand pose after a
// landing, the ground tilt and the role's side of a multi-seat mount.

#include <algorithm>
#include <cmath>
#include <string>

#include "animation/AnimationControllerBase.h"
#include "core/LuaClient.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "resource/ResourceManager.h"
#include "roles/BaseObjectTab.h"
#include "roles/CMultiplayerHorse.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "walkmap/BattleMapSupport.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using Kind = AnimationNameEnum;

namespace {

constexpr int32_t kStand = static_cast<int32_t>(RoleObjectAnimationLayer::Stand);
constexpr const char* kHorseEffectPath = "Prefab/Effect/effect_gongneng/zuoqi_shangxia.prefab";
const Vector3 kUp(0, 1, 0);

}  // namespace

// --- Creating the mount ----------------------------------------------------------------------

BaseObject* RoleObject::NewHorseModel(float scale, Vector3 offset, const std::string& anim, Vector3 localPos) {
  // The old mount object is destroyed by its master alone. A passenger merely drops its reference,
  // as the mount belongs to another role.
  if (Horse && IsHorseMaster() && Horse->gameObject()) engine::Object::DestroyImmediate(Horse->gameObject());
  Horse = nullptr;
  GameObject* go = GameObject::Create(gameObject()->name() + "_horse");
  auto* horse = go->AddComponent<BaseObject>();
  Horse = horse;
  HorseScale = scale;
  HorseOffset = offset;
  HorseAnim = anim;
  horse->IsHorse = true;
  horse->IsLoadNow = IsLoadNow;
  horse->IsCountLimitResObj = false;
  horse->IsForceShowModelEffect = IsMainPlayer;
  if (IsMainPlayer) horse->ChangeMainPlayerMaterial = true;
  go->transform()->SetParent(transform(), false);
  go->transform()->set_localPosition(localPos);
  go->transform()->set_localRotation(Quaternion::identity());
  // Stays inactive until OnLoadHorse finds both the mount and the rider loaded and the ride still
  // on.
  go->SetActive(false);
  return horse;
}

GameObject* RoleObject::CreateHorse(const std::string& path, float scale, float height, Vector3 offset,
                                    const std::string& anim, bool groundfly) {
  // The main player keeps its last mount inactive and takes it again for the same ride. The scale
  // compared is the one the mount was asked for: its own role scale also carries the rider's.
  if (Horse && Horse->gameObject() && IsMainPlayer && scale == HorseScale && path == HorsePath &&
      height == HorseHeight && offset == HorseOffset && groundfly == isHorseGroundFly) {
    // No load is started for a reused mount, so no load callback follows; RideHorse calls
    // OnLoadHorse itself when the ride begins.
    Horse->gameObject()->SetActive(true);
    return Horse->gameObject();
  }
  // A ground-flying mount hangs 3 units above the rider's root.
  BaseObject* horse = NewHorseModel(scale, offset, anim, Vector3(0, groundfly ? 3.0f : 0.0f, 0));
  // These values, with the scale and offset set in NewHorseModel, are what the next call compares
  // to decide on reuse.
  HorsePath = path;
  HorseHeight = height;
  isHorseGroundFly = groundfly;
  if (IsMainPlayer && MainPlayerController) RolesPorts::MainPlayer().SetFlyHeight(*MainPlayerController, height);
  horse->LoadSurface(path, OnObjectLoadFinish::Member(this, &RoleObject::OnLoadHorse));
  return horse->gameObject();
}

BaseObject* RoleObject::CreateHorse(std::shared_ptr<BaseObjectTab> tab, float scale, Vector3 offset,
                                    const std::string& anim) {
  // This overload builds a new mount on each call and has no reuse check.
  BaseObject* horse = NewHorseModel(scale, offset, anim, Vector3(0, 0, 0));
  HorseHeight = 0;
  isHorseGroundFly = false;
  horse->LoadSurface(std::move(tab), OnObjectLoadFinish::Member(this, &RoleObject::OnLoadHorse));
  return horse;
}

// --- The mount has loaded --------------------------------------------------------------------

void RoleObject::OnLoadHorse(GameObject*) {
  // Takes the mount from the field and ignores the argument, since both the loader and RideHorse
  // call this. The field may have been emptied in the meantime.
  BaseObject* horse = Horse.get();
  if (!horse || !horse->gameObject()) return;
  // Both models must be complete, because the scales, poses and clips below are applied to the
  // pair. A mount that completes after its rider got off stays inactive.
  const bool loaded = horse->IsLoading == LoadingType::Finish && IsLoading == LoadingType::Finish;
  horse->gameObject()->SetActive(loaded && IsRideHorse);
  if (!loaded) return;
  if (IsHorseMaster()) {
    // The mount's role scale is its own scale times the rider's: 1.5 on a rider at 2 gives 3.
    // Target, start and timing go along, so a scale change in progress runs on both together. The
    // action scale is copied as it is, since HorseScale is already in the role scale.
    horse->roleScale = HorseScale * roleScale;
    horse->roleScaleTarget = HorseScale * roleScaleTarget;
    horse->roleScaleBegin = HorseScale * roleScaleBegin;
    horse->actionScale = actionScale;
    horse->actionScaleTarget = actionScaleTarget;
    horse->actionScaleBegin = actionScaleBegin;
    horse->roleScaleStartTime = roleScaleStartTime;
    horse->actionScaleStartTime = actionScaleStartTime;
    horse->roleScaleTime = roleScaleTime;
    horse->actionScaleTime = actionScaleTime;
    horse->SetScale();
  }
  if (IsRideHorse) {
    if (AnimationControllerBase* controller = AnimController()) controller->RideHorse(HorseAnim);
    horse->StopAllAnim();
    if (IsMove) {
      // A rider already on the move repeats its Move from a cleared fly state instead of starting
      // the standing clip.
      mFlyState = FlyMode::FlyNone;
      Move(MoveDir);
    } else {
      const bool sky = m_eHorseLandFly == ELandHorseFlyState::TypeSkyMove;
      horse->PlayAnim(AnimName(static_cast<int32_t>(sky ? Kind::FlyLandHorseIdle : Kind::NormalStand)), 1, kStand,
                      engine::WrapMode::Loop, false, 0.2f);
    }
    PlayStandLoopAudio();
    // A mount that finishes loading after its rider got off tells the camera nothing.
    if (IsMainPlayer) {
      RolesPorts::Camera().OnRideHorse(true);
      SetLandHorseEffectObject(true);
    }
  }
  // Sits outside the riding check, so scripts that asked for it are told of a finished load even
  // when the role is no longer mounted.
  if (mCareHorseLoadFinish)
    if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("OnHorseLoadFinish", UserId);
}

// --- Getting on and off ----------------------------------------------------------------------

void RoleObject::RideHorse(bool ride, bool fly, bool ground) {
  if (ride == IsRideHorse) return;
  // Set before OnLoadHorse is called below, which reads it to decide whether the mount is shown.
  IsRideHorse = ride;
  isHorseFly = ride && fly && m_eHorseLandFly == ELandHorseFlyState::TypeNone;
  LoadHorseEffect();
  if (BaseObject* horse = Horse.get(); horse && horse->gameObject()) {
    if (ride) {
      // Needed even if the mount finished loading long ago, as with the main player's kept one,
      // because showing it and setting the riding pose happen there.
      if (ShowRole) OnLoadHorse(horse->gameObject());
      else horse->gameObject()->SetActive(false);
    } else {
      // The main player's mount is kept for reuse by CreateHorse, and a passenger's belongs to its
      // master, so these are just hidden. Otherwise the master destroys it.
      if (IsMainPlayer || !IsHorseMaster()) {
        horse->gameObject()->SetActive(false);
      } else {
        engine::Object::DestroyImmediate(horse->gameObject());
        Horse = nullptr;
      }
      RaiseAnimation(&AnimationControllerBase::DownHorse);
    }
  } else if (!ride) {
    // With no mount object left, the rider must still leave the riding pose.
    RaiseAnimation(&AnimationControllerBase::DownHorse);
  }
  if (IsRideHorse) StopAudio();

  engine::Transform* root = transform();
  if (ride) {
    // The forced first step seats the rider and lets the tilt code set m_TargetRotation even while
    // standing; the root then takes that rotation at once.
    UpdateHorse(true);
    root->set_rotation(m_TargetRotation);
    const Vector3 here = root->position();
    // This local is the terrain point and hides the bool parameter of the same name, which the
    // dismount branch reads.
    const Vector3 ground = GroundAt(here);
    const float gap = std::fabs(ground.y - here.y);
    // At least 3 units, or half the body height for a tall role: a height of 2 gives 3, a height
    // of 8 gives 4.
    const float limit = std::max(3.0f, BodyHeight() * 0.5f);
    const bool landFlyNone = m_eHorseLandFly == ELandHorseFlyState::TypeNone;
    // A flying mount near the terrain is lifted to the limit: from 1 above ground with a limit of
    // 3 it goes to 3, while from 5 it stays. A plain ground mount is put on the terrain from any
    // height.
    if ((fly && gap < limit) || (!fly && (gap < limit || landFlyNone))) {
      const bool onGround = m_eHorseLandFly == ELandHorseFlyState::TypeGroundMove || (landFlyNone && !fly);
      if (!(m_bLandFlyState && !isHorseFly)) root->set_position(ground + Vector3(0, onGround ? 0.0f : limit, 0));
    }
  } else {
    ClearLandHorseData();
    if (BoneRootTransform) {
      // Undoes SeatRider, which held the bones at the mount's seat in world space.
      BoneRootTransform->set_localPosition(Vector3(0, 0, 0));
      BoneRootTransform->set_localRotation(Quaternion::identity());
    }
    // Without the vertical part the rider faces level after a climb or dive. A direction that is
    // then almost zero is skipped, as it gives no heading.
    MoveDir.y = 0;
    if (MoveDir.sqrMagnitude() > 0.0001f) m_TargetRotation = Quaternion::LookRotation(MoveDir);
    if (ground) {
      root->set_position(GroundAt(root->position()));
    } else {
      // Off the mount in the air: the direction is cleared after the facing was taken from it, and
      // the fall starts here for a shown role when fly is false.
      IsDropFromHorse = true;
      MoveDir = Vector3(0, 0, 0);
      if (!fly && ShowRole) OnBeginDrop();
    }
  }
  RefreshBoxCollider();
  if (!ride && IsMainPlayer) RolesPorts::Camera().OnRideHorse(false);
}

// --- The late mount step ---------------------------------------------------------------------

void RoleObject::SeatRider() {
  engine::Transform* ride = Horse->FindBone("ride");
  engine::Transform* bones = CloneBoneTransform ? CloneBoneTransform.get() : BoneRootTransform.get();
  if (!ride || !bones) return;
  bones->set_position(ride->position() + ride->right() * HorseOffset.x + ride->up() * HorseOffset.y +
                      ride->forward() * HorseOffset.z);
  bones->set_rotation(ride->rotation());
}

void RoleObject::UpdateHorse(bool IsFirst) {
  // The tilt is recomputed while something moves, on the first step, or once after
  // IsDownUpdateHorse was set. The value is taken up front, so clearing that flag in one block
  // does not stop the later ones.
  const bool update = IsMove || IsDrop || IsJump || IsFirst || IsDownUpdateHorse;
  BaseObject* horse = Horse.get();
  // Seating runs on each call whether or not the mount moves. A passenger is left out.
  if (IsRideHorse && horse && !IsMultiplayerHorsePassenger() && horse->IsLoading == LoadingType::Finish) {
    SeatRider();
    // The stand clip waits until the landing clip has ended. While the mount moves the flag is
    // kept, so the check is repeated later.
    if (IsHorseDown && !IsMove && !horse->IsPlaying(AnimName(static_cast<int32_t>(Kind::Down)))) {
      IsHorseDown = false;
      const bool sky = m_eHorseLandFly == ELandHorseFlyState::TypeSkyMove;
      horse->PlayAnim(AnimName(static_cast<int32_t>(sky ? Kind::FlyLandHorseIdle : Kind::NormalStand)), 1, kStand,
                      engine::WrapMode::Loop);
    }
    if (update && horse->RoleTab) {
      IsDownUpdateHorse = false;
      UpdateHorseOnGound(1);
    }
  }
  if (update && BusMainControll && BusRole && BusRole->RoleTab && BusRole->RoleTab->IsTank) {
    IsDownUpdateHorse = false;
    UpdateHorseOnGound(2);
  }
  if (update && RoleTab && RoleTab->IsTank) {
    IsDownUpdateHorse = false;
    UpdateHorseOnGound(0);
  }
}

// --- Ground tilt -----------------------------------------------------------------------------

void RoleObject::UpdateHorseOnGound(int32_t type) {
  // Type 2 measures the boarded vehicle, 1 the mount and any other value the role itself. In each
  // case the result goes to this role's m_TargetRotation.
  const BaseObjectTab* tab = nullptr;
  float scale = 1;
  Vector3 p = transform()->position();
  if (type == 2) {
    if (!BusRole) return;
    tab = BusRole->RoleTab.get();
    scale = BusRole->RoleScale();
    p = BusRole->transform()->position();
  } else if (type == 1) {
    if (!Horse) return;
    tab = Horse->RoleTab.get();
    scale = Horse->RoleScale();
  } else {
    tab = RoleTab.get();
  }
  if (!tab) return;

  Vector3 normal = kUp;
  float ground = p.y;
  if (!IsFly()) {
    BattleMapSupport* map = BattleMapSupport::Instance().get();
    const Vector3 side = Vector3::Cross(MoveDir, kUp) * (tab->BodyRadius.x * 0.5f * scale);
    const Vector3 front = MoveDir * (tab->BodyRadius.z * 0.5f * scale);
    // A long body is sampled at two points, front and back, others at four corners. Radii of x = 2
    // and z = 6 give a ratio of 3 and two points 3 units away at scale 1; z = 4 gives exactly 2
    // and still uses corners.
    if (tab->BodyRadius.x > 0 && tab->BodyRadius.z / tab->BodyRadius.x > 2) {
      const Vector3 f = map->GetHeight(p + front);
      const Vector3 b = map->GetHeight(p - front);
      // The order of the factors matters: on level terrain it gives a normal pointing up, and
      // swapping them would turn it down.
      normal = Vector3::Cross(side.normalized(), (f - b).normalized());
      ground = (f.y + b.y) * 0.5f;
    } else {
      Vector3 c[4] = {map->GetHeight(p + side + front), map->GetHeight(p - side + front),
                      map->GetHeight(p - side - front), map->GetHeight(p + side - front)};
      // Takes the higher of the two diagonal midpoints. Corner heights 4, 0, 2, 1 give 3 and 0.5,
      // so the ground is 3.
      ground = std::max(((c[0] + c[2]) * 0.5f).y, ((c[1] + c[3]) * 0.5f).y);
      // One pass carries the lowest corner to the end, and the plane is laid through the other
      // three: 4, 0, 2, 1 becomes 4, 2, 1, 0.
      for (int i = 0; i < 3; ++i)
        if (c[i].y < c[i + 1].y) std::swap(c[i], c[i + 1]);
      normal = Vector3::Cross(c[1] - c[0], c[2] - c[0]).normalized();
      // The swaps can reverse the winding of the three points, so a normal that points down is
      // turned over.
      if (normal.y < 0) normal = -normal;
    }
  }
  const Vector3 dir = MoveDir.sqrMagnitude() < 0.0001f ? Vector3(0, 0, 1) : MoveDir;
  const Vector3 right = Vector3::Cross(normal, dir).normalized();
  // This is the move direction laid into the ground plane, so the body pitches with the slope and
  // keeps its heading.
  const Vector3 forward = Vector3::Cross(right, normal);
  // In the air, or more than half a unit from the sampled ground, the body stays upright: at
  // height 10, ground at 10.8 gives no tilt but 10.3 does.
  if (IsFly() || IsDrop || IsJump || std::fabs(ground - p.y) > 0.5f) {
    m_TargetRotation = Quaternion::LookRotation(dir, kUp);
  } else if (forward.sqrMagnitude() > 0.0001f) {
    m_TargetRotation = Quaternion::LookRotation(forward, normal);
  }
}

// --- Mount effect ----------------------------------------------------------------------------

void RoleObject::LoadHorseEffect() {
  if (GameObject* effect = HorseEffect.get()) {
    // Switching the object off and on restarts the effect that is already there instead of making
    // another.
    effect->SetActive(false);
    effect->SetActive(true);
    return;
  }
  if (IsLoading != LoadingType::Finish) return;
  ResourceManager* rm = ResourceManager::Instance.get();
  // Reads from the cache alone. If the prefab isn't there the effect is left out this time, and
  // the next mount or dismount tries again.
  auto* templ = rm ? dynamic_cast<GameObject*>(rm->LoadFromCache(kHorseEffectPath)) : nullptr;
  if (!templ) return;
  GameObject* effect = engine::Instantiate(templ);
  if (!effect) return;
  engine::Transform* t = effect->transform();
  t->SetParent(transform(), false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localRotation(Quaternion::identity());
  t->set_localScale(Vector3(1, 1, 1));
  SetLayer(t, ConstDefine::Layer::EffectBlend);
  HorseEffect = effect;
}

// --- Multi-seat mounts -----------------------------------------------------------------------

CMultiplayerHorse* RoleObject::MultiplayerHorseComponent() const {
  // Null when no component was added; the forwarding methods below then do nothing.
  return dynamic_cast<CMultiplayerHorse*>(m_MultiplayerHorse.get());
}

void RoleObject::InitMultiPlayerRideMaster(bool isMultiPlayerRide) {
  // The component is made once. A later call changes nothing, even with a different argument.
  if (m_MultiplayerHorse) return;
  auto* own = gameObject()->AddComponent<CMultiplayerHorse>();
  own->Init(this, this, "", isMultiPlayerRide);
  m_MultiplayerHorse = own;
}

void RoleObject::GetOnHorse(RoleObject* passenger, const std::string& strBone, bool playanim,
                            const std::string& strAnimName) {
  if (CMultiplayerHorse* own = MultiplayerHorseComponent()) own->GetOnHorse(passenger, strBone, playanim, strAnimName);
}

void RoleObject::GetOffHorse(Vector3 pos, bool playanim) {
  if (CMultiplayerHorse* own = MultiplayerHorseComponent()) own->GetOffHorse(pos, playanim);
}

void RoleObject::BeginDropHorse() {
  // The flag is set before the drop begins, in the same order as in RideHorse, but without its
  // check of ShowRole.
  IsDropFromHorse = true;
  OnBeginDrop();
}

Vector3 RoleObject::GetMultiplayerHorsePosition() const {
  // Seating moves the bones away from the root, so the bones tell where the rider is drawn. The
  // copied bones come first, as in SeatRider, and the root is the last resort.
  if (CloneBoneTransform) return CloneBoneTransform->position();
  if (BoneRootTransform) return BoneRootTransform->position();
  return transform()->position();
}

void RoleObject::UpdateMultiplayerHorsePostion() {
  if (CMultiplayerHorse* own = MultiplayerHorseComponent()) own->UpdateSeaterPosition();
}

void RoleObject::UpdateeMultiplayerHorseJump() {
  if (CMultiplayerHorse* own = MultiplayerHorseComponent()) own->UpdateJumpHorse();
}

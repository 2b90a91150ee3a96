// The scene role on a multi-seat vehicle: taking a seat (at once or after a one-second jump-on
// arc), the seated late step on the seat bone, leaving (at once or along the jump-off arc) and
// landing, the main player's camera, joystick and first-person view while seated, and which
// riders a queue vehicle shows.

#include <algorithm>
#include <cmath>
#include <limits>

#include "animation/AnimationControllerBase.h"
#include "animation/RoleObjectAnimationLayer.h"
#include "core/ConstDefine.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "roles/BusTab.h"
#include "roles/RoleObject.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "ui/UIManager.h"
#include "ui/UITools.h"

using engine::Quaternion;
using engine::Vector3;
using CameraType = ::BusSeatTab::CameraType;

namespace {

constexpr int32_t kAnim = static_cast<int32_t>(RoleObjectAnimationLayer::Anim);
constexpr const char* kFirstPersonPanel = "UIFirstPerson";

float Now() { return engine::Time::time(); }

std::shared_ptr<::BusSeatTab> SeatOf(const RoleObject& rider) {
  // Gives null both when no seat is set and when the stored row is of another type, so callers
  // test the result before reading it.
  return std::dynamic_pointer_cast<::BusSeatTab>(rider.BusSeatTab);
}

// The height along a jump arc that rises J above its start and ends H above it, at t in [0, 1].
float ArcHeight(float H, float t) {
  // J lies 2 above the end, and v is chosen so that the curve v*t - v*v*t*t/(4*J) peaks at J and
  // equals H at t = 1. For H = 6, J is 8 and v is 2 * (8 + 4) = 24: the peak of 8 comes at t =
  // 2/3, and t = 1 gives 24 - 18 = 6.
  const float J = H + 2;
  // An end 2 or more below the start leaves J at zero or less, which would divide by zero or take
  // the root of a negative number. The height then falls in a straight line, for example -2.5 at t
  // = 0.5 for H = -5.
  if (!(J > 0)) return t * H;
  const float v = 2 * (J + std::sqrt(J * (J - H)));
  return t * (v + t * v * v / (-4 * J));
}

}  // namespace

engine::Transform* RoleObject::BusSeatBoneNode() const {
  RoleObject* bus = BusRole.get();
  return bus ? bus->FindBone(BusSeatBone) : nullptr;
}

// Empty when the vehicle or its seat bone is missing, so callers check the bone before they
// dereference the result. The offset runs along the bone's own axes and therefore turns with the
// seat; it shares HorseOffset with the mounts.
std::optional<Vector3> RoleObject::BusSeatPoint() const {
  engine::Transform* bone = BusSeatBoneNode();
  if (!bone) return std::nullopt;
  return bone->position() + bone->right() * HorseOffset.x + bone->up() * HorseOffset.y + bone->forward() * HorseOffset.z;
}

// Compares this role's own id with that of the main player's vehicle, so it has to be asked of the
// vehicle, not of a rider.
bool RoleObject::IsSameBus() const {
  RoleObject* main = RolesPorts::SceneQueries().MainPlayer();
  return main && main->BusRole && main->BusRole->UserId == UserId;
}

// --- Getting on ------------------------------------------------------------------------------

void RoleObject::GetOnBus(RoleObject* bus, int32_t seatid, bool playanim) {
  std::shared_ptr<::BusSeatTab> seat = RolesPorts::Vehicles().GetSeatTab(seatid);
  // Nothing has been changed yet, so an unknown seat or a null vehicle leaves the role as it was.
  if (!seat || !bus) return;
  m_bBusSeatFindFirst = playanim;
  BusSeatTab = seat;
  BusRole = bus;
  BusSeatBone = seat->SeatBone;
  BusCameraBone = seat->CameraBone;
  BusAnim = seat->Anim;
  // The arc needs a seat that asks for it and a role that can be seen. Other roles are seated at
  // once.
  const bool jump = seat->IsPlayJumpAnimation() && (IsMainPlayer || IsInScreen);
  // Listeners run when the vehicle and seat fields are already set but CurBusState still holds its
  // earlier value.
  HandleGetOnBus.Invoke(UserId);
  if (jump) {
    CurBusState = BusState::Jump;
    busStateStartTime = Now();
    // The arc is computed from this fixed start on each tick, not from the last position, so the
    // start and facing must be stored before the role moves.
    BusJumpStartPosition = transform()->position();
    JumpStartDir = transform()->forward();
    BaseObject::PlayAnim("drop", 1, kAnim, engine::WrapMode::Loop);
  } else {
    OnJumpEnd();
  }
  if (IsMainPlayer && MainPlayerController) {
    IMainPlayerRole& control = RolesPorts::MainPlayer();
    // The vehicle just boarded must not stay the main player's selected target.
    if (control.SelectTarget(*MainPlayerController) == bus) control.ClearSelect(*MainPlayerController);
  }
}

// Seats the rider, called by GetOnBus when there is no arc and by UpdateJumpBus when the arc ends.
// The last part, for the main player alone, sets up the view that HandBackSeatView later undoes.
void RoleObject::OnJumpEnd() {
  if (MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get(); paths && IsMainPlayer)
    paths->SetStartRotation();
  // Set before the vehicle is checked: if the vehicle vanished during the jump, the state still
  // leaves Jump and UpdateJumpBus does not come back here on each tick.
  CurBusState = BusState::Sit;
  RoleObject* bus = BusRole.get();
  if (!bus) return;
  bus->CurBusState = BusState::Sit;
  StopAllAnim();
  if (AnimationControllerBase* controller = AnimController()) controller->RideHorse(BusAnim);
  const auto type = std::dynamic_pointer_cast<::BusTab>(m_BusTab);
  // The rider's vehicle row decides the mode when there is one; CurBusMode is the fallback.
  // UpdateOnBus makes the same choice, and the two must agree.
  const bool serverMode = type ? type->BusMode() == static_cast<int32_t>(BusMode::Server) : CurBusMode == BusMode::Server;
  // While seated, UpdateOnBus copies the controlling rider's pose onto the vehicle. The rider must
  // therefore take the vehicle's pose first, or the vehicle would jump to where the rider stood.
  if (BusMainControll && !serverMode) {
    transform()->set_position(bus->transform()->position());
    transform()->set_rotation(bus->transform()->rotation());
    m_TargetRotation = bus->transform()->rotation();
  }
  if (!IsMainPlayer) return;
  IRolePresentation& camera = RolesPorts::Presentation();
  const std::shared_ptr<::BusSeatTab> seat = SeatOf(*this);
  // A missing seat row counts as None and ends in the follow branch, so the branches that read the
  // seat's fields run with a valid seat.
  const CameraType view = seat ? seat->ViewType : CameraType::None;
  if (view == CameraType::FirstPerson) {
    // Saved before the camera is changed; ClearBusData restores it through UseSaveData when the
    // ride ends.
    camera.SaveCurrentData();
    engine::Transform* cameraBone = bus->FindBone(BusCameraBone);
    camera.SetFirstPerson(cameraBone, seat->PitchMax, seat->YawMax);
    // The camera bone may not be found until the vehicle's body has loaded, so the view is set
    // again on load finish. The callback holds copies of the bone name and limits and checks the
    // vehicle reference again, since the vehicle may be gone by then.
    if (bus->IsLoading <= LoadingType::Body) {
      engine::Ref<RoleObject> vehicle(bus);
      const std::string boneName = BusCameraBone;
      const float pitch = seat->PitchMax, yaw = seat->YawMax;
      bus->AddFinishCall([vehicle, boneName, pitch, yaw](engine::GameObject*) {
        if (RoleObject* loaded = vehicle.get())
          RolesPorts::Presentation().SetFirstPerson(loaded->FindBone(boneName), pitch, yaw);
      });
    }
    camera.LoadFirstPersonModel(seat->CameraModel, seat->CameraModelPosition, m_TargetRotation);
    UITools::OpenPanel(kFirstPersonPanel);
    // The vehicle changes layer and the rider's own bones are hidden for the first-person view.
    // HandBackSeatView reverts both.
    BaseObject::SetLayer(bus->transform(), ConstDefine::Layer::QuestBlur);
    if (BoneRootTransform) BoneRootTransform->gameObject()->SetActive(false);
  } else {
    // No bone name and a name the vehicle doesn't have end alike, in the plain follow camera.
    engine::Transform* follow = BusCameraBone.empty() ? nullptr : bus->FindBone(BusCameraBone);
    if (follow) {
      camera.SetCameraState(IRolePresentation::TypeSpecialFollow);
      camera.SetSpecialFollowObject(follow);
    } else {
      camera.SetCameraState(IRolePresentation::Follow);
    }
    if (view == CameraType::TypeBomb) {
      m_bHideJoystick = true;
      camera.SetBombCircle(seat->BombRadius, seat->BombRange);
    }
  }
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("OnBusBattleStart");
  RolesPorts::SceneQueries().StopMainPlayerMove();
}

// --- Getting off -----------------------------------------------------------------------------

void RoleObject::GetOffBus(Vector3 pos, bool playanim) {
  // Stored first because both ways of leaving use it: the arc ends there and OnDownEnd places the
  // role there.
  BusDownPosition = pos;
  HandleGetOffBus.Invoke(UserId);
  RoleObject* bus = BusRole.get();
  if (bus) {
    // The rider must be out of the list before the refresh, which picks the rider to draw by
    // position in that list.
    std::erase_if(bus->BusSeater, [this](const engine::Ref<RoleObject>& r) { return r.get() == this; });
    bus->SetBusSeaterState(false);
  }
  // UpdateOnBus held the bones at the seat in world space. Clearing their local pose puts the body
  // back on the role's root, which the arc and the landing move.
  for (engine::Transform* root : {BoneRootTransform.get(), CloneBoneTransform.get()})
    if (root) {
      root->set_localPosition(Vector3(0, 0, 0));
      root->set_localRotation(Quaternion::identity());
    }
  // The main player's view comes back from the seat whether it jumps off or lands at once, while
  // the vehicle is still known: landing at once clears it.
  if (IsMainPlayer && bus && SeatOf(*this)) HandBackSeatView();
  if (playanim) {
    CurBusState = BusState::Down;
    busStateStartTime = Now();
    BaseObject::PlayAnim("drop", 1, kAnim, engine::WrapMode::Loop);
    // The seat point and bone height are taken once, so the arc keeps its start even if the
    // vehicle drives on. BusRole stays set until OnDownEnd clears it.
    if (engine::Transform* bone = BusSeatBoneNode()) {
      BusRoleBoneStart = *BusSeatPoint();
      BusRoleBonePositionY = bone->position().y;
    }
  } else {
    OnDownEnd();
  }
  CurBusMode = BusMode::Ground;
}

// The caller must have checked that a seat exists, and must call this before ClearBusData, because
// the first-person case needs the vehicle to restore its layer.
void RoleObject::HandBackSeatView() {
  IRolePresentation& camera = RolesPorts::Presentation();
  switch (SeatOf(*this)->ViewType) {
    case CameraType::TypeBomb:
      camera.SetBombCircle(0, 0);
      camera.SetCameraState(IRolePresentation::Follow);
      m_bHideJoystick = false;
      break;
    case CameraType::FirstPerson:
      camera.DeleteFirstPersonModel();
      camera.SetCameraState(IRolePresentation::Follow);
      UITools::ClosePanel(kFirstPersonPanel);
      if (RoleObject* bus = BusRole.get()) bus->SetDefaultLayer(bus->GetLayer());
      if (BoneRootTransform) BoneRootTransform->gameObject()->SetActive(true);
      break;
    // This also covers seats that used the special follow bone, since OnJumpEnd picks that camera
    // by the bone name and not by the view type.
    case CameraType::None:
      camera.SetCameraState(IRolePresentation::Follow);
      break;
  }
}

// Finishes both ways of leaving. The ride data is cleared first, then the role is placed, and a
// dead role stops there without a change of pose.
void RoleObject::OnDownEnd() {
  ClearBusData();
  transform()->set_position(BusDownPosition);
  // Keeps the heading and drops the tilt taken over from the vehicle: angles of (20, 90, 5) become
  // (0, 90, 0).
  m_TargetRotation = Quaternion::Euler(0, transform()->eulerAngles().y, 0);
  transform()->set_rotation(m_TargetRotation);
  if (Dead) return;
  StopAllAnim();
  AnimationControllerBase* controller = AnimController();
  // A role that is still mounted goes back to its riding pose instead of playing the landing clip.
  if (IsRideHorse) {
    if (controller) controller->RideHorse(HorseAnim);
  } else {
    if (controller) controller->DownHorse();
    BaseObject::PlayAnim("down", 1, kAnim, engine::WrapMode::Once);
  }
}

// BusRole is cleared last because the steps before it reach the vehicle through it.
void RoleObject::ClearBusData() {
  const std::shared_ptr<::BusSeatTab> seat = SeatOf(*this);
  if (seat && seat->ViewType == CameraType::FirstPerson && IsMainPlayer) RolesPorts::Presentation().UseSaveData();
  CurBusState = BusState::None;
  if (RoleObject* bus = BusRole.get()) {
    RoleObject* driver = bus->BusController.get();
    // When the one leaving is the driver, control is released on both sides; a passenger leaves
    // the driver's control alone.
    if (driver && driver->UserId == UserId) {
      if (!bus->Dead) StopMove(true);
      BusMainControll = false;
      bus->BusMainControll = false;
      bus->BusController = nullptr;
    }
    // The vehicle keeps its state for as long as the scene still finds a role in it.
    if (!RolesPorts::SceneQueries().IsRoleInBus(bus->UserId)) bus->CurBusState = BusState::None;
  }
  BusRole = nullptr;
  m_BusTab.reset();
}

// --- Queue vehicles --------------------------------------------------------------------------

void RoleObject::SetBusSeaterState(bool bState) {
  const auto type = std::dynamic_pointer_cast<::BusTab>(m_BusTab);
  // Called on the vehicle, not on a rider. Other vehicle types leave their riders' visibility
  // untouched.
  if (!type || !type->IsQueue()) return;
  if (!bState && !ShowHide) {
    ShowHide = true;
    RefreshMeshShowHide(true);
  }
  // Index 0 stands unless the main player is found further back. With the main player at index 2,
  // riders 0 and 1 are hidden and 2 is drawn.
  std::size_t mainAt = 0;
  for (std::size_t i = 1; i < BusSeater.size(); ++i)
    if (BusSeater[i] && BusSeater[i]->IsMainPlayer) mainAt = i;
  for (std::size_t i = 0; i < BusSeater.size(); ++i) {
    RoleObject* rider = BusSeater[i].get();
    if (!rider) continue;
    // The first rider is the one drawn, unless the main player sits further back.
    const bool show = i == mainAt;
    // Skips riders already in the wanted state, so their meshes are not refreshed again.
    if (rider->ShowHide == show) continue;
    rider->ShowHide = show;
    rider->RefreshMeshShowHide(true);
  }
}

// --- Late steps ------------------------------------------------------------------------------

void RoleObject::UpdateOnBus() {
  // Runs ahead of the state check, so it also advances for a role that is not seated.
  if (BusMove) BusMove->UpdateBusMove();
  if (CurBusState != BusState::Sit) return;
  RoleObject* bus = BusRole.get();
  if (!bus) return;
  const auto type = std::dynamic_pointer_cast<::BusTab>(m_BusTab);
  const bool serverMode = type ? type->BusMode() == static_cast<int32_t>(BusMode::Server) : CurBusMode == BusMode::Server;
  // The opposite direction to OnJumpEnd: from here on the controlling rider's root leads and the
  // vehicle follows.
  if (BusMainControll && !serverMode) {
    bus->transform()->set_position(transform()->position());
    bus->transform()->set_rotation(transform()->rotation());
    bus->set_TargetRotation(transform()->rotation());
  }
  // Runs after the vehicle has its new position. Riders in the middle of an arc are left out, as
  // UpdateJumpBus sets their position.
  for (const engine::Ref<RoleObject>& rider : bus->BusSeater)
    if (RoleObject* r = rider.get(); r && r->CurBusState == BusState::Sit) r->transform()->set_position(bus->transform()->position());
  engine::Transform* bone = BusSeatBoneNode();
  engine::Transform* root = CloneBoneTransform ? CloneBoneTransform.get() : BoneRootTransform.get();
  if (!bone || !root) return;
  // Just the bones go to the seat; the role's root stays at the vehicle's position. This comes
  // last, after the roots have moved.
  root->set_position(*BusSeatPoint());
  root->set_rotation(bone->rotation());
}

void RoleObject::UpdateJumpBus() {
  // Closes a first-person panel that is still open once the main player has no vehicle.
  if (IsMainPlayer && !BusRole)
    if (UIManager* ui = UIManager::Instance.get(); ui && ui->IsPanelOpen(kFirstPersonPanel)) UITools::ClosePanel(kFirstPersonPanel);
  if (CurBusState == BusState::Jump) {
    // The arc lasts one second, so the elapsed seconds serve directly as the fraction from 0 to 1.
    const float t = Now() - busStateStartTime;
    RoleObject* bus = BusRole.get();
    engine::Transform* bone = BusSeatBoneNode();
    // Losing the vehicle or the seat bone ends the jump at once rather than leaving the role in
    // the air.
    if (t > 1 || !bus || !bone) {
      OnJumpEnd();
      return;
    }
    // Holding the clock at the present while the vehicle loads, or while its bone is below zero,
    // makes the arc begin near t = 0 once it is ready instead of part of the way along.
    if (bus->IsLoading != LoadingType::Finish || bone->position().y < 0) {
      busStateStartTime = Now();
      return;
    }
    if (!BaseObject::IsPlaying("drop")) BaseObject::PlayAnim("drop", 1, kAnim, engine::WrapMode::Loop);
    const Vector3 seat = *BusSeatPoint();
    // The arc aims half a body height below the bone. With the bone at 8, a body height of 2 and a
    // start at 1, H is 8 - 1 - 1 = 6, so the role ends at height 7.
    const float H = bone->position().y - BodyHeight() * 0.5f - BusJumpStartPosition.y;
    // The seat is read again on each tick, so the path follows a moving vehicle. The interpolation
    // supplies x and z, and the arc replaces y.
    Vector3 p = Vector3::Lerp(BusJumpStartPosition, seat, t);
    p.y = BusJumpStartPosition.y + ArcHeight(H, t);
    transform()->set_position(p);
    const Vector3 facing = Vector3::Slerp(JumpStartDir, bus->transform()->forward(), t).normalized();
    // Opposite facings can cancel out to a zero vector, which gives no direction to look in; the
    // old target rotation is kept then.
    if (facing.sqrMagnitude() > 0) m_TargetRotation = Quaternion::LookRotation(facing);
  } else if (CurBusState == BusState::Down) {
    const float t = Now() - busStateStartTime;
    if (t > 1) {
      OnDownEnd();
      return;
    }
    // The jump-off is the jump-on curve run backwards: u = 1 is the seat and u = 0 the landing
    // point. For H = 6 the role starts 6 above the landing, peaks at 8 when t = 1/3 and comes down
    // to 0.
    const float u = 1 - t;
    const float H = BusRoleBonePositionY - BodyHeight() * 0.5f - BusDownPosition.y;
    const float J = H + 2;
    const float v = J > 0 ? 2 * (J + std::sqrt(J * (J - H))) : 0;
    // The test on J prevents a division by zero when the seat height is about 2 below the landing
    // point.
    const float k = std::abs(J) > std::numeric_limits<float>::min() ? v * v / (-4 * J) : 0;
    Vector3 p = Vector3::Lerp(BusRoleBoneStart, BusDownPosition, t);
    p.y = BusDownPosition.y + u * (v + u * k);
    transform()->set_position(p);
  }
}

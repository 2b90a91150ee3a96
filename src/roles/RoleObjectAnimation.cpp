// The role as its animation controller sees it: the controller's set-up, the events the role
// raises on it, and the state, description settings and mount queries the controller reads.

#include "animation/AnimationController.h"
#include "engine/core/GameObject.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"

namespace {

// What a role without a description reads.
const BaseObjectTab& NoDescription() {
  static const BaseObjectTab empty;
  return empty;
}

}  // namespace

AnimationControllerBase* RoleObject::AnimController() const {
  return dynamic_cast<AnimationControllerBase*>(AnimationController.get());
}

void RoleObject::AddAnimationController(bool monster) {
  if (monster) AnimationController = RolesPending::Animation().AddController(*this, true);
  else AnimationController = gameObject()->AddComponent<::AnimationController>();
}

void RoleObject::RaiseAnimation(const char* what, void (AnimationControllerBase::*event)()) {
  if (!AnimationController) return;
  if (AnimationControllerBase* controller = AnimController()) (controller->*event)();
  else RolesPending::Animation().Call(*AnimationController, what);
}

bool RoleObject::IsPlayingRelax() const {
  return IsLoading == LoadingType::Finish && BaseObject::IsPlaying("relax");
}

float RoleObject::GetRelaxTime() const {
  return IsLoading == LoadingType::Finish ? BaseObject::GetAnimLength("relax") : 0;
}

bool RoleObject::RidesLoadedHorse() const { return IsRideHorse && Horse && Horse->IsLoading == LoadingType::Finish; }

bool RoleObject::IsMountPassenger() const { return m_MultiplayerHorse && GetMultiplayerHorseIdentity() == 1; }

void RoleObject::PlayMountRideAnimation() {
  if (m_MultiplayerHorse) RolesPending::Mounts().PlayRideAnimation(*m_MultiplayerHorse);
}

bool RoleObject::IsTwoSeatMount() const {
  return m_MultiplayerHorse && RolesPending::Mounts().HorseType(*m_MultiplayerHorse) == IRoleMounts::TypeDouble;
}

bool RoleObject::DescriptionNoRotation() const { return (RoleTab ? *RoleTab : NoDescription()).NoRotation; }
bool RoleObject::DescriptionNoMix() const { return (RoleTab ? *RoleTab : NoDescription()).NoMix; }
const std::string& RoleObject::DescriptionMixBone() const { return (RoleTab ? *RoleTab : NoDescription()).MixBone; }
float RoleObject::DescriptionMoveAnimSpeed() const { return (RoleTab ? *RoleTab : NoDescription()).MoveAnimSpeed; }
float RoleObject::DescriptionMoveAnimWalk() const { return (RoleTab ? *RoleTab : NoDescription()).MoveAnimWalk; }
float RoleObject::DescriptionMoveAnimSpeedRun() const { return (RoleTab ? *RoleTab : NoDescription()).MoveAnimSpeedRun; }

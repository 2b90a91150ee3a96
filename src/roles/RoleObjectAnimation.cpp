// The role as its animation controller sees it: the controller's set-up, the events the role
// raises on it, and the state, description settings and mount queries the controller reads.

#include "animation/AnimationController.h"
#include "animation/AnimationControllerMonster.h"
#include "animation/AnimationEx.h"
#include "engine/core/GameObject.h"
#include "roles/BaseObjectTab.h"
#include "roles/CMultiplayerHorse.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

namespace {

// What a role without a description reads.
const BaseObjectTab& NoDescription() {
  // Built on the first call and kept for the life of the program, so a reference into it, such as
  // the one DescriptionMixBone returns, stays valid.
  static const BaseObjectTab empty;
  return empty;
}

}  // namespace

// Null when the role has no controller or its component is not an AnimationControllerBase, so
// callers must test the result as RaiseAnimation does.
AnimationControllerBase* RoleObject::AnimController() const {
  return dynamic_cast<AnimationControllerBase*>(AnimationController.get());
}

void RoleObject::AddAnimationController(bool monster) {
  // Inside the class the plain name means the member, so the player's type needs the leading `::`.
  if (monster) AnimationController = gameObject()->AddComponent<AnimationControllerMonster>();
  else AnimationController = gameObject()->AddComponent<::AnimationController>();
}

// The event comes as a member pointer, so one null check serves whichever event is raised; without
// a controller the event is dropped.
void RoleObject::RaiseAnimation(void (AnimationControllerBase::*event)()) {
  if (AnimationControllerBase* controller = AnimController()) (controller->*event)();
}

void RoleObject::PlaySkillAction(int32_t action, int32_t timing) {
  if (ActionPlayer) ActionPlayer->PlayAction(action, timing);
}

void RoleObject::ShowBubbleText(const std::string& text, float seconds) {
  RolesPorts::SceneQueries().ShowBubbleText(UserId, text, seconds);
}

void RoleObject::RestartAnimationPlayer() {
  if (AnimationEx* player = AnimationPlayer()) {
    // Off then on, in this order, leaves the player enabled even if it was disabled before.
    player->set_enabled(false);
    player->set_enabled(true);
  }
}

// Horse is tested before its IsLoading is read; a horse still loading counts as not ridden.
bool RoleObject::RidesLoadedHorse() const { return IsRideHorse && Horse && Horse->IsLoading == LoadingType::Finish; }

bool RoleObject::IsMountPassenger() const { return m_MultiplayerHorse && GetMultiplayerHorseIdentity() == 1; }

void RoleObject::PlayMountRideAnimation() {
  if (CMultiplayerHorse* own = MultiplayerHorseComponent()) own->PlayRideAnimation();
}

bool RoleObject::IsTwoSeatMount() const {
  const CMultiplayerHorse* own = MultiplayerHorseComponent();
  return own && own->GetCurrentHorseType() == CMultiplayerHorse::EHorseType::TypeDouble;
}

bool RoleObject::DescriptionNoRotation() const { return (RoleTab ? *RoleTab : NoDescription()).NoRotation; }
bool RoleObject::DescriptionNoMix() const { return (RoleTab ? *RoleTab : NoDescription()).NoMix; }
// Both branches name an existing row, so no temporary is made; the reference lasts only as long as
// the row it points into.
const std::string& RoleObject::DescriptionMixBone() const { return (RoleTab ? *RoleTab : NoDescription()).MixBone; }
float RoleObject::DescriptionMoveAnimSpeed() const { return (RoleTab ? *RoleTab : NoDescription()).MoveAnimSpeed; }
float RoleObject::DescriptionMoveAnimWalk() const { return (RoleTab ? *RoleTab : NoDescription()).MoveAnimWalk; }
float RoleObject::DescriptionMoveAnimSpeedRun() const { return (RoleTab ? *RoleTab : NoDescription()).MoveAnimSpeedRun; }

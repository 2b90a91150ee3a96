/*
 * Answers auto-move's yes-or-no questions about the mount, the seat and skill rows; a missing
 * mount or row reads as false.
 */
#include "roles/BusTab.h"
#include "roles/CMultiplayerHorse.h"
#include "roles/RoleObject.h"
#include "roles/RolesPorts.h"

// The role as the main player's auto-move sees it.

bool RoleObject::OwnMountJumping() const {
  const CMultiplayerHorse* mount = MultiplayerHorseComponent();
  return mount && mount->CurrentHorseState() == CMultiplayerHorse::EHorseState::TypeJump;
}

// Without a BusSeatTab row the answer is nullopt, distinct from a seat that answers false.
std::optional<bool> RoleObject::SeatPlaysJumpAnimation() const {
  const auto* seat = dynamic_cast<const ::BusSeatTab*>(BusSeatTab.get());
  if (!seat) return std::nullopt;
  return seat->IsPlayJumpAnimation();
}

bool RoleObject::HasSkillRow(int32_t skill) { return RolesPorts::SkillRows().GetSkillTab(skill) != nullptr; }

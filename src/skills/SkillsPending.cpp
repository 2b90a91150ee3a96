/*
 * Reads and swaps the main-player service in the current engine's slot, and answers with the
 * scene's main player when no other service overrides it.
 */
#include "skills/SkillsPending.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "roles/RolesPorts.h"

RoleObject* ISkillsMainPlayer::ControllerRole() { return RolesPorts::SceneQueries().MainPlayer(); }

ISkillsMainPlayer& SkillsPending::MainPlayer() {
  return engine::Services::Current().Get<engine::ServiceSlot<ISkillsMainPlayer>>().get();
}
void SkillsPending::SetMainPlayer(ISkillsMainPlayer* s) {
  engine::Services::Current().Get<engine::ServiceSlot<ISkillsMainPlayer>>().set(s);
}

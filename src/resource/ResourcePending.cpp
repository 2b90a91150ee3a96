/*
 * Keeps the role settings service in a slot of the current engine services; the default player
 * count is read anew from the preferences on each call.
 */
#include "resource/ResourcePending.h"

#include "engine/core/Prefs.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

int32_t IRoleLoadSettings::GetCurPlayerCount() {
  curPlayerCount_ = engine::Prefs::GetInt("PlayerCount", 20);
  return curPlayerCount_;
}

IRoleLoadSettings& ResourcePending::RoleSettings() {
  return engine::Services::Current().Get<engine::ServiceSlot<IRoleLoadSettings>>().get();
}

void ResourcePending::SetRoleSettings(IRoleLoadSettings* s) {
  engine::Services::Current().Get<engine::ServiceSlot<IRoleLoadSettings>>().set(s);
}

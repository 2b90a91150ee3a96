#include "resource/ResourcePending.h"

#include "engine/core/Prefs.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

IHeadDisplayResources& ResourcePending::HeadDisplay() {
  return engine::Services::Current().Get<engine::ServiceSlot<IHeadDisplayResources>>().get();
}

void ResourcePending::SetHeadDisplay(IHeadDisplayResources* s) {
  engine::Services::Current().Get<engine::ServiceSlot<IHeadDisplayResources>>().set(s);
}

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

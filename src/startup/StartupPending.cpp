#include "startup/StartupPending.h"

#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"

void IStartupSettings::InitGame() { frameWhenAfterInit_ = engine::Time::frameCount(); }

namespace {

struct Slots {
  engine::ServiceSlot<IStartupSettings> settings;
  engine::ServiceSlot<IRoleObjsTester> roleObjsTester;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IStartupSettings& StartupPending::Settings() { return Pending().settings.get(); }
IRoleObjsTester& StartupPending::RoleObjsTester() { return Pending().roleObjsTester.get(); }

void StartupPending::SetSettings(IStartupSettings* s) { Pending().settings.set(s); }
void StartupPending::SetRoleObjsTester(IRoleObjsTester* s) { Pending().roleObjsTester.set(s); }

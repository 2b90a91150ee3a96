#include "startup/StartupPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "resource/RoleResManager.h"

void ISceneManagerHost::AddSceneManager(engine::GameObject& go, bool bSimulate) {
  (void)bSimulate;
  RoleResManager::AddTo(go);
}

namespace {

struct Slots {
  engine::ServiceSlot<ISceneManagerHost> sceneManager;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

ISceneManagerHost& StartupPorts::SceneManagerHost() { return Ports().sceneManager.get(); }
void StartupPorts::SetSceneManagerHost(ISceneManagerHost* s) { Ports().sceneManager.set(s); }

/*
 * Keeps the slots through which the start-up reaches services of the layers above it. Each getter
 * looks up the current engine's slots and returns the installed service or its default, so callers
 * need no null test; the matching setter replaces that choice. Because the lookup goes through
 * Services::Current, a service installed under one engine is not the one another engine finds.
 */
#include "startup/StartupPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Time.h"
#include "engine/core/Services.h"
#include "resource/RoleResManager.h"

// The default has no scene manager to simulate, so the flag is dropped and just the role resource
// scheduler is added.
void ISceneManagerHost::AddSceneManager(engine::GameObject& go, bool bSimulate) {
  (void)bSimulate;
  RoleResManager::AddTo(go);
}

namespace {

// The unnamed namespace makes this a type of its own, distinct from equally named structs in other
// files.
struct Slots {
  engine::ServiceSlot<ISceneManagerHost> sceneManager;
  engine::ServiceSlot<IPlatformComponents> platform;
  engine::ServiceSlot<IGameSleep> sleep;
  engine::ServiceSlot<IImmersiveMode> immersive;
  engine::ServiceSlot<IPublisherNotice> publisherNotice;
  engine::ServiceSlot<IStartupSound> sound;
  engine::ServiceSlot<IHeadDisplayManager> headDisplayManager;
  engine::ServiceSlot<IAreaMap> areaMap;
  engine::ServiceSlot<IRoleObjsTester> roleObjsTester;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

ISceneManagerHost& StartupPorts::SceneManagerHost() { return Ports().sceneManager.get(); }
void StartupPorts::SetSceneManagerHost(ISceneManagerHost* s) { Ports().sceneManager.set(s); }

IPlatformComponents& StartupPorts::Platform() { return Ports().platform.get(); }
IGameSleep& StartupPorts::Sleep() { return Ports().sleep.get(); }
IImmersiveMode& StartupPorts::Immersive() { return Ports().immersive.get(); }
IPublisherNotice& StartupPorts::PublisherNotice() { return Ports().publisherNotice.get(); }
void StartupPorts::SetPlatform(IPlatformComponents* s) { Ports().platform.set(s); }
void StartupPorts::SetSleep(IGameSleep* s) { Ports().sleep.set(s); }
void StartupPorts::SetImmersive(IImmersiveMode* s) { Ports().immersive.set(s); }
void StartupPorts::SetPublisherNotice(IPublisherNotice* s) { Ports().publisherNotice.set(s); }
IStartupSound& StartupPorts::Sound() { return Ports().sound.get(); }
void StartupPorts::SetSound(IStartupSound* s) { Ports().sound.set(s); }
IAreaMap& StartupPorts::AreaMap() { return Ports().areaMap.get(); }
void StartupPorts::SetAreaMap(IAreaMap* s) { Ports().areaMap.set(s); }
IHeadDisplayManager& StartupPorts::HeadDisplayManager() { return Ports().headDisplayManager.get(); }
void StartupPorts::SetHeadDisplayManager(IHeadDisplayManager* s) { Ports().headDisplayManager.set(s); }
IRoleObjsTester& StartupPorts::RoleObjsTester() { return Ports().roleObjsTester.get(); }
void StartupPorts::SetRoleObjsTester(IRoleObjsTester* s) { Ports().roleObjsTester.set(s); }

// Ends the state marked by -1: called in frame 12, it makes frameWhenAfterInit return 12 from then
// on.
void IStartupSettings::InitGame() { frameWhenAfterInit_ = engine::Time::frameCount(); }

// The settings slot is fetched by its own type, not as a member of Slots, so getter and setter
// must name the same type.
IStartupSettings& StartupPorts::Settings() { return engine::Services::Current().Get<engine::ServiceSlot<IStartupSettings>>().get(); }
void StartupPorts::SetSettings(IStartupSettings* s) { engine::Services::Current().Get<engine::ServiceSlot<IStartupSettings>>().set(s); }

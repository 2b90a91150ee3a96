/*
 * Plugs the platform layer into the engine as a module. The module record carries two callbacks:
 * one registers the reflected types, the other hands this layer's objects to the ports through
 * which lower layers call up. Those layers know only the port interfaces, so they need no include
 * from here.
 */
#include "platform/PlatformModule.h"

#include "core/CorePorts.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "platform/AndroidSDK.h"
#include "platform/ChannelSDKMgr.h"
#include "platform/GameSleep.h"
#include "platform/ImmersiveMode.h"
#include "platform/MurMexManager.h"
#include "platform/PlatformSDKRecevier.h"
#include "platform/PlayerHeaderInfo.h"
#include "platform/UIShare.h"
#include "scene/SceneModule.h"
#include "startup/StartupPorts.h"
#include "ui/UiPorts.h"

namespace {

// Each function is defined beside its own class, so a newly reflected platform type needs a
// declaration in the header and a call here.
void RegisterTypes() {
  ReflectLocalPersonInfo();
  ReflectChannelSDKMgr();
  ReflectImmersiveMode();
  ReflectPlatformSDKRecevier();
  ReflectUIShare();
  ReflectNotification();
  ReflectQuorvexPlexoMgr();
  ReflectMurMexManager();
}

// Leaves an existing component alone, so repeated requests for the same object neither duplicate
// it nor reset its state.
template <class C>
void AddOnce(engine::GameObject& go) {
  if (!go.GetComponent<C>()) go.AddComponent<C>();
}

// What the lower layers reach of the platform: one object per engine.
class PlatformServices : public INotchScreen,
                         public IPlatformComponents,
                         public IImmersiveMode,
                         public IPublisherNotice {
 public:
  bool isNotchScreen() override { return AndroidSDK::Instance().isNotchScreen(); }
  int GetStatusBarHeight() override { return AndroidSDK::Instance().GetStatusBarHeight(); }
  void AddOmbraSDKMgr(engine::GameObject& go) override { AddOnce<OmbraSDKMgr>(go); }
  void AddKD707SDKMgr(engine::GameObject& go) override { AddOnce<KD707SDKMgr>(go); }
  void AddMurMexManager(engine::GameObject& go) override { AddOnce<MurMexManager>(go); }
  void AddPlatformSDKRecevier(engine::GameObject& go) override { AddOnce<PlatformSDKRecevier>(go); }
  void AddTo(engine::GameObject& go) override { AddOnce<ImmersiveMode>(go); }
  // The publisher's notice after login does nothing.
  void ShowAfterLoginNotice(bool isManual) override { (void)isManual; }
};

// The ports receive plain pointers, and the objects stay owned by the engine's service container.
void InstallServices(engine::Engine& engine) {
  PlatformServices& services = engine.services.Get<PlatformServices>();
  // One object fills four ports; each setter takes it as a different base interface.
  CorePorts::SetNotchScreen(&services);
  StartupPorts::SetPlatform(&services);
  StartupPorts::SetImmersive(&services);
  StartupPorts::SetPublisherNotice(&services);
  // The same GameSleep serves both the start-up and the UI's touch reports, so both must get this
  // one instance.
  GameSleep& sleep = engine.services.Get<GameSleep>();
  StartupPorts::SetSleep(&sleep);
  UiPorts::SetFullScreenTouch(&sleep);
  UiPorts::SetHeadPicture(&engine.services.Get<PlayerHeaderInfo>());
  // Registered under a name, which lets the UI layer add the component without knowing its type.
  UiPorts::SetManagerComponent("UIShare", [](engine::GameObject& go) { AddOnce<UIShare>(go); });
}

}  // namespace

const engine::Module& PlatformModule() {
  // Built on the first call and shared afterwards; listing SceneModule makes it a dependency of
  // this module.
  static const engine::Module m{"platform", {&SceneModule()}, &RegisterTypes, &InstallServices};
  return m;
}

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/ClassInfo.h"

namespace engine {
class GameObject;
}

// Ports of the start-up chain and the loading screen: small interfaces the start-up owns and the
// layers above it implement. Each engine holds one slot per port; the implementation installs
// itself with the setter, tests install fakes, null puts the default back.

// The scene manager as the start-up, the developer entries and the loading screen reach it: the
// component added to the start-up object (with its simulation flag) and the main player's level.
// The scene module installs it. Without it the start-up adds the one part of the scene manager's
// object that lives below it, the role resource scheduler, and the level is 0.
class ISceneManagerHost {
 public:
  virtual ~ISceneManagerHost() = default;
  virtual void AddSceneManager(engine::GameObject& go, bool bSimulate);
  // SceneManager.Instance.MainPlayerLevel: 0 before a player exists.
  virtual int32_t MainPlayerLevel() { return 0; }
};

// The platform's SDK components the start-up adds to its own object: the two channel SDK bridges
// (OmbraSDKMgr, KD707SDKMgr), voice chat (MurMexManager) and the receiver of the Java side's
// messages (PlatformSDKRecevier). The platform module installs them; without it nothing is added.
class IPlatformComponents {
 public:
  virtual ~IPlatformComponents() = default;
  virtual void AddOmbraSDKMgr(engine::GameObject& go) { (void)go; }
  virtual void AddKD707SDKMgr(engine::GameObject& go) { (void)go; }
  virtual void AddMurMexManager(engine::GameObject& go) { (void)go; }
  virtual void AddPlatformSDKRecevier(engine::GameObject& go) { (void)go; }
};

// The idle dimmer as the main loop drives it (the platform's GameSleep): a frame with input, a
// frame without (with its delta time), and pause, resume and quit. Without it nothing dims.
class IGameSleep {
 public:
  virtual ~IGameSleep() = default;
  virtual void Reset() {}
  virtual void OnUpdate(float time) { (void)time; }
  virtual void SetState(bool state) { (void)state; }
};

// The platform's immersive-mode component that keeps Android's system bars hidden, added to the
// main loop's object. Without the platform module nothing is added.
class IImmersiveMode {
 public:
  virtual ~IImmersiveMode() = default;
  virtual void AddTo(engine::GameObject& go) { (void)go; }
};

// The publisher's notice after login (QuorvexPlexoMgr.ShowAfterLoginNotice(isManual)), which the
// mini-client panel's notice button asks for. It does nothing, installed or not.
class IPublisherNotice {
 public:
  virtual ~IPublisherNotice() = default;
  virtual void ShowAfterLoginNotice(bool isManual) { (void)isManual; }
};

// The sound manager as the start-up and the main loop drive it: `Init` once the UI root exists
// (the music object and the sound-limit lists), `InitSoundDefault` once the tables are loaded
// (the shared roll-off) and the per-frame step. The presentation installs it; without it there is
// no sound.
class IStartupSound {
 public:
  virtual ~IStartupSound() = default;
  virtual void Init() {}
  virtual void InitSoundDefault() {}
  virtual void Update() {}
};

// The start-up video player (`GameEnter.cgPlayer`): the first scene gives the start-up one, the
// presentation's `CGPlayer`. Without a player the start-up plays no videos.
class ICGPlayer {
  MM_SHARED(ICGPlayer)

 public:
  virtual ~ICGPlayer() = default;
  // Plays "videos/<cgName>.mp4"; `onEnd` is called once per frame from five frames after the
  // playback returned, until the next PlayCg or Stop.
  virtual void PlayCg(const std::string& cgName, std::function<void()> onEnd, bool canSkip) = 0;
  virtual void Stop() = 0;
  virtual void Pause() {}
  virtual void ReleaseClip() {}
  virtual void SetSkipCallBack(std::function<void()> onSkip) { (void)onSkip; }
  virtual bool isPlaying() { return false; }
  virtual float GetTimeSincePaused() { return 0; }
  // Deactivates the player's scene object.
  virtual void Deactivate() {}
};

// The head-display manager the start-up adds to its own object at the end of loading; the
// head-up display installs it. The default adds nothing.
class IHeadDisplayManager {
 public:
  virtual ~IHeadDisplayManager() = default;
  virtual void AddHeadNameManager(engine::GameObject& go) { (void)go; }
};

// The area map's per-frame step (`AreaMapManager.Instance.Update`), which the main loop runs
// after the connection's. The scene module installs it; the default steps nothing.
class IAreaMap {
 public:
  virtual ~IAreaMap() = default;
  virtual void Update() {}
};

// The developer tools' role tester the tester entry adds to its object once loading is done; the
// tools library installs it. The default adds nothing.
class IRoleObjsTester {
 public:
  virtual ~IRoleObjsTester() = default;
  virtual void AddRoleObjsTester(engine::GameObject& go) { (void)go; }
};

// The quality settings as the start-up drives them (`SystemSetting`): their initialisation and
// the frame it finished in, the web configuration's low-quality switch and the per-device budget
// choice. The presentation installs them; the default has none to apply.
class IStartupSettings {
 public:
  virtual ~IStartupSettings() = default;
  // The stand-in has no settings to apply and records the current frame at once.
  virtual void InitGame();
  // -1 until InitGame has finished, then the frame number at its end.
  virtual int frameWhenAfterInit() { return frameWhenAfterInit_; }
  virtual bool IsLowQulity() { return lowQulity_; }
  virtual void set_IsLowQulity(bool on) { lowQulity_ = on; }
  virtual void InitPlatformSetting() {}

 private:
  int frameWhenAfterInit_ = -1;
  bool lowQulity_ = false;
};

class StartupPorts {
 public:
  static IAreaMap& AreaMap();
  static void SetAreaMap(IAreaMap* s);
  static IStartupSettings& Settings();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSettings(IStartupSettings* s);
  static ISceneManagerHost& SceneManagerHost();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSceneManagerHost(ISceneManagerHost* s);

  static IPlatformComponents& Platform();
  static IGameSleep& Sleep();
  static IImmersiveMode& Immersive();
  static IPublisherNotice& PublisherNotice();
  static IStartupSound& Sound();
  // Not owned, as above.
  static void SetPlatform(IPlatformComponents* s);
  static void SetSleep(IGameSleep* s);
  static void SetImmersive(IImmersiveMode* s);
  static void SetPublisherNotice(IPublisherNotice* s);
  static void SetSound(IStartupSound* s);

  static IHeadDisplayManager& HeadDisplayManager();
  static void SetHeadDisplayManager(IHeadDisplayManager* s);

  static IRoleObjsTester& RoleObjsTester();
  static void SetRoleObjsTester(IRoleObjsTester* s);
};

#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/reflect/ClassInfo.h"

namespace engine {
class GameObject;
}

// Services of classes the start-up creates or calls that are not built yet. Each real class
// installs itself with the setter when it lands; tests install fakes. A setter given null puts
// the stand-in back. The stand-ins do the least the start-up needs to go on.

// SystemSetting: the settings initialisation, the frame it finished in, the low-quality switch
// of the web configuration and the per-device budget choice.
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

// SoundManager.Instance.Init: the music object and the sound-limit lists.
class ISoundService {
 public:
  virtual ~ISoundService() = default;
  virtual void Init() {}
};

// The NetWorkManager statics the start-up fills from the web configuration. A key missing from
// the configuration copies as none (nil for the scripts), not as an empty text.
struct NetWorkManagerUrls {
  using Url = std::optional<std::string>;
  Url SeverListUrl;
  Url defaultServerListUrl;
  Url guestIosServerListUrl;
  Url kzServerListUrl;
  Url yopaServerListUrl;
  Url friendServerListUrl;
  Url iosNewVersionUrl;
  Url androidNewVersionUrl;
  Url auditingKzServerInfosUrl;
  Url auditingYopaServerInfosUrl;
  Url auditingGuestServerInfosUrl;
  Url FBFriendsInfoURL;
  Url noticeUrl;
  Url miniClientUrl;
  Url miniClientPackageList;
  Url miniClientSize;
  bool TempRoleCanStepOver = false;
};

// NetWorkManager's URL statics. The stand-in keeps them.
class INetWorkStatics {
 public:
  virtual ~INetWorkStatics() = default;
  virtual void Set(const NetWorkManagerUrls& urls) { urls_ = urls; }
  virtual NetWorkManagerUrls Get() { return urls_; }

 private:
  NetWorkManagerUrls urls_;
};

// KeyboardMsg.Instance.CreateQwKeyboardOperation: settles the PC-assistant flag (off).
class IKeyboardOperation {
 public:
  virtual ~IKeyboardOperation() = default;
  virtual void CreateQwKeyboardOperation() {}
};

// The start-up video player of the first scene (CGPlayer). There is no stand-in: without a
// player the start-up plays no videos. Scripts reach it as GameEnter.cgPlayer; the real player
// declares itself derived from this class.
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

// The SDK and voice components the start-up adds to its own object: OmbraSDKMgr, KD707SDKMgr
// (their creation only makes them the instance), MurMexManager (voice SDK set-up) and
// PlatformSDKRecevier (forwards SDK messages to Lua). The stand-ins add nothing.
class IPlatformComponents {
 public:
  virtual ~IPlatformComponents() = default;
  virtual void AddOmbraSDKMgr(engine::GameObject& go) { (void)go; }
  virtual void AddKD707SDKMgr(engine::GameObject& go) { (void)go; }
  virtual void AddMurMexManager(engine::GameObject& go) { (void)go; }
  virtual void AddPlatformSDKRecevier(engine::GameObject& go) { (void)go; }
};

// The scene layers the developer entries build: SceneManager (with its simulation flag),
// RoleResManager, HeadNameManager and the role-object tester. The stand-ins add nothing.
class ISceneLayers {
 public:
  virtual ~ISceneLayers() = default;
  virtual void AddSceneManager(engine::GameObject& go, bool bSimulate) {
    (void)go;
    (void)bSimulate;
  }
  virtual void AddRoleResManager(engine::GameObject& go) { (void)go; }
  virtual void AddHeadNameManager(engine::GameObject& go) { (void)go; }
  virtual void AddRoleObjsTester(engine::GameObject& go) { (void)go; }
};

class StartupSeams {
 public:
  static IStartupSettings& Settings();
  static ISoundService& Sound();
  static INetWorkStatics& NetWork();
  static IKeyboardOperation& Keyboard();
  static IPlatformComponents& Platform();
  static ISceneLayers& SceneLayers();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSettings(IStartupSettings* s);
  static void SetSound(ISoundService* s);
  static void SetNetWork(INetWorkStatics* s);
  static void SetKeyboard(IKeyboardOperation* s);
  static void SetPlatform(IPlatformComponents* s);
  static void SetSceneLayers(ISceneLayers* s);

  // Every seam back to a fresh stand-in.
  static void ResetAll();
};

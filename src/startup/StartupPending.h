#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ClassInfo.h"

namespace engine {
class GameObject;
}

// Pending stand-ins of the start-up chain, the main loop and the loading screen: services of
// subsystems not built yet. Each names its subsystem and the classes it waits for ("Pending
// <subsystem> (<Class>, ...):") and goes when those classes land in src/<subsystem>, which then
// installs the real service; the stand-ins do the least the
// start-up and the loop need to go on. Each engine holds one slot per stand-in; tests install
// fakes, null puts the stand-in back.

// Pending presentation (SystemSetting): the settings initialisation, the frame it finished in, the
// low-quality switch of the web configuration and the per-device budget choice.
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

// Pending presentation (SoundManager): SoundManager.Instance.Init: the music object and the sound-limit lists.
class ISoundService {
 public:
  virtual ~ISoundService() = default;
  virtual void Init() {}
};

// Pending control (KeyboardMsg): KeyboardMsg.Instance.CreateQwKeyboardOperation: settles the PC-assistant flag
// (off).
class IKeyboardOperation {
 public:
  virtual ~IKeyboardOperation() = default;
  virtual void CreateQwKeyboardOperation() {}
};

// Pending presentation (CGPlayer): the start-up video player of the first scene. There is no
// stand-in: without a player the start-up plays no videos. Scripts reach it as GameEnter.cgPlayer;
// the real player declares itself derived from this class.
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

// Pending platform (MurMexManager): voice chat, the voice SDK set-up component the start-up adds
// to its own object. The stand-in adds nothing.
class IVoiceChatComponent {
 public:
  virtual ~IVoiceChatComponent() = default;
  virtual void AddMurMexManager(engine::GameObject& go) { (void)go; }
};

// Pending hud (HeadNameManager): HeadNameManager, the head-display manager the start-up adds to its object, and the
// developer tools' role-object tester (RoleObjsTester) the tester entry adds. The stand-ins add
// nothing.
class ISceneLayers {
 public:
  virtual ~ISceneLayers() = default;
  virtual void AddHeadNameManager(engine::GameObject& go) { (void)go; }
  virtual void AddRoleObjsTester(engine::GameObject& go) { (void)go; }
};

// Pending scene (AreaMapManager): AreaMapManager.Instance.Update, the area map's
// per-frame step.
class IAreaMap {
 public:
  virtual ~IAreaMap() = default;
  virtual void Update() {}
};

// Pending presentation (SoundManager): SoundManager.Instance: the default roll-off set-up at the end of start-up
// and the sound service's per-frame step.
class ISoundSteps {
 public:
  virtual ~ISoundSteps() = default;
  virtual void InitSoundDefault() {}
  virtual void Update() {}
};

class StartupPending {
 public:
  static IStartupSettings& Settings();
  static ISoundService& SoundService();
  static IKeyboardOperation& Keyboard();
  static IVoiceChatComponent& VoiceChat();
  static ISceneLayers& SceneLayers();
  static IAreaMap& AreaMap();
  static ISoundSteps& SoundSteps();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSettings(IStartupSettings* s);
  static void SetSoundService(ISoundService* s);
  static void SetKeyboard(IKeyboardOperation* s);
  static void SetVoiceChat(IVoiceChatComponent* s);
  static void SetSceneLayers(ISceneLayers* s);
  static void SetAreaMap(IAreaMap* s);
  static void SetSoundSteps(ISoundSteps* s);
};

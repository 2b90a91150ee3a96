#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace toolkit {
class UIWidget;
}

// Services of classes the game start, the main loop and the loading screen use that are not
// built yet. Each real class installs itself with the setter when it lands; tests install fakes.
// A setter given null puts the stand-in back. The stand-ins do the least the loop needs to run.

// NetWorkManager.Instance: the connection service's set-up, per-frame step and socket close.
class INetWorkService {
 public:
  virtual ~INetWorkService() = default;
  // The stand-in has no socket: Init only marks the service initialised.
  virtual void Init() { isInit_ = true; }
  virtual bool IsInit() { return isInit_; }
  virtual void OnUpdate() {}
  virtual void Close() {}

 private:
  bool isInit_ = false;
};

// GameSleep.Instance: idle dimming. The stand-in never dims.
class IGameSleep {
 public:
  virtual ~IGameSleep() = default;
  virtual void Reset() {}
  virtual void OnUpdate(float time) { (void)time; }
  virtual void SetState(bool state) { (void)state; }
};

// AreaMapManager.Instance.Update: the area map's per-frame step.
class IAreaMap {
 public:
  virtual ~IAreaMap() = default;
  virtual void Update() {}
};

// SoundManager.Instance: the default roll-off set-up at the end of start-up and the sound
// service's per-frame step.
class ISoundSteps {
 public:
  virtual ~ISoundSteps() = default;
  virtual void InitSoundDefault() {}
  virtual void Update() {}
};

// SceneManager.Instance.MainPlayerLevel: 0 before a player exists (and in the stand-in).
class IPlayerLevel {
 public:
  virtual ~IPlayerLevel() = default;
  virtual int32_t MainPlayerLevel() { return 0; }
};

// The platform's immersive-mode component that keeps Android's system bars hidden. The stand-in
// adds nothing: a headless run has no system bars.
class IImmersiveMode {
 public:
  virtual ~IImmersiveMode() = default;
  virtual void AddTo(engine::GameObject& go) { (void)go; }
};

// The UI facade's label filling and effect binding as the loading screen uses them.
class ILoadingUi {
 public:
  virtual ~ILoadingUi() = default;
  // UITools.FillLabel(labelObj, keyWord, appendStr). The stand-in shows the localised text,
  // with the comma-separated pieces of appendStr formatted into its placeholders when their
  // numbers match and appended otherwise.
  virtual void FillLabel(engine::GameObject* labelObj, std::string_view keyWord, std::string_view appendStr);
  // UITools.addUIEffect(go, parent, widget). The stand-in attaches go under parent (zero
  // position, unit scale, no rotation); binding its draw order to the widget waits for the
  // effect binder.
  virtual void addUIEffect(engine::GameObject* go, engine::Transform* parent, toolkit::UIWidget* widget);
};

class MainLoopSeams {
 public:
  static INetWorkService& NetWork();
  static IGameSleep& Sleep();
  static IAreaMap& AreaMap();
  static ISoundSteps& Sound();
  static IPlayerLevel& PlayerLevel();
  static IImmersiveMode& Immersive();
  static ILoadingUi& LoadingUi();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetNetWork(INetWorkService* s);
  static void SetSleep(IGameSleep* s);
  static void SetAreaMap(IAreaMap* s);
  static void SetSound(ISoundSteps* s);
  static void SetPlayerLevel(IPlayerLevel* s);
  static void SetImmersive(IImmersiveMode* s);
  static void SetLoadingUi(ILoadingUi* s);

  // Every seam back to a fresh stand-in.
  static void ResetAll();
};

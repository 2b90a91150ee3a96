#pragma once

#include "engine/core/Behaviour.h"

// The main loop's root, on the object "GameMain" that lives until the application ends: each
// frame it steps the server connection, the area map, the timers and the sound service, then
// feeds the idle dimming; it reports application pause to the scripts and closes the
// connection when it is destroyed.
class GameMain : public engine::Behaviour {
  MM_OBJECT(GameMain, engine::Behaviour)
 public:
  static constexpr const char* kObjectName = "GameMain";
  static constexpr int kQualityLevel = 5;

  GameMain() = default;

  // "SetDeviceInfo"(1) and "SetChannelInfo"(4), each only when the Lua host exists; the patcher
  // calls both again after it has rebuilt the Lua state.
  static void SetDeviceInfo();
  static void SetChannelInfo();

  // Input activity: the idle time starts again.
  void GameActive();

  void Awake() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;
};

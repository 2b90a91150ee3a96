#pragma once

#include "engine/core/Behaviour.h"

// A developer entry driven by on-screen buttons: builds resources, tables and Lua one at a
// time, then adds the role-object tester once the resource manager is idle.
class TesterStarter : public engine::Behaviour {
  MM_OBJECT(TesterStarter, engine::Behaviour)
 public:
  static constexpr float kButtonWidth = 150;
  static constexpr float kButtonHeight = 60;

  TesterStarter() = default;

  // Each set once.
  bool resourcesInitialised = false;
  bool tablesBuilt = false;
  bool luaStarted = false;
  bool startFinished = false;

  void Update() override;
  void OnGUI() override;

  void InitResource();

 private:
  void InitConfig();
  void InitLua();
  static void UnloadUnuse();
  static void LogLuaMemory();
};

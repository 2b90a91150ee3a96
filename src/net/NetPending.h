#pragma once

#include <cstdint>

// Pending stand-ins of the server connection: services of pieces not built yet. Each names what
// it waits for ("Pending <subsystem>:") and goes when that lands, which then installs the real
// service. Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in
// back.

// Pending scene: SceneManager.Instance.IsLoading and CurSceneType, which the heartbeat watchdog
// reads. The stand-in answers from the resource manager: loading while it loads a scene, a game
// map (3) once the scene it loaded last is a map of the map table, else none (0).
class ISceneState {
 public:
  static constexpr int32_t kSceneTypeNone = 0;
  static constexpr int32_t kSceneTypeScene = 3;
  virtual ~ISceneState() = default;
  virtual bool IsLoading();
  virtual int32_t CurSceneType();
};

class NetPending {
 public:
  static ISceneState& Scene();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetScene(ISceneState* s);
};

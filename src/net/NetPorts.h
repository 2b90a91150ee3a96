#pragma once

#include <cstdint>

// Ports of the server connection: small interfaces the connection owns and the layers above it
// implement. Each engine holds one slot per port; the implementation installs itself with the
// setter, tests install fakes, null puts the default back.

// The scene manager's state that the heartbeat watchdog reads (SceneManager.Instance.IsLoading
// and CurSceneType). The scene manager installs it; the default, without a scene manager, is
// not loading and in no scene.
class ISceneState {
 public:
  static constexpr int32_t kSceneTypeNone = 0;
  static constexpr int32_t kSceneTypeScene = 3;
  virtual ~ISceneState() = default;
  virtual bool IsLoading() { return false; }
  virtual int32_t CurSceneType() { return kSceneTypeNone; }
};

class NetPorts {
 public:
  static ISceneState& Scene();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetScene(ISceneState* s);
};

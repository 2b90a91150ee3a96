#pragma once

// Pending stand-ins of the resource subsystem: services of subsystems not built yet. Each names its
// subsystem ("Pending <subsystem>:") and goes when that subsystem's library lands, which then
// installs the real service; until then the stand-in behaves as if the service did not exist.
// Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in back.

// Pending scene: SceneManager.CloseLoading, called when a change-scene preload ends.
class ISceneLoading {
 public:
  virtual ~ISceneLoading() = default;
  virtual void CloseLoading() {}
};

// Pending hud: HeadNameManager.InitRes, the head-display textures and font loaded again
// after a patch run. The stand-in has no head displays to load.
class IHeadDisplayResources {
 public:
  virtual ~IHeadDisplayResources() = default;
  virtual void InitRes() {}
};

class ResourcePending {
 public:
  static ISceneLoading& SceneLoading();
  static IHeadDisplayResources& HeadDisplay();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSceneLoading(ISceneLoading* s);
  static void SetHeadDisplay(IHeadDisplayResources* s);
};

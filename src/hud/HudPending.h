#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Variant.h"

namespace engine {
class GameObject;
}  // namespace engine

// Pending stand-ins of the head-up display: services of subsystems not built yet. Each names
// what it waits for and goes when that lands, which then installs the real service; until then
// the stand-in behaves as described on it. Each engine holds one slot per stand-in; tests install
// fakes, null puts the stand-in back.

// Pending presentation (RoleLowQuality, SystemSetting): crowd mode (RoleLowQuality.Instance.IsLowQuality)
// and the player's head-line settings (SystemSetting.showSelfName, showSelfGuildName,
// showSelfTitle, showOtherGuildName, showOtherTitle). The stand-in is never in crowd mode and has
// every line on.
class IHudPresentation {
 public:
  virtual ~IHudPresentation() = default;
  virtual bool IsLowQuality() { return false; }
  virtual bool showSelfName() { return true; }
  virtual bool showSelfGuildName() { return true; }
  virtual bool showSelfTitle() { return true; }
  virtual bool showOtherGuildName() { return true; }
  virtual bool showOtherTitle() { return true; }
};

class HudPending {
 public:
  static IHudPresentation& Presentation();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetPresentation(IHudPresentation* s);
};

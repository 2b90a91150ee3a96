#pragma once

#include <cstdint>

// Pending stand-ins of the resource subsystem: services of subsystems not built yet. Each names its
// subsystem and the classes it waits for ("Pending <subsystem> (<Class>, ...):") and goes when
// those classes land in src/<subsystem>, which then installs the real service; until then the
// stand-in behaves as if the service did not exist.
// Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in back.

// The two budgets of the current per-device setting the role resource scheduler reads.
struct RolePlatformBudget {
  // Memory the resources of count-limited roles may take, in the unit of the index's MemSize.
  float RoleMemSize = 200.0f;
  // Seconds a role resource nobody holds stays loaded before it is given back.
  float ResourceCacheTime = 30.0f;
};

// Pending presentation (SystemSetting): SystemSetting.GetCurPlatformSetting (RoleMemSize, ResourceCacheTime) and
// SystemSetting.GetCurPlayerCount. Until the settings exist the stand-in answers the budgets
// above and the preference "PlayerCount" (20 when absent), which it keeps as the current count.
class IRoleLoadSettings {
 public:
  virtual ~IRoleLoadSettings() = default;
  virtual RolePlatformBudget GetCurPlatformSetting() { return {}; }
  virtual int32_t GetCurPlayerCount();

 private:
  int32_t curPlayerCount_ = 20;
};

class ResourcePending {
 public:
  static IRoleLoadSettings& RoleSettings();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetRoleSettings(IRoleLoadSettings* s);
};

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

// Pending tools (RoleObjsTester): the developer tools' role-object tester the tester entry adds. The
// stand-in adds nothing.
class IRoleObjsTester {
 public:
  virtual ~IRoleObjsTester() = default;
  virtual void AddRoleObjsTester(engine::GameObject& go) { (void)go; }
};

class StartupPending {
 public:
  static IRoleObjsTester& RoleObjsTester();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetRoleObjsTester(IRoleObjsTester* s);
};

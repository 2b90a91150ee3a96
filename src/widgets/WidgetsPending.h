#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class RoleObject;

namespace engine {
class Transform;
}

// Pending stand-ins of the widgets: services of subsystems not built yet. Each names what it
// waits for and goes when that lands, which then installs the real service; until then the
// stand-in behaves as described on it. Each engine holds one slot per stand-in; tests install
// fakes, null puts the stand-in back.

class WidgetsPending {
 public:
  // Not owned: the installer keeps each object alive while it is installed.
};

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"

class RoleObject;

namespace engine {
class Component;
class GameObject;
}  // namespace engine

// The presentation's seams over the services it reads. Each engine holds one slot per seam; tests
// install fakes, null puts the default back.

// The touch input model's scene record and pinch (QZUIInput.SceneData, DeltaScale), as the
// follow camera and the star chest read them, and its general pointer record (InputData) that
// the first-person view turns with: the model of the control module by default; tests install
// their own pointer.
class IPresentationInput {
 public:
  struct SceneTouch {
    bool IsClick = false;    // the press began this frame
    bool IsPressed = false;  // held this frame
    bool IsRaise = false;    // released this frame
    engine::Vector2 Position{0, 0};
    engine::Vector2 ClickPosition{0, 0};  // where the press began
  };
  virtual ~IPresentationInput() = default;
  virtual SceneTouch SceneData();
  // Not pressed before the model's first step has made the record.
  virtual SceneTouch InputData();
  virtual float DeltaScale();
};

class PresentationPending {
 public:
  static IPresentationInput& Input();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetInput(IPresentationInput* s);
};

#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class Camera;
}

namespace toolkit {

// Places its object at a side or corner of the screen (or of a container widget), as seen by
// the UI camera.
class UIAnchor : public engine::Behaviour {
  MM_OBJECT(UIAnchor, engine::Behaviour)
 public:
  enum class Side { BottomLeft = 0, Left = 1, TopLeft = 2, Top = 3, TopRight = 4, Right = 5, BottomRight = 6, Bottom = 7, Center = 8 };

  UIAnchor() = default;

  Side side = Side::Center;
  engine::Ref<engine::GameObject> container;
  engine::Vector2 relativeOffset{0, 0};
  engine::Vector2 pixelOffset{0, 0};
  bool runOnlyOnce = true;
  engine::Ref<engine::Camera> uiCamera;

  // Inward margin of left and right screen anchors, a fraction of the screen width.
  static float FullPhoneScreenOffset;

  void Apply();
  void Start() override;
  void Update() override;

 private:
  engine::Camera* FindCamera();
};

}  // namespace toolkit

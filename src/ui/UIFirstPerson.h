#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "ui/UIPanelBase.h"

namespace engine {
class GameObject;
}
namespace toolkit {
class UILabel;
}

// The first-person aim panel ("UIFirstPerson"), a native panel shown while the main player sits
// in a first-person vehicle seat: a cross-hair (centre mark and two arcs) that widens when the
// view turns and shrinks back at rest, a point on a vertical and on a horizontal scale that follow
// the camera's two angles with their readings, and a blurred screen mask around the aim. Its
// table row is not a Lua panel, so it makes its own Lua calls.
class UIFirstPerson : public UIPanelBase {
  MM_OBJECT(UIFirstPerson, UIPanelBase)
 public:
  static constexpr const char* kPanelName = "UIFirstPerson";
  static constexpr const char* kMaskTexture = "GUIResource/UITexture/PostProcessTextures/MaskBlurForAim.png";
  // The cross-hair's scale right after the view turns, and what it loses per second at rest.
  static constexpr float MaxScale = 1.3f;
  static constexpr float ScaleSpeed = 0.3f;
  // The readings at either end of the scales (0 in the middle).
  static constexpr float kVerticalReading = 300;
  static constexpr float kHorizontalReading = 500;

  UIFirstPerson() = default;

  engine::Ref<engine::GameObject> Center, LeftCircle, RightCircle;
  engine::Ref<engine::GameObject> LeftPoint, BottomPoint;
  engine::Ref<toolkit::UILabel> LeftPointLable, BottomPointLable;
  engine::Ref<engine::GameObject> LeftBottomPosition, LeftUpPosition, BottomLeftPosition, BottomRightPosition;
  engine::Vector2 lastCameraDir{0, 0};
  float circleScale = 1;

  void OnOpen() override;
  void OnLoadFinish() override;
  void OnUpdate() override;
  void OnClose() override;

  // The local scale of the centre mark and both arcs.
  void SetCircelScale(float scale);

  // Where an angle sits on its scale: 0 at −halfRange, 0.5 in the middle, 1 at +halfRange (not
  // clamped). A blend that is not a number (a half-range of 0 at the angle 0) counts as the middle.
  static float ScaleBlend(float angle, float halfRange, bool* wasNaN = nullptr);
  // The reading of a scale at blend u: `end` at either end, 0 in the middle, toward zero.
  static int ScaleReading(float u, float end);

 private:
  // Turns a NaN blend into the middle, logging it once for this panel.
  float Blend(float angle, float halfRange);
  void FindParts();
  void PlacePoints(float u, float v);
  // Tells the scripts the first-person state, when the Lua host is there.
  static void FpsStateChange(bool state);

  bool loggedNaN_ = false;
};

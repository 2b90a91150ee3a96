#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector2.h"

namespace toolkit {

// The top of a UI hierarchy: scales its transform so that `activeHeight` UI units fill the
// screen height for the orthographic UI camera (size 1).
class UIRoot : public engine::Behaviour {
  MM_OBJECT(UIRoot, engine::Behaviour)
 public:
  enum class Scaling { Flexible = 0, Constrained = 1, ConstrainedOnMobiles = 2 };

  UIRoot() = default;

  Scaling scalingStyle = Scaling::Flexible;
  int manualWidth = 1280;
  int manualHeight = 720;
  bool fitWidth = false;
  bool fitHeight = true;
  int minimumHeight = 320;
  int maximumHeight = 1536;
  bool adjustByDPI = false;
  bool shrinkPortraitUI = false;

  Scaling activeScaling() const;
  int activeHeight() const;
  // UI units per screen pixel.
  float pixelSizeAdjustment() const;
  float GetPixelSizeAdjustment(int screenHeight) const;
  static float GetPixelSizeAdjustment(const engine::GameObject* go);
  // The design size in UI units the screen shows (width from the screen's aspect).
  engine::Vector2 GetRootSize() const;

  // Roots in creation order.
  static std::vector<UIRoot*> list();

  void UpdateScale();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
};

}  // namespace toolkit

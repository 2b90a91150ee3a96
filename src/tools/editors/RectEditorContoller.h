#pragma once

#include <map>

#include "engine/camera/Camera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/gui/GUIStyle.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace editors {

// A developer tool for marking numbered rectangles on a map seen from above: the camera on the
// component's object looks straight down orthographically, W/A/S/D pan, the wheel zooms, two left
// clicks on the ground set a rectangle and a right click removes the first one holding the point.
// Each rectangle is outlined on the walk-map ground and numbered on screen. The rectangles live
// only in memory: Save and Load do nothing.
class RectEditorContoller : public engine::Behaviour {
  MM_OBJECT(RectEditorContoller, engine::Behaviour)
 public:
  enum class Stete : int { None = 0, First = 1 };

  void Save() {}
  void Load() {}

  std::map<int, engine::Rect> rectDic;  // by number; x and y are world x and z
  Stete curState = Stete::None;
  engine::Vector2 firstPos;  // the pending first corner
  int curIndex = 0;          // the next rectangle's number; only grows
  engine::GUIStyle rectColor;
  float cameraSizeMin = 10;
  float cameraSizeMax = 300;
  float cameraSizeSpeed = 200;
  float cameraMoveSpeed = 40;

  engine::Camera* curCamera() const { return camera_.get(); }

  // A release of the left (0) or right (1) button over the ground point (x, z).
  void Clicked(int button, engine::Vector2 ground);

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnGUI() override;

 private:
  engine::Ref<engine::Camera> camera_;
};

}  // namespace editors

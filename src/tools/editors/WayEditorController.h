#pragma once

#include <memory>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUIStyle.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "tools/editors/EditorGround.h"
#include "tools/editors/WayConfig.h"

namespace editors {

// The makers' way-line editor over a loaded map: it takes over the main camera as a free camera
// looking straight down, and left clicks on the ground either redraw the selected way point by
// point (committed by SavaArea) or move its selected point. Each frame the ways are drawn as
// debug lines (the selected one red, the others blue, the points being redrawn red); the GUI
// pass numbers the ways and the selected way's points. It edits the tool window's list of one
// map's ways in place; the tool window writes them back to the way-line table.
class WayEditorController : public engine::Behaviour {
  MM_OBJECT(WayEditorController, engine::Behaviour)
 public:
  using WayList = std::shared_ptr<std::vector<WayTab>>;

  // The single editor of the running engine, set when the component is created.
  static inline engine::PerEngine<engine::Ref<WayEditorController>> Instance;

  // --- the tool window's operations ---
  // The ways being edited: the same list, edited in place.
  void SetWayData(WayList tabs) { CurWayTabs_ = std::move(tabs); }
  // Selects a way; leaves the redraw and drops its new points (a point move stays on).
  void SelectArea(int index);
  void SelectPoint(int index) { curPointIndex_ = index; }
  // Redraw on and move off, for an existing way. New points already clicked are kept.
  void BeginEditorArea();
  // Move on and redraw off, for an existing way and point.
  void BeginEditorPoint();
  // In a redraw of an existing way: its points become the new ones; both modes end.
  void SavaArea();
  void SavePoint() { isEditorArea_ = isEditorPoint_ = false; }  // moves apply at once
  // Undoes the last click of a redraw.
  void ReturnArea();

  float cameraMoveSpeed = 50;
  float cameraRotationSpeed = 0.3f;
  float cameraScaleSpeed = 2000;
  float CameraAngleY = 0;
  float CameraAngleX = 30;
  engine::GUIStyle linecolor;  // point numbers
  engine::GUIStyle areacolor;  // way numbers

  // --- what the editor holds ---
  const WayList& CurWayTabs() const { return CurWayTabs_; }
  const std::vector<engine::Vector2>& curPoints() const { return curPoints_; }
  int curAreaIndex() const { return curAreaIndex_; }
  int curPointIndex() const { return curPointIndex_; }
  bool isEditorArea() const { return isEditorArea_; }
  bool isEditorPoint() const { return isEditorPoint_; }

  void Awake() override;
  void Update() override;
  void OnGUI() override;

 private:
  WayTab* SelectedWay() const;
  // A click on the ground at (x, z): a new point of a redraw, or the selected point's new place.
  void ClickGround(engine::Vector2 ground);
  void DrawLines(EditorGround& ground) const;
  void Label(engine::Vector3 world, int number, const engine::GUIStyle& style) const;

  WayList CurWayTabs_;
  std::vector<engine::Vector2> curPoints_;
  int curAreaIndex_ = 0;
  int curPointIndex_ = 0;
  bool isEditorArea_ = false;
  bool isEditorPoint_ = false;

  engine::Ref<engine::Camera> camera_;
  engine::Ref<engine::Transform> cameraTrans_;
  engine::Vector3 clickPos_;  // mouse at the right press
  float CameraAngleStartY = 0, CameraAngleStartX = 0;
};

}  // namespace editors

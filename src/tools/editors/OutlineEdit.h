#pragma once

#include <vector>

#include "engine/math/Vector2.h"
#include "walkmap/SceneData.h"

// The obstacle editor's outline edits of one walk map in memory: an area is selected, then either
// its outline is redrawn click by click (the pending outline, committed by SavaArea) or one of its
// points is moved by a click. The walk map is not owned; the tool window gives it and has it
// written afterwards.
namespace editors {

class OutlineEdit {
 public:
  void SetTerrainData(SceneData* data) { sceneData_ = data; }
  SceneData* TerrainData() const { return sceneData_; }

  // Selects an area; ends an outline edit and drops the pending outline (a point move stays on).
  void SelectArea(int index);
  void SelectPoint(int index) { curPointIndex_ = index; }
  // Outline edit on and point move off, for a valid area. The pending outline is kept.
  void BeginEditorArea();
  // Point move on and outline edit off, for a valid area and point.
  void BeginEditorPoint();
  // While an outline edit is on: the selected area's points become the pending outline, its
  // bounds and centre are recomputed, both edits end and the pending outline is cleared.
  void SavaArea();
  void SavePoint() { isEditorArea_ = isEditorPoint_ = false; }
  // Undoes the last click of the pending outline.
  void ReturnArea();
  void SetShowType(int type) { showType_ = type; }

  // A click on the ground at (x, z): appended to the pending outline during an outline edit; the
  // selected point moves there during a point move (bounds and centre stay until SavaArea).
  void ClickGround(engine::Vector2 ground);

  // Whether the area filter shows an area of this type: ShowType 0 all, 1 all but multi-layer
  // zones, 2 only multi-layer zones, anything else none.
  bool IsAreaShow(SceneData::AreaTypeEnum type) const;

  int CurAreaIndex() const { return curAreaIndex_; }
  int CurPointIndex() const { return curPointIndex_; }
  bool IsEditorArea() const { return isEditorArea_; }
  bool IsEditorPoint() const { return isEditorPoint_; }
  int ShowType() const { return showType_; }
  const std::vector<engine::Vector2>& PendingOutline() const { return curPoints_; }

 private:
  SceneData::TerrainColliderArea* SelectedArea() const;

  SceneData* sceneData_ = nullptr;
  std::vector<engine::Vector2> curPoints_;
  int curAreaIndex_ = 0;
  int curPointIndex_ = 0;
  bool isEditorArea_ = false;
  bool isEditorPoint_ = false;
  int showType_ = 0;
};

}  // namespace editors

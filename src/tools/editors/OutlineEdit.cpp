/*
 * Keeps the selection and the two edit modes for a walk map's areas, and writes to the map only on
 * a save or a point move. Indices are stored unchecked when selected and tested at each use, so a
 * stale or negative one makes the edit do nothing.
 */
#include "tools/editors/OutlineEdit.h"

namespace editors {

SceneData::TerrainColliderArea* OutlineEdit::SelectedArea() const {
  if (!sceneData_ || curAreaIndex_ < 0 || static_cast<size_t>(curAreaIndex_) >= sceneData_->MoveAreaData.size())
    return nullptr;
  // Points into the area vector, so it must not be kept across a change to that list.
  return &sceneData_->MoveAreaData[static_cast<size_t>(curAreaIndex_)];
}

void OutlineEdit::SelectArea(int index) {
  curAreaIndex_ = index;
  isEditorArea_ = false;
  curPoints_.clear();
}

void OutlineEdit::BeginEditorArea() {
  if (!SelectedArea()) return;
  isEditorArea_ = true;
  isEditorPoint_ = false;
}

void OutlineEdit::BeginEditorPoint() {
  const auto* area = SelectedArea();
  if (!area || curPointIndex_ < 0 || static_cast<size_t>(curPointIndex_) >= area->Points.size()) return;
  isEditorPoint_ = true;
  isEditorArea_ = false;
}

void OutlineEdit::SavaArea() {
  auto* area = SelectedArea();
  if (!isEditorArea_ || !area) return;
  // The pending outline replaces the old points whole, even when it is empty; the bounds come
  // after it because they depend on it.
  area->Points = curPoints_;
  area->SetAABB();
  isEditorArea_ = isEditorPoint_ = false;
  curPoints_.clear();
}

void OutlineEdit::ReturnArea() {
  if (!curPoints_.empty()) curPoints_.pop_back();
}

void OutlineEdit::ClickGround(engine::Vector2 ground) {
  // An outline edit takes the click first, so the click cannot also move a point.
  if (isEditorArea_) {
    curPoints_.push_back(ground);
    return;
  }
  auto* area = SelectedArea();
  if (!isEditorPoint_ || !area || curPointIndex_ < 0 || static_cast<size_t>(curPointIndex_) >= area->Points.size())
    return;
  area->Points[static_cast<size_t>(curPointIndex_)] = ground;
}

bool OutlineEdit::IsAreaShow(SceneData::AreaTypeEnum type) const {
  switch (showType_) {
    case 0: return true;
    case 1: return type != SceneData::AreaTypeEnum::MultiLayer;
    case 2: return type == SceneData::AreaTypeEnum::MultiLayer;
    default: return false;
  }
}

}  // namespace editors

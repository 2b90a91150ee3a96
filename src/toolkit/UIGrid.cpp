/*
 * Places the children of its transform on a grid of cells. GetChildList picks and orders them,
 * then Reposition writes their local positions, shifts the block for the pivot, lets the panel
 * constrain it and calls onReposition last. Layout runs at Start and in the next Update after
 * repositionNow is set; calling Reposition directly does it at once.
 */
#include "toolkit/UIGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "toolkit/UIPanel.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::Transform;
using engine::Vector2;
using engine::Vector3;

std::vector<Transform*> UIGrid::GetChildList() {
  std::vector<Transform*> list;
  for (Transform* c : transform()->children())
    if (!hideInactive || c->gameObject()->activeSelf()) list.push_back(c);
  // The sorts are stable, so children that compare equal keep their child order.
  auto byName = [](Transform* a, Transform* b) { return a->name() < b->name(); };
  switch (sorting) {
    case Sorting::Alphabetic: std::stable_sort(list.begin(), list.end(), byName); break;
    case Sorting::Horizontal:
      std::stable_sort(list.begin(), list.end(),
                       [](Transform* a, Transform* b) { return a->localPosition().x < b->localPosition().x; });
      break;
    case Sorting::Vertical:
      std::stable_sort(list.begin(), list.end(),
                       [](Transform* a, Transform* b) { return a->localPosition().y > b->localPosition().y; });
      break;
    case Sorting::Custom:
      // The comparator must be a strict ordering, false for equal items, as std::stable_sort
      // requires. Without one the child order stands.
      if (onCustomSort) std::stable_sort(list.begin(), list.end(), onCustomSort);
      break;
    case Sorting::None: break;
  }
  return list;
}

void UIGrid::Reposition() {
  // Cleared before the work, so a request made by onReposition survives and leads to another
  // layout in the next Update.
  repositionNow = false;
  std::vector<Transform*> list = GetChildList();
  int x = 0, y = 0, maxX = 0, maxY = 0;
  for (Transform* t : list) {
    Vector3 pos = t->localPosition();
    if (arrangement == Arrangement::CellSnap) {
      // Snaps to the nearest multiple: with a width of 200, x = 290 goes to 200 and x = 310 to
      // 400. The test also keeps a zero size from being a divisor.
      if (cellWidth > 0) pos.x = engine::Mathf::Round(pos.x / cellWidth) * cellWidth;
      if (cellHeight > 0) pos.y = engine::Mathf::Round(pos.y / cellHeight) * cellHeight;
    } else if (arrangement == Arrangement::Horizontal) {
      pos = Vector3(cellWidth * static_cast<float>(x), -cellHeight * static_cast<float>(y), pos.z);
    } else {
      // Here x counts down a column and y counts columns, so with three per line the fourth child
      // has x = 0, y = 1 and starts the second column.
      pos = Vector3(cellWidth * static_cast<float>(y), -cellHeight * static_cast<float>(x), pos.z);
    }
    t->set_localPosition(pos);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
    // The increment comes first in the test so that x advances even when maxPerLine is 0 and the
    // line never wraps.
    if (++x >= maxPerLine && maxPerLine > 0) {
      x = 0;
      ++y;
    }
  }
  if (pivot != UIWidget::Pivot::TopLeft && arrangement != Arrangement::CellSnap && !list.empty()) {
    // The block of cells moves so that the pivot lands on the grid's origin.
    Vector2 po = UIWidget::PivotOffset(pivot);
    // These are the highest cell indices, not counts, so the shift spans first to last cell
    // origin. Five children, three per row, in 200 by 200 cells give cols = 2 and rows = 1; a
    // pivot offset of (0.5, 0.5) then gives fx = 200 and fy = -100, moving the first child from
    // (0, 0) to (-200, 100).
    float cols = static_cast<float>(arrangement == Arrangement::Horizontal ? maxX : maxY);
    float rows = static_cast<float>(arrangement == Arrangement::Horizontal ? maxY : maxX);
    float fx = engine::Mathf::Lerp(0, cols * cellWidth, po.x);
    float fy = engine::Mathf::Lerp(-rows * cellHeight, 0, po.y);
    for (Transform* t : list) {
      Vector3 p = t->localPosition();
      t->set_localPosition(Vector3(p.x - fx, p.y - fy, p.z));
    }
  }
  if (keepWithinPanel)
    if (UIPanel* panel = UIPanel::Find(transform())) panel->ConstrainTargetToBounds(transform(), true);
  if (onReposition) onReposition();
}

void UIGrid::Start() { Reposition(); }

void UIGrid::Update() {
  if (repositionNow) Reposition();
}

// The members templates, messages and scripts reach.
void ReflectUIGrid() {
  using engine::Reflect;
  Reflect<UIGrid>()
      .Field("arrangement", &UIGrid::arrangement)
      .Field("sorting", &UIGrid::sorting)
      .Field("pivot", &UIGrid::pivot)
      .Field("maxPerLine", &UIGrid::maxPerLine)
      .Field("cellWidth", &UIGrid::cellWidth)
      .Field("cellHeight", &UIGrid::cellHeight)
      .Field("animateSmoothly", &UIGrid::animateSmoothly)
      .Field("hideInactive", &UIGrid::hideInactive)
      .Field("keepWithinPanel", &UIGrid::keepWithinPanel)
      .Field("repositionNow", &UIGrid::repositionNow)
      .Method("Reposition", &UIGrid::Reposition)
      .Method("GetChildList", &UIGrid::GetChildList)
      .Enum<UIGrid::Arrangement>("Arrangement", {{"Horizontal", UIGrid::Arrangement::Horizontal},
                                                 {"Vertical", UIGrid::Arrangement::Vertical},
                                                 {"CellSnap", UIGrid::Arrangement::CellSnap}});
}

}  // namespace toolkit

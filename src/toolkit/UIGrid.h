#pragma once

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "toolkit/UIWidget.h"

namespace toolkit {

// Lays out its direct children in cells, row by row (or column by column).
class UIGrid : public engine::Behaviour {
  MM_OBJECT(UIGrid, engine::Behaviour)
 public:
  enum class Arrangement { Horizontal = 0, Vertical = 1, CellSnap = 2 };
  enum class Sorting { None = 0, Alphabetic = 1, Horizontal = 2, Vertical = 3, Custom = 4 };

  UIGrid() = default;

  Arrangement arrangement = Arrangement::Horizontal;
  Sorting sorting = Sorting::None;
  UIWidget::Pivot pivot = UIWidget::Pivot::TopLeft;
  int maxPerLine = 0;  // 0: one line
  float cellWidth = 200;
  float cellHeight = 200;
  bool animateSmoothly = false;
  bool hideInactive = false;
  bool keepWithinPanel = false;
  bool repositionNow = false;
  std::function<void()> onReposition;
  std::function<bool(engine::Transform*, engine::Transform*)> onCustomSort;  // true: a before b

  // The children that take cells, in layout order.
  std::vector<engine::Transform*> GetChildList();
  void Reposition();

  void Start() override;
  void Update() override;
};

}  // namespace toolkit

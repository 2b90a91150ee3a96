#pragma once

#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIWidget.h"

// Arranges its object's children in rows and columns sized by their content: each column is as
// wide as its widest cell and each row as tall as its tallest. Requests coalesce into one layout
// late in the frame, after every nested table below has laid out; the table switches itself off
// in between so that it costs nothing while idle.
class UITable : public engine::Behaviour {
  MM_OBJECT(UITable, engine::Behaviour)
 public:
  enum class Direction { Down = 0, Up = 1 };
  enum class Sorting {
    None = 0,
    Alphabetic = 1,
    Horizontal = 2,
    Vertical = 3,
    DravoName = 4,
    DravoNameInvers = 5,
    Custom = 6,
    UnitNameInt = 7,
    DravoNameIntInvers = 8,
  };
  using Pivot = toolkit::UIWidget::Pivot;

  UITable() = default;

  int columns = 0;  // 0 or less: every child in one row
  Direction direction = Direction::Down;
  Sorting sorting = Sorting::None;  // any other value orders as Custom
  Pivot pivot = Pivot::TopLeft;
  Pivot cellAlignment = Pivot::TopLeft;
  bool hideInactive = true;
  bool keepWithinPanel = false;
  engine::Vector2 padding{0, 0};
  engine::Delegate<void()> onReposition;
  // Negative when a comes first, 0 when equal, positive when b comes first.
  engine::Delegate<int(engine::Transform*, engine::Transform*)> onCustomSort;
  bool fixFirstChild = false;

  bool repositionNow() const { return mReposition; }
  // True requests a layout late in the frame; false does nothing.
  void set_repositionNow(bool on);
  void set_repositionAllNow(bool on);

  // Lays out at once, keeps the table within its panel when asked and tells onReposition.
  virtual void Reposition();
  // Lays out at once without the panel step; the request stays set.
  void OnlyReposition();
  // Requests a layout of this table and every table on its active descendants.
  virtual void RepositionAll();

  // The children that take part, in layout order; empty (with an error logged) when an integer
  // sort meets a name that is not an integer.
  std::vector<engine::Transform*> GetChildList();
  // Every child, active or not, in the same order.
  std::vector<engine::Transform*> GetAllChildList();
  engine::GameObject* GetFirstActivedChild();

  static int SortByDravoName(engine::Transform* a, engine::Transform* b);
  static int SortByDravoNameInvers(engine::Transform* a, engine::Transform* b);
  static int SortByDravoNameInt(engine::Transform* a, engine::Transform* b);
  static int SortByDravoNameIntInvers(engine::Transform* a, engine::Transform* b);

  void Start() override;
  void LateUpdate() override;

 protected:
  // The order of Custom without onCustomSort: by name.
  virtual void Sort(std::vector<engine::Transform*>& list);
  virtual void Init();

 private:
  // The children (all, or those taking part) in layout order; none when the order cannot be
  // built, with the error logged.
  std::optional<std::vector<engine::Transform*>> BuildChildList(bool all);
  void Layout(const std::vector<engine::Transform*>& list);
  bool NestedRequestPending() const;

  engine::Ref<toolkit::UIPanel> mPanel;
  bool mInitDone = false;
  bool mReposition = false;
  bool mRepositionAll = false;
};

void ReflectUITable();

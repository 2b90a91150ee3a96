/*
 * Lays out child objects as a table and decides when that happens. Requests only set mReposition
 * and enable the component; LateUpdate then runs Reposition and disables it again. Reposition
 * builds the ordered child list, hands it to Layout when it is not empty, then does the panel step
 * and the callback. Each table waits for requests pending in tables below it, because their size
 * feeds its own cells. A list that cannot be ordered stops the layout before anything moves.
 */
#include "widgets/layout/UITable.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Reflect.h"
#include "engine/math/Bounds.h"
#include "toolkit/UIMath.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UISpringPosition.h"
#include "widgets/WidgetNames.h"

using engine::Bounds;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int CompareNames(const Transform* a, const Transform* b) { return Sign(a->name().compare(b->name())); }

// Orders by a three-way comparison (negative: a first).
template <class Compare>
void SortBy(std::vector<Transform*>& list, Compare compare) {
  // std::sort needs a strict order, so equal children must give false both ways. It is not stable:
  // children that compare equal may end up in any order among themselves.
  std::sort(list.begin(), list.end(), [&](Transform* a, Transform* b) { return compare(a, b) < 0; });
}

}  // namespace

// Enabling matters as much as the flag, because the table disables itself after a layout and
// LateUpdate would not run to see the request.
void UITable::set_repositionNow(bool on) {
  if (!on) return;
  mReposition = true;
  set_enabled(true);
}

void UITable::set_repositionAllNow(bool on) {
  if (!on) return;
  mRepositionAll = true;
  set_enabled(true);
}

// Length comes before letters, so names with one prefix and an unpadded number sort by that
// number: "item2" (5 characters) precedes "item10" (6), which plain alphabetical order would
// reverse.
int UITable::SortByDravoName(Transform* a, Transform* b) {
  if (a->name().size() < b->name().size()) return -1;
  if (a->name().size() > b->name().size()) return 1;
  return CompareNames(a, b);
}

// The exact reverse of SortByDravoName: longer names first, then descending text, so "item10"
// precedes "item2".
int UITable::SortByDravoNameInvers(Transform* a, Transform* b) {
  if (a->name().size() == b->name().size()) return -CompareNames(a, b);
  return a->name().size() < b->name().size() ? 1 : -1;
}

// A name that is not an integer counts as 0 here. BuildChildList rejects such names beforehand,
// but a direct caller gets no error.
int UITable::SortByDravoNameInt(Transform* a, Transform* b) {
  return Sign(NameAsInteger(a->name()).value_or(0) - NameAsInteger(b->name()).value_or(0));
}

int UITable::SortByDravoNameIntInvers(Transform* a, Transform* b) { return SortByDravoNameInt(b, a); }

void UITable::Sort(std::vector<Transform*>& list) { SortBy(list, CompareNames); }

void UITable::Init() {
  mInitDone = true;
  mPanel = toolkit::UIPanel::Find(transform());
}

// An empty optional means the order could not be built, while an empty list means no child takes
// part. Reposition relies on the difference: it gives up on the first, but still runs the panel
// step and callback on the second.
std::optional<std::vector<Transform*>> UITable::BuildChildList(bool all) {
  std::vector<Transform*> list;
  for (Transform* child : transform()->children())
    if (all || !hideInactive || child->gameObject()->activeSelf()) list.push_back(child);
  switch (sorting) {
    case Sorting::None: break;
    case Sorting::Alphabetic: SortBy(list, CompareNames); break;
    case Sorting::Horizontal:
      std::sort(list.begin(), list.end(),
                [](Transform* a, Transform* b) { return a->localPosition().x < b->localPosition().x; });
      break;
    // Local y points up, so the larger y comes first and the list reads from top to bottom.
    case Sorting::Vertical:
      std::sort(list.begin(), list.end(),
                [](Transform* a, Transform* b) { return a->localPosition().y > b->localPosition().y; });
      break;
    case Sorting::DravoName: SortBy(list, SortByDravoName); break;
    case Sorting::DravoNameInvers: SortBy(list, SortByDravoNameInvers); break;
    case Sorting::UnitNameInt:
    case Sorting::DravoNameIntInvers:
      // All names are checked before sorting, so a single bad one abandons the whole order instead
      // of being sorted as 0.
      for (Transform* child : list) {
        if (!NameAsInteger(child->name())) {
          engine::LogError("UITable on '" + name() + "': child '" + child->name() +
                           "' has no integer name to sort by; the children keep their places");
          return std::nullopt;
        }
      }
      SortBy(list, sorting == Sorting::UnitNameInt ? SortByDravoNameInt : SortByDravoNameIntInvers);
      break;
    default:  // Custom, and any value out of range
      if (onCustomSort) SortBy(list, [this](Transform* a, Transform* b) { return onCustomSort(a, b); });
      else Sort(list);
      break;
  }
  return list;
}

std::vector<Transform*> UITable::GetChildList() { return BuildChildList(false).value_or(std::vector<Transform*>{}); }

std::vector<Transform*> UITable::GetAllChildList() { return BuildChildList(true).value_or(std::vector<Transform*>{}); }

// DravoNameInvers puts the shortest name last, so taking the back yields the same child that
// DravoName would put first.
engine::GameObject* UITable::GetFirstActivedChild() {
  std::vector<Transform*> list = GetChildList();
  if (list.empty()) return nullptr;
  return (sorting == Sorting::DravoNameInvers ? list.back() : list.front())->gameObject();
}

// The list must not be empty: with columns at 0 or less perRow equals count, which is then a
// divisor, and list[0] is read. Both callers check this. The row count rounds up, so 5 children in
// 2 columns give (5 + 1) / 2 = 3 rows.
void UITable::Layout(const std::vector<Transform*>& list) {
  const size_t count = list.size();
  const size_t perRow = columns > 0 ? static_cast<size_t>(columns) : count;
  const size_t rowCount = (count + perRow - 1) / perRow;

  // Every cell measured once; each column and row box grows from the empty box at the origin.
  std::vector<Bounds> cells(count), columnBoxes(perRow), rowBoxes(rowCount);
  for (size_t i = 0; i < count; ++i) {
    Transform* child = list[i];
    Bounds b = toolkit::UIMath::CalculateRelativeWidgetBounds(child, child, !hideInactive);
    const Vector3 scale = child->localScale();
    // The bounds are in the child's own space, so its local scale is applied to get the size it
    // takes up in the table.
    b.SetMinMax(Vector3::Scale(b.min(), scale), Vector3::Scale(b.max(), scale));
    cells[i] = b;
    columnBoxes[i % perRow].Encapsulate(b);
    rowBoxes[i / perRow].Encapsulate(b);
  }

  const Vector2 po = toolkit::UIWidget::PivotOffset(cellAlignment);
  const bool down = direction == Direction::Down;
  if (!fixFirstChild) {
    float xOff = 0, yOff = 0;
    for (size_t i = 0; i < count; ++i) {
      const Bounds& b = cells[i];
      const Bounds& c = columnBoxes[i % perRow];
      const Bounds& r = rowBoxes[i / perRow];
      // A cell is never larger than its column or row box, so the spare values are zero or
      // negative, and subtracting a share of them moves the cell inward.
      const float spareX = b.size().x - c.size().x, spareY = b.size().y - r.size().y;
      // Extents minus center puts the cell's left edge at xOff, and the last term adds the
      // alignment share of the slack. A 40 wide cell centred on its origin in a 100 wide column
      // with po.x 0.5 lands at 20 + 30 = 50, the column's middle.
      const float x = xOff + b.extents.x - b.center.x - po.x * spareX;
      const float y = down ? -yOff - b.extents.y - b.center.y + (1 - po.y) * spareY
                           : yOff + b.extents.y - b.center.y - po.y * spareY;
      list[i]->set_localPosition(Vector3(x, y, list[i]->localPosition().z));
      // Padding counts on both sides of a cell, so a column 100 wide with padding 5 puts the next
      // one 110 further on.
      xOff += c.size().x + 2 * padding.x;
      if (columns > 0 && (i + 1) % perRow == 0) {
        xOff = 0;
        yOff += r.size().y + 2 * padding.y;
      }
    }
  } else {
    // The first child stays; the others follow it, padding once between cells.
    const Vector3 first = list[0]->localPosition();
    float run = first.x, rowY = first.y;
    for (size_t i = 0; i < count; ++i) {
      const Bounds& b = cells[i];
      const Bounds& c = columnBoxes[i % perRow];
      const Bounds& r = rowBoxes[i / perRow];
      const float spareX = b.size().x - c.size().x, spareY = b.size().y - r.size().y;
      float x;
      if (i % perRow == 0) {
        x = list[i]->localPosition().x - po.x * spareX;
      } else {
        // The step is the width of the column being placed plus one padding: from x = 10, a 40
        // wide second column with padding 5 gives 55.
        run += c.size().x + padding.x;
        x = run;
      }
      const float y = down ? rowY + (1 - po.y) * spareY : rowY - po.y * spareY;
      list[i]->set_localPosition(Vector3(x, y, list[i]->localPosition().z));
      if (columns > 0 && (i + 1) % perRow == 0) {
        rowY += down ? -(r.size().y + padding.y) : r.size().y + padding.y;
        run = first.x;
      }
    }
  }

  // Going down, the cells already extend right and down from the origin, which is what a top-left
  // pivot asks for.
  if (pivot == Pivot::TopLeft) return;
  const Vector2 tablePivot = toolkit::UIWidget::PivotOffset(pivot);
  // Measured only now, since the content size depends on where the cells were just put. For a
  // centre pivot, 200 by 100 content shifts by (-100, 50).
  const Bounds content = toolkit::UIMath::CalculateRelativeWidgetBounds(transform());
  const Vector3 shift(-tablePivot.x * content.size().x, (1 - tablePivot.y) * content.size().y, 0);
  for (Transform* child : transform()->children()) {
    // A child with a spring has its target shifted and its local position left for the spring to
    // change.
    if (auto* spring = child->GetComponent<toolkit::UISpringPosition>()) spring->target = spring->target + shift;
    else child->set_localPosition(child->localPosition() + shift);
  }
}

// Init runs here on demand, so a call before Start still finds the panel. The request is cleared
// first, so a failed ordering is not retried every frame. That failure also skips the panel step
// and onReposition.
void UITable::Reposition() {
  if (!mInitDone) Init();
  mReposition = false;
  std::optional<std::vector<Transform*>> list = BuildChildList(false);
  if (!list) return;
  if (!list->empty()) Layout(*list);
  if (keepWithinPanel && mPanel) {
    mPanel->ConstrainTargetToBounds(transform(), true);
    // The scrollbars follow the constraint, because it may have moved the content they describe.
    if (auto* scrollView = mPanel->GetComponent<toolkit::UIScrollView>()) scrollView->UpdateScrollbars(true);
  }
  if (onReposition) onReposition();
}

// Init runs on every call, so the panel is looked up afresh. The component is not enabled here, so
// the request left set is served by LateUpdate only while the table is enabled.
void UITable::OnlyReposition() {
  Init();
  mReposition = true;
  std::optional<std::vector<Transform*>> list = BuildChildList(false);
  if (!list) return;
  if (!list->empty()) Layout(*list);
  if (onReposition) onReposition();
}

// Nothing is laid out on return. The tables do it in their own LateUpdate, inner ones before those
// that contain them.
void UITable::RepositionAll() {
  for (UITable* table : gameObject()->GetComponentsInChildren<UITable>()) {
    table->mReposition = true;
    table->set_enabled(true);
  }
}

bool UITable::NestedRequestPending() const {
  // The table's own object is skipped, or its own request would block it forever. Inactive objects
  // are skipped because they get no LateUpdate to clear theirs.
  for (UITable* table : gameObject()->GetComponentsInChildren<UITable>())
    if (table->gameObject() != gameObject() && table->gameObject()->activeSelf() && table->mReposition) return true;
  return false;
}

// A request made before Start is left to LateUpdate, which waits for nested tables. Otherwise the
// first layout happens right here.
void UITable::Start() {
  Init();
  if (mReposition) return;
  Reposition();
  set_enabled(false);
}

void UITable::LateUpdate() {
  // Returning without disabling keeps the table enabled, so a held-back request is tried again
  // next frame.
  if (!mReposition || NestedRequestPending()) return;
  Reposition();
  set_enabled(false);
}

// The members panels and scripts reach.
void ReflectUITable() {
  using engine::Reflect;
  // repositionNow is bound through its setter, so writing it from outside also enables the table.
  // Both delegates are writable from Lua, which lets a script supply the order and the callback.
  Reflect<UITable>()
      .Field("columns", &UITable::columns)
      .Field("direction", &UITable::direction)
      .Field("sorting", &UITable::sorting)
      .Field("pivot", &UITable::pivot)
      .Field("cellAlignment", &UITable::cellAlignment)
      .Field("hideInactive", &UITable::hideInactive)
      .Field("keepWithinPanel", &UITable::keepWithinPanel)
      .Field("padding", &UITable::padding)
      .Field("onReposition", &UITable::onReposition, engine::LuaRead | engine::LuaWrite)
      .Field("onCustomSort", &UITable::onCustomSort, engine::LuaRead | engine::LuaWrite)
      .Field("fixFirstChild", &UITable::fixFirstChild)
      .Prop("repositionNow", &UITable::repositionNow, &UITable::set_repositionNow)
      .Prop("repositionAllNow", [](UITable&) { return false; }, &UITable::set_repositionAllNow, engine::LuaWrite)
      .Method("Reposition", &UITable::Reposition)
      .Method("OnlyReposition", &UITable::OnlyReposition)
      .Method("RepositionAll", &UITable::RepositionAll)
      .Method("GetChildList", &UITable::GetChildList)
      .Method("GetAllChildList", &UITable::GetAllChildList)
      .Method("GetFirstActivedChild", &UITable::GetFirstActivedChild)
      .Static("SortByDravoName", &UITable::SortByDravoName)
      .Static("SortByDravoNameInvers", &UITable::SortByDravoNameInvers)
      .Static("SortByDravoNameInt", &UITable::SortByDravoNameInt)
      .Static("SortByDravoNameIntInvers", &UITable::SortByDravoNameIntInvers)
      .Enum<UITable::Direction>("Direction", {{"Down", UITable::Direction::Down}, {"Up", UITable::Direction::Up}})
      .Enum<UITable::Sorting>("Sorting", {{"None", UITable::Sorting::None},
                                          {"Alphabetic", UITable::Sorting::Alphabetic},
                                          {"Horizontal", UITable::Sorting::Horizontal},
                                          {"Vertical", UITable::Sorting::Vertical},
                                          {"DravoName", UITable::Sorting::DravoName},
                                          {"DravoNameInvers", UITable::Sorting::DravoNameInvers},
                                          {"Custom", UITable::Sorting::Custom},
                                          {"UnitNameInt", UITable::Sorting::UnitNameInt},
                                          {"DravoNameIntInvers", UITable::Sorting::DravoNameIntInvers}});
}
